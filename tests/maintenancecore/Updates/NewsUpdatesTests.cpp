/*
 * Drives the news update of one brand against a loopback https server and compares the returned
 * status, the brand's arrival flag, the stored numbers and the page files. Each table case writes
 * the old state below a temporary folder, serves a brand info reply, runs the update and reads the
 * results back from disk. The page lookup test needs no server and checks which of several files
 * is chosen.
 */
#include "maintenance/Updates/Core/NewsUpdates.h"

#include <gtest/gtest.h>

#include "foundation/Program/BrandTypes.h"
#include "foundation/Settings/IniFiles.h"
#include "maintenancecore/Updates/UpdateFixture.h"

namespace orinthe {
namespace {

class NewsUpdatesTest : public test::UpdateFixture {
  protected:
    void ServeInfo(const std::string& reply) {
        Secure.Serve("/or3/brands/brandinfo.asp", test::TReply::Text(reply));
    }
    // Reads the file again on each call, so it sees what the update just wrote. A missing key
    // gives an empty text, which is how the table says that no number is stored.
    std::string Stored(const char* key) const {
        const TIniFile ini(Dir.Read("brands/b2/brandverions.ini"));
        return ini.ReadValue(kBrandVersionsSection, key).value_or("");
    }
    TBrand Brand{2, "Second", "brands/b2"};
};

TEST_F(NewsUpdatesTest, NewerNewsAndStartPagesAreFetchedAndTheirNumbersStored) {
    // Only a higher number leads to a fetch: 5 over 4 brings news, 3 over 3 leaves the start page
    // alone, and x is no number and changes nothing. Without an ini, 1 and 2 count as newer.
    struct TCase {
        const char* name;
        const char* storedIni;  // null: no file
        std::string reply;
        TNewsStatus status;
        bool newsArrived;
        const char* broadcast;
        const char* dawnpage;
        const char* newsFile;  // below startup/, with its content
        const char* newsText;
    } cases[] = {
        {"5 over 4", "[Versions]\nNewsBroadcast=4\nDawnpageVersion=3\n",
         "NewsChannel=7\r\nBroadcast=5\r\nNewsFileName2=n5.html\r\nVersion=3\r\n", nsUpdated, true,
         "5", "3", "news.html", "<p>five</p>\r\n"},
        {"upper-case zip", "[Versions]\nNewsBroadcast=4\n",
         "NewsChannel=7\nBroadcast=6\nNewsFileName2=N6.ZIP\n", nsUpdated, true, "6", "",
         "news.html", "zipped"},
        {"no ini", nullptr,
         "NewsChannel=7\nBroadcast=1\nNewsFileName2=n5.html\nDawnpageChannel=3\nVersion=2\n"
         "DawnpageFileName=dawn.zip\n",
         nsUpdated, true, "1", "2", "dawn.html", "dawn"},
        {"nothing newer", "[Versions]\nNewsBroadcast=9\nDawnpageVersion=9\n",
         "Broadcast=9\nVersion=x\n", nsUpToDate, false, "9", "9", nullptr, nullptr},
        {"failed start page", "[Versions]\nNewsBroadcast=9\nDawnpageVersion=3\n",
         "Broadcast=9\nDawnpageChannel=3\nVersion=4\nDawnpageFileName=gone.zip\n", nsIncomplete,
         false, "9", "3", nullptr, nullptr},
        {"failed news keeps the old page", "[Versions]\nNewsBroadcast=4\n",
         "NewsChannel=7\nBroadcast=5\nNewsFileName2=gone.html\n", nsIncomplete, false, "5", "",
         "news.html", "old page"},
    };
    // The page is served without a line end but expected on disk with CR LF after it, while zip
    // members are expected unchanged.
    Secure.Serve("/or3/brands/news/ch7/n5.html", test::TReply::Text("<p>five</p>"));
    ServeZip("/or3/brands/news/ch7/N6.ZIP", {{"news.html", "zipped"}});
    ServeZip("/or3/brands/dawnpage/ch3/dawn.zip", {{"dawn.html", "dawn"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Dir.Path() / "brands");
        Dir.Write("brands/b2/startup/news.html", "old page");
        if (c.storedIni) Dir.Write("brands/b2/brandverions.ini", c.storedIni);
        ServeInfo(c.reply);
        // Brand lives through the whole loop, so a flag set by an earlier case would count for
        // this one.
        Brand.NewsArrived = false;
        EXPECT_EQ(RunNewsUpdate(Brand, Prompts), c.status);
        EXPECT_EQ(Brand.NewsArrived, c.newsArrived);
        if (platform::FileExists(Dir.Folder() + "brands/b2/brandverions.ini")) {
            // After failed news the new number 5 is expected here, while a failed start page keeps
            // its old 3.
            EXPECT_EQ(Stored("NewsBroadcast"), c.broadcast);
            EXPECT_EQ(Stored("DawnpageVersion"), c.dawnpage);
        } else {
            EXPECT_EQ(std::string(c.broadcast) + c.dawnpage, "");
        }
        if (c.newsFile) {
            EXPECT_EQ(Dir.Read(std::string("brands/b2/startup/") + c.newsFile), c.newsText);
        }
    }
    const auto posts = Secure.RequestsTo("/or3/brands/brandinfo.asp");
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts[0].Body, "brand=2");
}

TEST_F(NewsUpdatesTest, NoReplyIsNothingNewer) {
    auto down = ServerDown();
    EXPECT_EQ(RunNewsUpdate(Brand, Prompts), nsUpToDate);
    EXPECT_FALSE(platform::FileExists(Dir.Folder() + "brands/b2/brandverions.ini"));
}

// Files are added from the weakest to the strongest, so each check shows the newcomer winning over
// those already there: shipped htm, the user's htm, the user's html.
TEST_F(NewsUpdatesTest, TheNewsPagePrefersHtmlAndTheUsersCopy) {
    Env.Variables["ORINTHE_HOME"] = Dir.Folder() + "program/";
    EXPECT_EQ(GetBrandNewsPage(Brand), "");
    Dir.Write("program/brands/b2/startup/news.htm", "shipped");
    EXPECT_EQ(GetBrandNewsPage(Brand), Dir.Folder() + "program/brands/b2/startup/news.htm");
    Dir.Write("brands/b2/startup/news.htm", "htm");
    EXPECT_EQ(GetBrandNewsPage(Brand), Dir.Folder() + "brands/b2/startup/news.htm");
    Dir.Write("brands/b2/startup/news.html", "html");
    EXPECT_EQ(GetBrandNewsPage(Brand), Dir.Folder() + "brands/b2/startup/news.html");
}

}  // namespace
}  // namespace orinthe
