/*
 * Tests loading the tree of discussion groups from the server. The fixture's server answers each
 * brand's query with a list in INI form, and LoadGroups turns these lists into one tree, splitting
 * the names at backslashes and leaving out groups of books not in the request. The result also
 * carries the user's folder and whether the load counts as online. A recording prompter catches
 * the offline message that would otherwise go to the user.
 */
#include "community/Discussion/Core/NavigatorGroups.h"

#include <gtest/gtest.h>

#include "communitycore/CommunityFakes.h"
#include "engine/UserPrompts.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using test::TRecordedRequest;
using test::TReply;

class NavigatorGroupsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Brand 1 lists a group of a book the library has (2-7) and one of a missing book (2-8);
        // brand 3 fails; set 100 lists the default groups.
        Community.Server.Serve("/or3/dggroups2.asp", [](const TRecordedRequest& r) {
            if (r.Query == "b=1")
                return TReply::Text(
                    "[BookGroups]\r\n2-7=20\r\n2-8=21\r\n[20]\r\nName=Books\\KJV\r\n"
                    "[21]\r\nName=Books\\Missing\r\n[Messages]\r\n20=3\r\n");
            if (r.Query == "b=100") return TReply::Text("[5]\r\nName=General\r\n");
            return TReply::Text("", 500);
        });
    }
    TLoadGroupsRequest Request(std::vector<TGroupBrand> brands, int32_t userID) {
        TLoadGroupsRequest request;
        request.Brands = std::move(brands);
        request.Books = {TBookID{2, 7}};
        request.UserID = userID;
        request.DiscussionFolder = Dir.Folder();
        request.Host = &Host;
        return request;
    }
    // The queries of the group lists asked for since the first'th.
    std::vector<std::string> Queries(size_t first) const {
        // The server keeps its requests over all cases of a test, so a case counts them beforehand
        // and passes that number as first.
        const auto requests = Community.Server.RequestsTo("/or3/dggroups2.asp");
        std::vector<std::string> queries;
        for (size_t k = first; k < requests.size(); ++k) queries.push_back(requests[k].Query);
        return queries;
    }
    std::vector<std::string> Offline() const {
        std::vector<std::string> texts;
        for (const auto& p : Prompter.Prompts)
            if (p.Text == WorkingOfflineText) texts.push_back(p.Text);
        return texts;
    }

    test::TTempDir Dir;
    test::TCommunityServer Community;
    TRecordingPrompter Prompter;
    // Declared after Prompter, which it refers to, so that it is built later and destroyed
    // earlier.
    TScopedUserPrompter Scope{Prompter};
    test::TFakeHost Host;
};

TEST_F(NavigatorGroupsTest, BrandsSetHundredAndTheLastCallsFlag) {
    struct TCase {
        const char* Name;
        std::vector<TGroupBrand> Brands;
        std::vector<std::string> Queries;
        bool Online;
    };
    // Brands are asked in order, repeats included, and set 100 once at the end if default groups
    // are wanted. The last call decides Online: brand 3 fails in both of the last cases, but only
    // when it comes last is the user told of working offline.
    const TCase cases[] = {
        {"one brand, no default groups", {{1, false}}, {"b=1"}, true},
        {"default groups twice, set 100 once",
         {{1, true}, {1, true}},
         {"b=1", "b=1", "b=100"},
         true},
        {"a failing brand last", {{1, false}, {3, false}}, {"b=1", "b=3"}, false},
        {"a failing brand first", {{3, false}, {1, false}}, {"b=3", "b=1"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const size_t before = Community.Server.RequestsTo("/or3/dggroups2.asp").size();
        Prompter.Prompts.clear();
        const TLoadedGroups loaded = LoadGroups(Request(c.Brands, 0));
        EXPECT_EQ(Queries(before), c.Queries);
        EXPECT_EQ(loaded.Online, c.Online);
        EXPECT_EQ(Offline().size(), c.Online ? 0u : 1u);
        ASSERT_TRUE(loaded.Root);
        TNewsgroupNode* books = loaded.Root->FindChild("Books");
        ASSERT_NE(books, nullptr) << "brand 1's groups are shown either way";
        EXPECT_NE(books->FindChild("KJV"), nullptr);
        EXPECT_EQ(books->FindChild("Missing"), nullptr) << "a missing book's group";
        // The General group comes from set 100, which only the case with default groups asks for.
        EXPECT_EQ(loaded.Root->FindChild("General") != nullptr, c.Brands[0].DefaultGroups);
        EXPECT_EQ(Host.Shown, 0);
    }
}

TEST_F(NavigatorGroupsTest, TheUsersFolder) {
    struct TCase {
        int32_t UserID;
        const char* Sub;
    };
    // User 0 is the guest and has a named folder; other users get their number. LoadGroups must
    // also create the folder.
    for (const TCase& c : {TCase{0, "Guest/"}, TCase{41, "41/"}}) {
        SCOPED_TRACE(c.Sub);
        EXPECT_EQ(UserSubFolder(c.UserID), c.Sub);
        const TLoadedGroups loaded = LoadGroups(Request({{1, false}}, c.UserID));
        EXPECT_EQ(loaded.UserFolder, Dir.Folder() + c.Sub);
        EXPECT_TRUE(platform::FolderExists(loaded.UserFolder));
        EXPECT_EQ(loaded.UserID, c.UserID);
    }
}

TEST_F(NavigatorGroupsTest, AClosedPortWorksOffline) {
    Community.Close();
    // With default groups wanted there is more than one list to ask for, yet the user gets a
    // single offline message. The root exists even then, without children.
    const TLoadedGroups loaded = LoadGroups(Request({{1, true}}, 0));
    EXPECT_FALSE(loaded.Online);
    EXPECT_EQ(loaded.Root->ChildCount(), 0u);
    EXPECT_EQ(Offline().size(), 1u);
    EXPECT_EQ(Host.Shown, 0);
}

}  // namespace
}  // namespace orinthe
