/*
 * Runs InitBrands against a temporary program folder and user folder and checks which brand list
 * results and what is left on disk. A brands.ini in the user folder or the program folder is read
 * as it is; without one, a default is written to the user folder, chosen by the program's
 * cobrand.txt. The list is global, so FreeBrands has to come between two starts within a test as
 * well as after each test.
 */
#include "foundation/Program/Brands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/IniFiles.h"
#include "platform/Environment.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

class BrandsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both roots lie below the temporary directory but are not created here, so each test
        // starts without a brand file and writes the ones it needs.
        Env.Variables["ORINTHE_HOME"] = Dir.Folder() + "program";
        Env.Variables["ORINTHE_USER_HOME"] = Dir.Folder() + "user";
    }
    void TearDown() override { FreeBrands(); }
    int32_t ActiveID() const {
        return BrandList() && BrandList()->ActiveBrand() ? BrandList()->ActiveBrand()->ID : 0;
    }
    test::TTempDir Dir;
    // Declared before UseEnv, which refers to it and is destroyed first.
    platform::TFakeEnvironment Env;
    platform::TScopedEnvironment UseEnv{Env};
};

TEST_F(BrandsFixture, WithoutBrandFileTheDefaultIsWrittenAndRead) {
    EXPECT_EQ(BrandList(), nullptr);
    InitBrands(0, 0);
    ASSERT_NE(BrandList(), nullptr);
    EXPECT_EQ(BrandList()->Count(), 1);
    EXPECT_EQ(ActiveID(), 100);
    EXPECT_EQ(BrandList()->ActiveBrand()->Name, "Fennick Software");
    TIniFile written(Dir.Read("user/Data/brands.ini"));
    EXPECT_EQ(written.SectionNames(), std::vector<std::string>{"100"});
    EXPECT_EQ(written.ReadValue("100", "Path"), "Fennick");
    EXPECT_EQ(written.ReadValue("100", "DefaultGroups"), "1");
    EXPECT_EQ(written.ReadValue("100", "DefaultCatalog"), "1");

    // The next start reads the file, and keeps what the user changed in it.
    Dir.Write("user/Data/brands.ini", Dir.Read("user/Data/brands.ini") + "[7]\nName=x\nPath=y\n");
    // Dropping the list makes the next InitBrands act like a new program start.
    FreeBrands();
    InitBrands(0, 0);
    EXPECT_EQ(BrandList()->Count(), 2);
    // Nothing is saved (0, 0), so the last section of the file, the added [7], becomes active.
    EXPECT_EQ(ActiveID(), 7);
}

TEST_F(BrandsFixture, PartnerEditionGetsItsBrand) {
    struct Case {
        const char* Cobrand;
        int32_t Expected;
    };
    // Only the first line counts, in any case but as a whole: "pellory" with a second line gives
    // 120, while "Pellory Plus" or an empty first line gives the default 100.
    for (const Case& c : {Case{"pellory\r\nsecond line\r\n", 120}, Case{"PELLORY", 120},
                          Case{"Pellory Plus\n", 100}, Case{"\nPellory\n", 100}}) {
        // Removes the brands.ini written for the previous row, which would otherwise be read in
        // place of a new default.
        std::filesystem::remove_all(Dir.Path() / "user");
        Dir.Write("program/Data/cobrand.txt", c.Cobrand);
        FreeBrands();
        InitBrands(0, 0);
        EXPECT_EQ(ActiveID(), c.Expected) << c.Cobrand;
        TIniFile written(Dir.Read("user/Data/brands.ini"));
        EXPECT_TRUE(written.SectionExists(std::to_string(c.Expected))) << c.Cobrand;
    }
    EXPECT_EQ(BrandList()->ActiveBrand()->Path, "Fennick");
}

TEST_F(BrandsFixture, ShippedBrandFileIsReadAndNotCopied) {
    const std::string text = "[100]\nName=A\nPath=A\n[120]\nName=B\nPath=B\n";
    Dir.Write("program/Data/brands.ini", text);
    // The saved count 2 matches the two sections, so the saved brand 100 wins over 120, the last
    // one.
    InitBrands(100, 2);
    EXPECT_EQ(ActiveID(), 100);
    EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "user/Data/brands.ini"));
    EXPECT_EQ(Dir.Read("program/Data/brands.ini"), text);
}

TEST_F(BrandsFixture, DamagedBrandFileRaisesAndStaysOnDisk) {
    struct Case {
        std::string Content;
        const char* Message;
    };
    // The explicit length 14 keeps the zero byte and the byte after it: 6 characters for the
    // section line, 6 for "Name=A", then the two. Without it the string would end at the zero.
    for (const Case& c : {Case{std::string("[100]\nName=A\0\xfe", 14), "could not be read"},
                          Case{"[100]\nName=Fenn", "Invalid brand path"},
                          Case{"[abc]\nName=A\nPath=A\n", "Invalid brand ID"}}) {
        Dir.Write("user/Data/brands.ini", c.Content);
        FreeBrands();
        try {
            InitBrands(0, 0);
            ADD_FAILURE() << c.Message;
        } catch (const EInternalException& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
        // A failed load leaves no half-built list behind, and the user's file is not replaced by
        // the default.
        EXPECT_EQ(BrandList(), nullptr);
        EXPECT_EQ(Dir.Read("user/Data/brands.ini"), c.Content);
    }
}

TEST_F(BrandsFixture, EmptyBrandFileGivesAnEmptyList) {
    // An empty file still counts as present, so no default is written over it.
    Dir.Write("user/Data/brands.ini", "");
    InitBrands(0, 0);
    ASSERT_NE(BrandList(), nullptr);
    EXPECT_EQ(BrandList()->Count(), 0);
    EXPECT_EQ(BrandList()->ActiveBrand(), nullptr);
    EXPECT_EQ(Dir.Read("user/Data/brands.ini"), "");
}

TEST_F(BrandsFixture, UnwritableUserFolderStillGivesTheDefaultBrand) {
    // With a plain file named "user", the folder user/Data cannot be created, so the default brand
    // can be used but not stored.
    Dir.Write("user", "a file where the user folder should be");
    // The log must be open before InitBrands, since the write failure shows up only as a log line.
    InitAppLog();
    EXPECT_NO_THROW(InitBrands(0, 0));
    EXPECT_EQ(ActiveID(), 100);
    bool logged = false;
    for (const auto& line : GetAppLog())
        logged =
            logged || line.find("default brand list could not be written") != std::string::npos;
    EXPECT_TRUE(logged);
    FreeAppLog();
}

TEST_F(BrandsFixture, BrandFolderIsBelowTheProgramFolder) {
    TBrand brand;
    brand.Path = "Fennick";
    EXPECT_EQ(BrandFolder(&brand), Dir.Folder() + "program/Fennick/");
    // Backslashes become slashes and the result ends in exactly one slash, whether or not Path had
    // a trailing separator.
    brand.Path = "Partners\\Pellory\\";
    EXPECT_EQ(BrandFolder(&brand), Dir.Folder() + "program/Partners/Pellory/");
    try {
        BrandFolder(nullptr);
        ADD_FAILURE();
    } catch (const EInternalException& e) {
        EXPECT_STREQ(e.what(), "Brand = nil");
    }
}

}  // namespace
}  // namespace orinthe
