/*
 * Builds brand lists from ini text held in memory and checks what the constructor makes of it.
 * Each section is a brand, with its ID as the section name, and a bad ID, name or path raises an
 * exception. The constructor also picks the active brand from the saved choice, the command line
 * and the file order. Later calls look brands up or change the active one.
 */
#include "foundation/Program/BrandTypes.h"

#include <gtest/gtest.h>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Settings/CommandLines.h"
#include "foundation/Settings/IniFiles.h"

namespace orinthe {
namespace {

// Brand 100 leaves out both flags and so shows their defaults, while 120 sets them to different
// values.
const char* kTwoBrands =
    "[100]\nName=Fennick Software\nPath=Fennick\n[120]\nName=Pellory\nPath=Pellory\n"
    "DefaultGroups=0\nDefaultCatalog=1\n";

// 0 can stand for "no active brand" because a section named 0 is refused when the list is built.
int32_t ActiveID(const TBrandList& list) {
    return list.ActiveBrand() ? list.ActiveBrand()->ID : 0;
}

TEST(TBrandList, ReadsTheBrandsInFileOrder) {
    TBrandList list(TIniFile(kTwoBrands), 0, 0);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetBrand(0).ID, 100);
    EXPECT_EQ(list.GetBrand(0).Name, "Fennick Software");
    EXPECT_EQ(list.GetBrand(0).Path, "Fennick");
    EXPECT_TRUE(list.GetBrand(0).DefaultGroups);
    EXPECT_TRUE(list.GetBrand(0).DefaultCatalog);
    EXPECT_FALSE(list.GetBrand(1).DefaultGroups);
    EXPECT_TRUE(list.GetBrand(1).DefaultCatalog);
    // Compares addresses: the lookup returns the list's own element, not a copy.
    EXPECT_EQ(list.FindBrand(120), &list.GetBrand(1));
    EXPECT_EQ(list.FindBrand(7), nullptr);
    EXPECT_THROW(list.GetBrand(2), EInternalException);
}

TEST(TBrandList, FlagsReadAsIntegersAndDefaultToTrue) {
    // A flag is true for a nonzero integer such as 2. Text that is no integer, like "true" or an
    // empty value, falls back to the default, which is also true, so of these values only 0 turns
    // a flag off.
    TBrandList list(TIniFile("[1]\nName=a\nPath=a\nDefaultGroups=2\nDefaultCatalog=true\n"
                             "[2]\nName=b\nPath=b\nDefaultGroups=\nDefaultCatalog=0\n"),
                    0, 0);
    EXPECT_TRUE(list.GetBrand(0).DefaultGroups);
    EXPECT_TRUE(list.GetBrand(0).DefaultCatalog);
    EXPECT_TRUE(list.GetBrand(1).DefaultGroups);
    EXPECT_FALSE(list.GetBrand(1).DefaultCatalog);
}

TEST(TBrandList, ChoosesTheActiveBrand) {
    struct Case {
        std::vector<std::string> Params;
        int32_t SavedBrand, SavedCount, Expected;
    };
    // The saved brand is tried first, then the switch, then the last brand. With brand=100, saved
    // 120 and saved count 3, the file's two brands do not match the count, so the saved choice is
    // dropped and the switch gives 100.
    for (const Case& c : {
             Case{{}, 0, 0, 120},               // the last brand
             Case{{"brand=100"}, 0, 0, 100},    // the switch
             Case{{"-BRAND=100"}, 0, 0, 100},   //
             Case{{"brand=555"}, 0, 0, 120},    // a switch naming no brand
             Case{{"brand=100"}, 120, 2, 120},  // the saved choice wins
             Case{{"brand=100"}, 120, 3, 100},  // ... unless the brand count changed
             Case{{}, 100, 0, 100},             // a count of 0 is not checked
             Case{{}, 555, 2, 120},             // a saved brand that is gone
             Case{{}, -100, 2, 120},
         }) {
        // Must exist before the list is built, because the constructor reads the switch.
        TScopedCommandLine params(c.Params);
        TBrandList list(TIniFile(kTwoBrands), c.SavedBrand, c.SavedCount);
        EXPECT_EQ(ActiveID(list), c.Expected)
            << (c.Params.empty() ? "" : c.Params[0]) << " " << c.SavedBrand << "/" << c.SavedCount;
    }
}

TEST(TBrandList, BadSectionsRaise) {
    struct Case {
        const char* Text;
        const char* Message;
    };
    for (const Case& c : {
             Case{"[abc]\nName=a\nPath=a\n", "Invalid brand ID loaded from brands.ini"},
             Case{"[0]\nName=a\nPath=a\n", "Invalid brand ID loaded from brands.ini"},
             Case{"[-3]\nName=a\nPath=a\n", "Invalid brand ID loaded from brands.ini"},
             Case{"[12x]\nName=a\nPath=a\n", "Invalid brand ID loaded from brands.ini"},
             Case{"[100]\nPath=a\n", "Invalid brand name"},
             Case{"[100]\nName=\nPath=a\n", "Invalid brand name"},
             Case{"[100]\nName=a\n", "Invalid brand path"},
         }) {
        try {
            TBrandList list(TIniFile(c.Text), 0, 0);
            // Reached only when the constructor accepts the bad section.
            ADD_FAILURE() << c.Text;
        } catch (const EInternalException& e) {
            EXPECT_STREQ(e.what(), c.Message) << c.Text;
        }
    }
}

TEST(TBrandList, EmptyFileGivesAnEmptyListWithoutActiveBrand) {
    TBrandList list(TIniFile("; nothing here\n"), 100, 1);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ActiveBrand(), nullptr);
}

TEST(TBrandList, StartPageAgesAndActiveChanges) {
    TBrandList list(TIniFile(kTwoBrands), 0, 0);
    // Ages start at 0, so the first brand matches before any age is set.
    EXPECT_EQ(list.IndexOfFileAge(0), 0);
    list.GetBrand(0).StartPageAge = 11;
    list.GetBrand(1).StartPageAge = 22;
    EXPECT_EQ(list.IndexOfFileAge(22), 1);
    EXPECT_EQ(list.IndexOfFileAge(33), -1);
    list.SetActiveBrand(&list.GetBrand(0));
    EXPECT_EQ(ActiveID(list), 100);
    // Belongs to no list; the active brand has to be one of the list's own.
    TBrand stranger;
    EXPECT_THROW(list.SetActiveBrand(&stranger), EInternalException);
    EXPECT_THROW(list.SetActiveBrand(nullptr), EInternalException);
}

}  // namespace
}  // namespace orinthe
