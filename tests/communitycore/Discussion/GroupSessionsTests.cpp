/*
 * Exercises a reading session on one newsgroup: opening it from a loaded tree, showing and marking
 * messages, refreshing, and checking who may post. A load result goes from LoadGroup or
 * RefreshGroup, or from a hand-built TGroupLoad, into Opened or Refreshed, which give the session
 * its tree and bring the counts on the group node up to date. Read marks have to agree in the
 * tree, on the group node and in the cache file, so the tests compare these. The last test covers
 * message addresses and HTML pages and needs no session.
 */
#include "community/Discussion/Core/GroupSessions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "community/Discussion/Core/NewsgroupPages.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Links/ServerInfo.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

// The node stays detached until AddHeader places it by its numbers; parent 0 marks the first
// message of a conversation.
std::unique_ptr<THeaderNode> Header(int32_t conversation, int32_t message, int32_t parent) {
    auto h = std::make_unique<THeaderNode>();
    h->ConversationID = conversation;
    h->MessageID = message;
    h->ParentID = parent;
    h->Subject = "s";
    h->From = "Ann";
    return h;
}

class GroupSessionTest : public ::testing::Test {
  protected:
    // Groups keeps the tree alive and Group only points into it. ServerDeletes is 3 so that
    // LocalDeletes tells a successful open (3) from a failed one (0).
    void SetUp() override {
        Groups = std::make_shared<TNewsgroupNode>();
        Group = Groups->AddGroup(7, "Bible\\KJV");
        Group->GroupID = 7;
        Group->Access = GroupWriteAccess;
        Group->ServerDeletes = 3;
        Folder = Dir.Folder();
    }
    // Two conversations, three messages: conversation 1 has message 1 and its reply 2,
    // conversation 2 has a single message.
    TGroupLoad ThreeMessages() {
        TGroupLoad load;
        load.Root = std::make_unique<THeaderNode>();
        load.Root->AddHeader(Header(1, 1, 0));
        load.Root->AddHeader(Header(1, 2, 1));
        load.Root->AddHeader(Header(2, 1, 0));
        return load;
    }
    test::TTempDir Dir;
    std::shared_ptr<TNewsgroupNode> Groups;
    TNewsgroupNode* Group = nullptr;
    std::string Folder;
};

TEST_F(GroupSessionTest, OpenSetsCountsAfterDeletions) {
    TGroupSession session(42, "Ann");
    session.SetGroup(Group, Groups, Folder);
    // A wrong count of 10 is planted, so the 3 expected below can only come from the opened tree.
    Group->SetMessageCount(10);
    TGroupLoad load = ThreeMessages();
    load.Root->GetChild(0)->SetRead(true);
    load.Deleted = 2;
    session.Opened(std::move(load), 45000);
    EXPECT_EQ(Group->MessageCount(), 3);
    EXPECT_EQ(Group->ReadCount(), 1);
    // The group takes over ServerDeletes, 3, and not the 2 in load.Deleted.
    EXPECT_EQ(Group->LocalDeletes(), 3);
    ASSERT_TRUE(session.Root());
    ASSERT_TRUE(session.Store());
    EXPECT_EQ(session.LastRefresh(), 45000);
}

TEST_F(GroupSessionTest, AFailedOpenKeepsATreeAndAStore) {
    // An exception from the download callback does not leave LoadGroup: its text ends up in Error,
    // and a Root comes back all the same.
    const TGroupLoad failed = TGroupSession::LoadGroup(
        Folder, Folder, 7, [](int32_t, THeaderNode&) { throw std::runtime_error("stalled"); });
    EXPECT_EQ(failed.Error, "stalled");
    ASSERT_TRUE(failed.Root);
    TGroupSession session(42, "Ann");
    session.SetGroup(Group, Groups, Folder);
    // This load carries no Root, yet Opened must leave the session with a tree and a store.
    TGroupLoad load;
    load.Error = "no cache";
    session.Opened(std::move(load), 1);
    ASSERT_TRUE(session.Root());
    ASSERT_TRUE(session.Store());
    EXPECT_EQ(Group->LocalDeletes(), 0);  // the deletions were not applied
    // With no message shown, MessageStayed below has nothing to mark and answers false.
    session.MarkAllRead();
    EXPECT_FALSE(session.MessageStayed());
    // Offline: no download, the cache as it is.
    const TGroupLoad offline = TGroupSession::LoadGroup(Folder, Folder, 7, nullptr);
    EXPECT_TRUE(offline.Error.empty()) << offline.Error;
    EXPECT_EQ(offline.Root->ChildCount(), 0u);
}

TEST_F(GroupSessionTest, StayingMarksReadAndSavesOnceLeavingDoesNot) {
    TGroupSession session(42, "Ann");
    session.SetGroup(Group, Groups, Folder);
    session.Opened(ThreeMessages(), 1);
    session.ShowMessage(1, 1, "s");
    session.ShowMessage(1, 2, "s");  // left before the timer
    // MessageStayed plays the timer running out. It acts on the message shown last, so message 1
    // stays unread and message 2 is marked.
    EXPECT_FALSE(session.Root()->FindInConversation(1, 1)->Read());
    EXPECT_TRUE(session.MessageStayed());
    EXPECT_TRUE(session.Root()->FindInConversation(1, 2)->Read());
    EXPECT_EQ(Group->ReadCount(), 1);
    EXPECT_EQ(ReadHeaderCacheInfo(Folder, 7).ReadCount, 1);
    // The file time reveals a second save, which equal counts could not show.
    const auto saved = std::filesystem::last_write_time(HeaderCacheFileName(Folder, 7));
    EXPECT_FALSE(session.MessageStayed());  // already read: nothing saved again
    EXPECT_EQ(std::filesystem::last_write_time(HeaderCacheFileName(Folder, 7)), saved);
    // Mark as Unread on the read message, then on the unread one.
    EXPECT_TRUE(session.MarkUnread());
    EXPECT_EQ(Group->ReadCount(), 0);
    // False means that nothing changed; the count must not drop below 0.
    EXPECT_FALSE(session.MarkUnread());
    EXPECT_EQ(ReadHeaderCacheInfo(Folder, 7).ReadCount, 0);
    session.ClearMessage();
    EXPECT_FALSE(session.CanMarkUnread());
    session.MarkAllRead();
    EXPECT_EQ(Group->ReadCount(), 3);
    EXPECT_EQ(ReadHeaderCacheInfo(Folder, 7).ReadCount, 3);
}

TEST_F(GroupSessionTest, RefreshGivesTheTreeBackAndEmptiesTheMessage) {
    TGroupSession session(42, "Ann");
    session.SetGroup(Group, Groups, Folder);
    session.Opened(ThreeMessages(), 1);
    session.ShowMessage(2, 1, "s");
    // TakeTree moves the tree out, so the session has none until Refreshed hands it back.
    // RefreshGroup owns it in between and lets the callback add to it: 3 messages plus 1 give the
    // 4 below.
    std::unique_ptr<THeaderNode> tree = session.TakeTree();
    EXPECT_FALSE(session.Root());
    TGroupLoad load = TGroupSession::RefreshGroup(
        Folder, Folder, 7, std::move(tree),
        [](int32_t, THeaderNode& root) { root.AddHeader(Header(3, 1, 0)); });
    ASSERT_TRUE(load.Error.empty()) << load.Error;
    session.Refreshed(std::move(load), 2);
    EXPECT_EQ(session.Root()->ChildCount(), 3u);
    EXPECT_EQ(Group->MessageCount(), 4);
    EXPECT_EQ(session.CurrentMessage(), 0);
}

TEST_F(GroupSessionTest, WhoMayPost) {
    TGroupSession guest(0, "Guest");
    guest.SetGroup(Group, Groups, Folder);
    try {
        guest.CheckCanPost();
        // Reached only if CheckCanPost did not throw.
        ADD_FAILURE();
    } catch (const EInternalException& error) {
        EXPECT_STREQ(error.what(), GuestCannotPostText);
    }
    TGroupSession user(42, "Ann");
    user.SetGroup(Group, Groups, Folder);
    EXPECT_NO_THROW(user.CheckCanPost());
    for (uint8_t access : {0, 1}) {  // read only; offline groups have none
        // The session received the group before this change, so CheckCanPost has to read Access
        // from the shared node at the time of the call.
        Group->Access = access;
        try {
            user.CheckCanPost();
            ADD_FAILURE();
        } catch (const EInternalException& error) {
            EXPECT_STREQ(error.what(), NoPostAccessText);
        }
    }
}

TEST(NewsgroupPagesTest, AddressesAndPages) {
    const TServerInfo saved = GetServer(siHttp);
    SetServer(siHttp, {"dg.example", "", ""});
    // Conversation 300 is 12c in hexadecimal, padded to eight digits.
    EXPECT_EQ(MessageFileURL(7, 300, 1), "http://dg.example/messages/00000007/0000012c-00000001.msg");
    EXPECT_EQ(AboutPageURL("kjv.htm"), "http://dg.example/dgabout/kjv.htm");
    // There is no link without a user number, nor without a check number as on the next line.
    EXPECT_EQ(AbuseLinkHTML(7, 300, 1, 0, 5u), "");
    EXPECT_EQ(AbuseLinkHTML(7, 300, 1, 42, std::nullopt), "");
    // Both results fit the sum of the first four numbers times the fifth: (1+2+3+4)*3 is 30, and
    // 0x7FFFFFFF twice plus 2 is 2^32, which wraps to 0. The 30 appears as ch=1e in the link
    // below.
    EXPECT_EQ(AbuseCheck(1, 2, 3, 4, 3), 30u);
    EXPECT_EQ(AbuseCheck(0x7FFFFFFF, 0x7FFFFFFF, 2, 0, 1), 0u);  // wraps at 32 bits
    const std::string link = AbuseLinkHTML(1, 2, 3, 4, 3u);
    EXPECT_NE(link.find("http://dg.example/dgabuse.asp?g=1&amp;c=2&amp;m=3&amp;u=4&amp;ch=1e"),
              std::string::npos)
        << link;
    const std::string error = MessageErrorPage(404, "<b>Not</b> found", "http://x/<script>");
    EXPECT_NE(error.find("Status code: 404"), std::string::npos);
    EXPECT_NE(error.find("&lt;b&gt;Not&lt;/b&gt; found"), std::string::npos);
    EXPECT_EQ(error.find("<script>"), std::string::npos);
    // Placeholder names match in any letter case, and an unknown one such as Other becomes empty
    // text.
    EXPECT_EQ(ProduceMessagePage("<#FONTNAME>|<#fontsize>|<#MsgColor>|<#MsgText>|<#Other>", "<p>x</p>"),
              "Tahoma|.8em|window|<p>x</p>|");
    // The server setting is shared beyond this test. EXPECT checks do not return early, so it is
    // put back even after a failed one.
    SetServer(siHttp, saved);
}

}  // namespace
}  // namespace orinthe
