/*
 * Checks how the tree of newsgroups is built from the server's INI list, or from the XML list in
 * the user's folder when the request fails. AddGroupsFromIni and AddOfflineGroups fill a root node
 * directly, while LoadGroupTree makes the request first and chooses between the two sources. The
 * fixture supplies what they consult: temporary folders, a book lookup, a host that counts busy
 * boxes and a prompter that records messages. Counts on the nodes combine the list with the header
 * cache and deletion file on disk, so those must be written before the tree is built.
 */
#include "community/Discussion/Core/GroupTrees.h"

#include <gtest/gtest.h>

#include "community/Tasks/Core/CommunityHosts.h"
#include "community/Discussion/Core/DiscussionFiles.h"
#include "community/Discussion/Core/HeaderTrees.h"
#include "communitycore/CommunityFakes.h"
#include "engine/UserPrompts.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using test::TFakeHost;
using test::TReply;

// The list mixes good and bad entries: both separators for a book key (2-7 and 3:1), a key that is
// no book, section 10 twice, names 12 and 13 that differ only in case, a negative section and a
// count that is no number.
const char* const GroupsIni =
    "[BookGroups]\r\n2-7=30\r\n3:1=31\r\nnonsense=32\r\n"
    "[10]\r\nName=Languages\\Greek\r\nModerated=1\r\nAboutPage=greek.html\r\nPublicRead=True\r\n"
    "[11]\r\nName=Languages\\Hebrew\r\nPublicWrite=1\r\nPublicRead=false\r\n"
    "[12]\r\nName=Prayer\r\n[13]\r\nName=prayer\r\n[10]\r\nName=Languages\\Greek\r\n"
    "[30]\r\nName=Books\\Missing\r\n[31]\r\nName=Books\\Owned\r\n[-1]\r\nName=Nothing\r\n"
    "[Messages]\r\n10=5\r\n11=x\r\n31=4\r\n[Deletes]\r\n10=7\r\n11=0\r\n31=3\r\n";

// Prompter stands before Scope because Scope refers to it: members are built in this order and
// destroyed in reverse.
class GroupTreeTest : public ::testing::Test {
  protected:
    test::TTempDir Dir;
    TRecordingPrompter Prompter;
    TScopedUserPrompter Scope{Prompter};
    TFakeHost Host;
    TNewsgroupNode Root;

    // The user folder is the subfolder 12 of the shared one. Only book 1 of publication 3 is
    // owned, which keeps group 31 and drops group 30.
    TGroupTreeContext Context() {
        TGroupTreeContext c;
        c.BrandID = 4;
        c.UserFolder = Dir.Folder() + "12/";
        c.DiscussionFolder = Dir.Folder();
        c.HasBook = [](int32_t pub, int32_t book) { return pub == 3 && book == 1; };
        c.Host = &Host;
        return c;
    }
};

TEST_F(GroupTreeTest, BuildsFoldersGroupsAndCounts) {
    // The user has read 2 messages of group 10; the local list knows deletion 7 of group 10.
    THeaderNode cache;
    auto read = std::make_unique<THeaderNode>();
    read->ConversationID = 1;
    read->MessageID = 1;
    read->SetRead(true);
    cache.AddHeader(std::move(read));
    auto reply = std::make_unique<THeaderNode>();
    reply->ConversationID = 1;
    reply->MessageID = 2;
    reply->ParentID = 1;
    reply->SetRead(true);
    cache.AddHeader(std::move(reply));
    // The fresh temporary folder has no subfolder 12 yet, and the cache is saved into it.
    std::filesystem::create_directories(Dir.Path() / "12");
    SaveHeaderCache(Dir.Folder() + "12/", 10, cache);
    std::string kill;
    for (int32_t v : {2, 7, 7, 10, 1, 1, 3, 10, 1, 2}) AppendInt32LE(kill, v);
    Dir.Write("communitymsgs.dat", kill);

    AddGroupsFromIni(Root, TIniFile(GroupsIni), Context());
    ASSERT_EQ(Root.ChildCount(), 3u);  // Languages, Prayer, Books
    // The lookup ignores case: the list spells it Languages.
    TNewsgroupNode* languages = Root.FindChild("languages");
    // A folder that exists only as part of a path has group number 0.
    EXPECT_EQ(languages->GroupID, 0);
    ASSERT_EQ(languages->ChildCount(), 2u);
    TNewsgroupNode* greek = languages->FindChild("Greek");
    EXPECT_EQ(greek->GroupID, 10);
    EXPECT_TRUE(greek->Moderated);
    EXPECT_EQ(greek->AboutPage, "greek.html");
    EXPECT_EQ(greek->Access, 1);
    EXPECT_EQ(greek->ReadCount(), 2);
    EXPECT_EQ(greek->LocalDeletes(), 7);
    // Up to date here means that the local deletion number, 7, has reached the 7 under Deletes in
    // the list.
    EXPECT_TRUE(greek->IsUpToDate());
    // The number shown is the unread count: 5 messages on the server less 2 read.
    EXPECT_EQ(greek->GetDisplayText(), "Greek (3)");
    EXPECT_EQ(greek->GetPath(), "Languages\\Greek");
    TNewsgroupNode* hebrew = languages->FindChild("Hebrew");
    EXPECT_EQ(hebrew->Access, 2) << "write access without read access";
    EXPECT_EQ(hebrew->MessageCount(), 0) << "a malformed count reads as 0";
    EXPECT_FALSE(hebrew->IsBold());
    // Hebrew has no messages, so the folder is bold because of the 3 unread ones in Greek.
    EXPECT_TRUE(languages->IsBold());
    // Prayer and prayer: the second is refused with the duplicate message; Greek twice silently.
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_EQ(Prompter.Prompts[0].Text,
              "A duplicate group name has been found and removed: Prayer");
    // The book group of a missing book is left out; the owned one stays, not up to date.
    TNewsgroupNode* books = Root.FindChild("Books");
    ASSERT_EQ(books->ChildCount(), 1u);
    TNewsgroupNode* owned = books->GetChild(0);
    EXPECT_EQ(owned->Name, "Owned");
    // The list gives deletion 3 for group 31 and the local file has none for it. The 4 messages
    // then make the name bold, but no number is shown.
    EXPECT_FALSE(owned->IsUpToDate());
    EXPECT_EQ(owned->GetDisplayText(), "Owned");
    EXPECT_TRUE(owned->IsBold());
    EXPECT_EQ(Root.FindChild("Nothing"), nullptr);
}

// Empty parts count as parts: a leading, doubled or trailing backslash must survive the way from
// AddGroup to GetPath, or the group could not be found again by its path.
TEST_F(GroupTreeTest, APathLeadsBackToItsGroupWithEmptyPartsToo) {
    int32_t id = 1;
    for (const std::string path : {"Languages\\Greek", "\\Lead", "A\\\\B", "Trail\\"}) {
        TNewsgroupNode* group = Root.AddGroup(id, path);
        ASSERT_NE(group, nullptr) << path;
        group->GroupID = id;
        EXPECT_EQ(group->GetPath(), path);
        // The postfix increment passes the old number, so this is the same group again and not a
        // clash of names between two groups, which would prompt as for Prayer above.
        EXPECT_EQ(Root.AddGroup(id++, group->GetPath()), nullptr) << path;
    }
    EXPECT_TRUE(Prompter.Prompts.empty()) << "the same group again is refused silently";
}

TEST_F(GroupTreeTest, OnlineAsksTheBrandsListWithTheBusyBox) {
    test::TCommunityServer community;
    community.Server.Serve("/or3/dggroups2.asp", TReply::Text(GroupsIni));
    bool online = false;
    LoadGroupTree(Root, Context(), online);
    EXPECT_TRUE(online);
    EXPECT_EQ(community.Server.RequestsTo("/or3/dggroups2.asp").at(0).Query, "b=4");
    EXPECT_EQ(Host.Busy, std::vector<std::string>{"Getting group list..."});
    // Back at 0 once the call ends, so the box that was put up has been taken down again.
    EXPECT_EQ(Host.Shown, 0);
    EXPECT_NE(Root.FindChild("Languages"), nullptr);
}

TEST_F(GroupTreeTest, AFailedRequestFallsBackToTheOfflineList) {
    Dir.Write("12/newsgroupcache_4.xml",
              "<newsgroupcache><group id=\"10\" name=\"Languages\\Greek\"/>"
              "<group id=\"x\" name=\"Bad\"/><group id=\"12\" name=\"Prayer\"/></newsgroupcache>");
    test::TCommunityServer community;
    // Status 0 stands for a closed port and comes last, because the server is gone after it. The
    // 404 and 500 replies carry the valid list as their body, which must not be used.
    for (int status : {404, 500, 0}) {
        SCOPED_TRACE(status);
        if (status)
            community.Server.Serve("/or3/dggroups2.asp", TReply::Text(GroupsIni, status));
        else
            community.Close();
        TNewsgroupNode root;
        // Starts as true, so the false below has to be set by LoadGroupTree.
        bool online = true;
        Prompter.Prompts.clear();
        LoadGroupTree(root, Context(), online);
        EXPECT_FALSE(online);
        EXPECT_EQ(Host.Shown, 0) << "the busy box is hidden on every path";
        ASSERT_EQ(Prompter.Prompts.size(), 1u);
        EXPECT_EQ(Prompter.Prompts[0].Kind, TPromptKind::pkError);
        // The user sees an error without the query part of the address.
        EXPECT_EQ(Prompter.Prompts[0].Text.find("b=4"), std::string::npos);
        // Languages and Prayer come from the XML file; the entry whose id is x is left out without
        // losing those after it.
        ASSERT_EQ(root.ChildCount(), 2u);
        TNewsgroupNode* greek = root.FindChild("Languages")->FindChild("Greek");
        EXPECT_EQ(greek->GroupID, 10);
        EXPECT_EQ(greek->Access, 0);
    }
}

// The text breaks off inside the tag of group 10, and not even that half-read group may be added.
TEST_F(GroupTreeTest, AMalformedOfflineListGivesNoGroups) {
    Dir.Write("12/newsgroupcache_4.xml", "<newsgroupcache><group id=\"10\"");
    AddOfflineGroups(Root, Context());
    EXPECT_EQ(Root.ChildCount(), 0u);
}

}  // namespace
}  // namespace orinthe
