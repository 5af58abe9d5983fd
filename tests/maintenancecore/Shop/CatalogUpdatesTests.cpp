/*
 * Runs the catalogue update against a test HTTPS server and a temporary folder, then compares the
 * status returned and the files left behind. State passes between runs through two files below
 * shared/Products: products.ini holds the installed revision and products.xml the catalogue
 * itself. The version page names a revision and a zip, and the update compares that revision with
 * the installed one before it fetches anything. Hooks let a test watch the busy text or stand in
 * for the transfer.
 */
#include "maintenance/Shop/Core/CatalogUpdates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "foundation/Links/ExternalPages.h"
#include "maintenance/Shop/Core/CatalogUtils.h"
#include "maintenancecore/Updates/UpdateFixture.h"

namespace orinthe {
namespace {

class CatalogUpdatesTest : public test::UpdateFixture {
  protected:
    // The zip's products.xml differs from the "old" text the tests plant, so the content alone
    // shows whether the earlier file was replaced.
    void SetUp() override {
        test::UpdateFixture::SetUp();
        ServeZip("/or3/catalogs/cat5.zip", {{"products.xml", "<catalog version=\"2\"/>"}});
    }
    void ServeVersion(const std::string& page) {
        Secure.Serve("/or3/catalogs/catalogversion2.asp", test::TReply::Text(page));
    }
    std::string Products(const std::string& name) const {
        const std::string path = Dir.Folder() + "shared/Products/" + name;
        return platform::FileExists(path) ? platform::ReadWholeFile(path) : "(none)";
    }
};

TEST_F(CatalogUpdatesTest, TheServerVersionDecidesTheDownload) {
    struct TCase {
        const char* name;
        const char* ini;  // null: no products.ini
        bool xml;         // products.xml there before
        const char* page;
        TCatalogStatus status;
        // Counts requests for cat5.zip only. The 404 row asks for gone.zip, so it stays false
        // there although a download is tried.
        bool fetched;
        const char* iniAfter;
        const char* xmlAfter;
    } cases[] = {
        {"equal versions", "version=5", true, "version=5\nfilename=cat5.zip\n", csUpToDate, false,
         "version=5", "old"},
        {"no products.ini", nullptr, true, "version=5\r\nfilename=cat5.zip\r\n", csUpdated, true,
         "version=5", "<catalog version=\"2\"/>"},
        {"products.xml deleted", "version=5", false, "version=5\nfilename=cat5.zip\n", csUpdated,
         true, "version=5", "<catalog version=\"2\"/>"},
        {"newer on the server", "version=4", true, "version=5\nfilename=cat5.zip\n", csUpdated,
         true, "version=5", "<catalog version=\"2\"/>"},
        {"version -1", "version=4", true, "version=-1\nfilename=cat5.zip\n", csIncomplete, false,
         "version=4", "old"},
        {"no version", "version=4", true, "filename=cat5.zip\n", csIncomplete, false, "version=4",
         "old"},
        {"no file name", "version=4", true, "version=5\n", csIncomplete, false, "version=4", "old"},
        {"a path as the name", "version=4", true, "version=5\nfilename=../x\n", csIncomplete, false,
         "version=4", "old"},
        {"a 404 zip keeps the old catalogue", "version=4", true,
         "version=5\nfilename=gone.zip\n", csIncomplete, false, "version=4", "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the files of the previous row would remain: the row without products.ini
        // follows one that leaves version=5 behind.
        std::filesystem::remove_all(Dir.Path() / "shared/Products");
        if (c.ini) Dir.Write("shared/Products/products.ini", c.ini);
        if (c.xml) Dir.Write("shared/Products/products.xml", "old");
        ServeVersion(c.page);
        // The server keeps its request log for the whole test, so a row is judged by the
        // difference.
        const size_t before = Secure.RequestsTo("/or3/catalogs/cat5.zip").size();
        std::vector<std::string> calls;
        TCatalogUpdateHooks hooks;
        hooks.BeginBusy = [&](const std::string& text) { calls.push_back(text); };
        hooks.EndBusy = [&] { calls.push_back("end"); };
        EXPECT_EQ(CheckCatalogStatus(hooks), c.status);
        // The busy text must be followed by exactly one "end" in the failing rows too, or the
        // caller's busy display would stay up.
        EXPECT_EQ(calls, (std::vector<std::string>{CatalogCheckingText, "end"}));
        EXPECT_EQ(Secure.RequestsTo("/or3/catalogs/cat5.zip").size() - before, c.fetched ? 1u : 0u);
        EXPECT_EQ(Products("products.ini"), c.iniAfter);
        if (!c.xml && !c.fetched)
            EXPECT_EQ(Products("products.xml"), "(none)");
        else
            EXPECT_EQ(Products("products.xml"), c.xmlAfter);
    }
}

TEST_F(CatalogUpdatesTest, AFailedVersionPageDownloadsNothing) {
    Dir.Write("shared/Products/products.xml", "old");
    TCatalogUpdateHooks hooks;
    int downloads = 0;
    hooks.Download = [&](const std::string&, const std::string&, const std::string&, uint64_t) {
        return ++downloads > 0;
    };
    TCatalogUpdater updater(hooks);
    EXPECT_EQ(updater.Execute(), csIncomplete);  // 404
    EXPECT_EQ(updater.ServerVersion(), -1);
    // The first run got an answer, a 404; this one meets a server that is down. Both have to end
    // the same way, with the old catalogue untouched.
    const auto down = ServerDown();
    EXPECT_EQ(updater.Execute(), csIncomplete);
    EXPECT_EQ(downloads, 0);
    EXPECT_EQ(Products("products.xml"), "old");
}

TEST_F(CatalogUpdatesTest, TheDownloadGoesWithItsCaptionAndLimit) {
    ServeVersion("version=7\nfilename=big.zip\n");
    std::string url, folder, caption;
    uint64_t limit = 0;
    TCatalogUpdateHooks hooks;
    // Takes the place of the transfer: it writes no file and reports success. That is enough for
    // products.ini to be set to version=7, so a hook must return true only once the catalogue is
    // really in place.
    hooks.Download = [&](const std::string& u, const std::string& f, const std::string& c,
                         uint64_t l) {
        url = u, folder = f, caption = c, limit = l;
        return true;
    };
    EXPECT_EQ(CheckCatalogStatus(hooks), csUpdated);
    EXPECT_EQ(url, "https://" + Secure.Host() + "/or3/catalogs/big.zip");
    EXPECT_EQ(folder, Dir.Folder() + "shared/Products/");
    EXPECT_EQ(caption, CatalogDownloadCaption);
    EXPECT_EQ(limit, kCatalogByteLimit);
    EXPECT_EQ(Products("products.ini"), "version=7");
}

TEST_F(CatalogUpdatesTest, AFileAboveTheLimitIsRefused) {
    // The 300000 bytes lie between the two limits used below. The refusal at 100000 must leave no
    // file under the final name, and the success at 400000 shows that the size was the reason and
    // not the address.
    Secure.Serve("/or3/catalogs/huge.xml", test::TReply::Text(std::string(300000, 'x')));
    Dir.Write("shared/Products/products.xml", "old");
    const std::string folder = Dir.Folder() + "shared/Products/";
    EXPECT_FALSE(DownloadCatalogFile(ProductURL("catalogs/huge.xml"), folder, "", 100000));
    EXPECT_FALSE(platform::FileExists(folder + "huge.xml"));
    EXPECT_TRUE(DownloadCatalogFile(ProductURL("catalogs/huge.xml"), folder, "", 400000));
    EXPECT_TRUE(platform::FileExists(folder + "huge.xml"));
}

TEST_F(CatalogUpdatesTest, TheBookListIsCopiedWhenNewer) {
    using namespace std::chrono_literals;
    const auto now = platform::TFileTime::clock::now();
    struct TCase {
        const char* name;
        bool shared;
        platform::TFileTime::duration productsAge, sharedAge;
        const char* after;
    } cases[] = {
        {"missing", false, 0s, 0s, "products copy"},
        {"older shared copy", true, 60s, 3600s, "products copy"},
        {"newer shared copy", true, 3600s, 60s, "shared copy"},
    };
    ServeVersion("version=3\nfilename=gone.zip\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Dir.Path() / "shared");
        const std::string products = Dir.Write("shared/Products/booklist.xml", "products copy");
        // Dates are set after writing, because writing gives the file the current date. With 60 s
        // against 3600 s the Products copy is newer and replaces the shared one; the other way
        // round the shared copy stays.
        platform::SetFileDate(products, platform::TFileTime(now - c.productsAge));
        const std::string shared = Dir.Folder() + "shared/Data/booklist.xml";
        if (c.shared) {
            Dir.Write("shared/Data/booklist.xml", "shared copy");
            platform::SetFileDate(shared, platform::TFileTime(now - c.sharedAge));
        }
        EXPECT_EQ(CheckCatalogStatus(), csIncomplete);  // copied whatever the download did
        EXPECT_EQ(platform::ReadWholeFile(shared), c.after);
    }
}

// Blanks around the name and the value are ignored, so "version = 3 \r\n" gives 3. Text that is no
// number, or another key, gives 0. Without products.xml the result is 0 whatever the ini says,
// which fits the deleted catalogue being fetched again above.
TEST_F(CatalogUpdatesTest, TheInstalledVersionIsOneLine) {
    struct TCase {
        const char* ini;
        bool xml;
        int32_t version;
    } cases[] = {
        {"version=12", true, 12}, {"version = 3 \r\n", true, 3}, {"version=x", true, 0},
        {"other=4", true, 0},      {"version=12", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        std::filesystem::remove_all(Dir.Path() / "shared/Products");
        Dir.Write("shared/Products/products.ini", c.ini);
        if (c.xml) Dir.Write("shared/Products/products.xml", "old");
        EXPECT_EQ(GetInstalledCatalogVersion(), c.version);
    }
    // The last row left no products.xml, and without it the version would read 0 even after being
    // set.
    Dir.Write("shared/Products/products.xml", "old");
    SetInstalledCatalogVersion(9);
    EXPECT_EQ(Products("products.ini"), "version=9");
    EXPECT_EQ(GetInstalledCatalogVersion(), 9);
}

// Support Information: every line, also without a catalogue or with a damaged one.
TEST_F(CatalogUpdatesTest, TheSupportInformationHasTheCatalogsNumbers) {
    struct TCase {
        const char* Name;
        const char* Xml;  // null: no products.xml
        std::optional<int32_t> Format;
        int32_t Revision;
    } cases[] = {
        {"no catalogue", nullptr, std::nullopt, 0},
        {"a catalogue", "<ProductCatalog version=\"2\"/>", 2, 5},
        {"a damaged catalogue", "<ProductCatalog version=", std::nullopt, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove_all(Dir.Path() / "shared/Products");
        // The ini says 5 in each row, so a Revision of 0 comes from the missing products.xml. A
        // damaged file still counts as present: its Revision stays 5, and only Format, which has
        // to be read from the XML, is empty.
        Dir.Write("shared/Products/products.ini", "version=5");
        if (c.Xml) Dir.Write("shared/Products/products.xml", c.Xml);
        const TCatalogVersions versions = GetCatalogVersions();
        EXPECT_EQ(versions.Expected, MaxCatalogVersion);
        EXPECT_EQ(versions.Format, c.Format);
        EXPECT_EQ(versions.Revision, c.Revision);
    }
}

}  // namespace
}  // namespace orinthe
