/*
 * Tests the tree of message headers of a discussion group and its cache file. Header builds nodes
 * for trees made in memory, while Head and Record write the cache format field by field, so the
 * reader meets bytes that HeaderCacheBytes did not make. A cache is a head followed by the
 * records, the root's own first, each ending in the number of its children. The damage tests cut
 * or change SmallCache(4), and the last two join the cache with known deletions and a download.
 */
#include "community/Discussion/Core/HeaderTrees.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "community/Discussion/Core/KillFiles.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

// A parent of 0 starts a conversation. Any other parent must already be in that conversation, or
// AddHeader refuses the node.
std::unique_ptr<THeaderNode> Header(int32_t conversation, int32_t message, int32_t parent,
                                    std::string subject = "s", std::string from = "f",
                                    int32_t post = 0) {
    auto h = std::make_unique<THeaderNode>();
    h->ConversationID = conversation;
    h->MessageID = message;
    h->ParentID = parent;
    h->Subject = std::move(subject);
    h->From = std::move(from);
    h->PostID = post;
    return h;
}

// One record as a cache of the given version stores it.
std::string Record(int32_t version, int32_t post, int32_t conv, int32_t msg, int32_t parent,
                   std::string_view subject, std::string_view from, double date, bool read,
                   int32_t children) {
    std::string out;
    if (version > 2) AppendInt32LE(out, post);
    AppendInt32LE(out, conv);
    AppendInt32LE(out, msg);
    AppendInt32LE(out, parent);
    AppendText(out, subject);
    AppendText(out, from);
    AppendDoubleLE(out, date);
    out += static_cast<char>(read ? 1 : 0);
    AppendInt32LE(out, children);
    return out;
}

// Takes 28 bytes from version 3 on and 24 in version 2, which has no highest post number. The
// count includes the root, so two messages give a count of 3.
std::string Head(int32_t version, int32_t count, int32_t readCount, int32_t highest) {
    std::string out;
    AppendInt32LE(out, HeaderCacheMagic);
    AppendInt32LE(out, version);
    AppendInt32LE(out, count);
    AppendDoubleLE(out, 40000.25);
    AppendInt32LE(out, readCount);
    if (version > 2) AppendInt32LE(out, highest);
    return out;
}

// A root with one conversation of a first message and one read reply.
std::string SmallCache(int32_t version) {
    // The subject literal is split before its last e because a hex escape takes in all hex digits
    // after it, and \x9fe does not fit a char.
    return Head(version, 3, 1, 12) + Record(version, 0, 0, 0, 0, "", "", 0, false, 1) +
           Record(version, 11, 5, 1, 0,
                  "Gr\xc3\xbc\xc3\x9f"
                  "e",
                  "Ann", 39000.5, false, 1) +
           Record(version, 12, 5, 2, 1, "", "Bob", 39001.0, true, 0);
}

// Gives each test a folder of its own; the tests use group 0x1a, stored as 0000001a.headers.
class HeaderCacheTest : public ::testing::Test {
  protected:
    test::TTempDir Dir;
    std::string File() const { return HeaderCacheFileName(Dir.Folder(), 0x1a); }
};

// Message 3 hangs below 2 and 2 below 1, so deleting 2 takes 3 along and answers 1. An answer of 0
// can mean a message without replies or no such message.
TEST(HeaderNodes, PlacesRepliesUnderTheirParentsAndDropsOrphans) {
    THeaderNode root;
    EXPECT_TRUE(root.AddHeader(Header(1, 1, 0)));
    EXPECT_TRUE(root.AddHeader(Header(1, 2, 1)));
    EXPECT_TRUE(root.AddHeader(Header(1, 3, 2)));
    EXPECT_FALSE(root.AddHeader(Header(1, 5, 4))) << "parent missing";
    EXPECT_FALSE(root.AddHeader(Header(2, 2, 1))) << "conversation missing";
    EXPECT_EQ(root.ChildCount(), 1u);
    EXPECT_EQ(root.FindInConversation(1, 3)->Parent()->MessageID, 2);
    EXPECT_EQ(root.MessageCount(), 3);
    EXPECT_EQ(root.HighestMessageID(), 3);
    root.FindInConversation(1, 2)->SetRead(true);
    EXPECT_EQ(root.ReadCount(), 1);
    EXPECT_EQ(root.DeleteMessage(1, 2), 1) << "answers the replies that went with it";
    EXPECT_EQ(root.MessageCount(), 1);
    EXPECT_EQ(root.DeleteMessage(1, 1), 0);
    EXPECT_EQ(root.ChildCount(), 0u) << "deleting the first message removes the conversation";
    EXPECT_EQ(root.DeleteMessage(9, 9), 0);
}

TEST(HeaderNodes, EventsFireOnAddAndOnReadChanges) {
    THeaderNode root;
    int added = 0, changed = 0;
    root.OnChildAdded = [&](THeaderNode&, THeaderNode&) { ++added; };
    root.AddHeader(Header(1, 1, 0));
    root.GetChild(0)->OnReadChanged = [&](THeaderNode&, THeaderNode&) { ++changed; };
    root.GetChild(0)->SetRead(true);
    root.GetChild(0)->SetRead(true);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(root.IsReadAll()) << "the root itself is unread";
}

TEST_F(HeaderCacheTest, ReadsEachVersionAndWritesFour) {
    for (int32_t version : {2, 3, 4}) {
        SCOPED_TRACE(version);
        Dir.Write("0000001a.headers", SmallCache(version));
        const THeaderCacheHead head = ReadHeaderCacheInfo(Dir.Folder(), 0x1a);
        EXPECT_EQ(head.Magic, HeaderCacheMagic);
        // Each version's head stores a read count of 1, but only that of version 4 is reported.
        EXPECT_EQ(head.ReadCount, version == 4 ? 1 : 0);
        EXPECT_EQ(head.HighestPostID, version == 2 ? 0 : 12);
        auto root = ReadHeaderCache(Dir.Folder(), 0x1a);
        ASSERT_EQ(root->ChildCount(), 1u);
        const THeaderNode* first = root->GetChild(0);
        EXPECT_EQ(first->Subject,
                  "Gr\xc3\xbc\xc3\x9f"
                  "e");
        EXPECT_EQ(first->PostID, version == 2 ? 0 : 11);
        EXPECT_EQ(first->GetChild(0)->From, "Bob");
        EXPECT_TRUE(first->GetChild(0)->Read());
        EXPECT_EQ(first->GetChild(0)->Parent(), first);
        // Written back as version 4, byte for byte the version 4 fixture (save time aside).
        std::string expected = SmallCache(4);
        // Version 2 has no post numbers to carry over, so they are written as 0, and so is the
        // highest number in the head.
        if (version == 2) {
            expected = Head(4, 3, 1, 0) + Record(4, 0, 0, 0, 0, "", "", 0, false, 1) +
                       Record(4, 0, 5, 1, 0,
                              "Gr\xc3\xbc\xc3\x9f"
                              "e",
                              "Ann", 39000.5, false, 1) +
                       Record(4, 0, 5, 2, 1, "", "Bob", 39001.0, true, 0);
        }
        EXPECT_EQ(HeaderCacheBytes(*root, 40000.25), expected);
    }
}

TEST_F(HeaderCacheTest, Windows1252TextsReadAsUtf8) {
    // The lone byte e9 is not valid UTF-8, so the text is taken as Windows-1252 and comes back as
    // c3 a9.
    Dir.Write("0000001a.headers", Head(4, 2, 0, 0) + Record(4, 0, 0, 0, 0, "", "", 0, false, 1) +
                                      Record(4, 1, 5, 1, 0, "caf\xe9", "", 0, false, 0));
    auto root = ReadHeaderCache(Dir.Folder(), 0x1a);
    ASSERT_EQ(root->ChildCount(), 1u);
    EXPECT_EQ(root->GetChild(0)->Subject, "caf\xc3\xa9");
}

TEST_F(HeaderCacheTest, WrongMagicOrOldVersionReadsEmpty) {
    std::string wrong = SmallCache(4);
    // Byte 0 belongs to the magic and byte 4 is the low byte of the version, so each copy has one
    // spoiled field.
    wrong[0] = 0;
    std::string old = SmallCache(4);
    old[4] = 1;
    for (const auto& bytes : {wrong, old, std::string("\xce\xfa\xab\x0c", 4)}) {
        Dir.Write("0000001a.headers", bytes);
        EXPECT_EQ(ReadHeaderCacheInfo(Dir.Folder(), 0x1a).Magic, 0);
        EXPECT_EQ(ReadHeaderCache(Dir.Folder(), 0x1a)->ChildCount(), 0u);
    }
}

TEST_F(HeaderCacheTest, ACacheCutAtEveryByteReadsEmpty) {
    const std::string whole = SmallCache(4);
    // The cache has 152 bytes: 28 of head and records of 37, 47 and 40. Even a cut between two
    // records must give an empty tree, not a partial one.
    for (size_t size = 0; size < whole.size(); ++size) {
        Dir.Write("0000001a.headers", whole.substr(0, size));
        auto root = ReadHeaderCache(Dir.Folder(), 0x1a);
        EXPECT_EQ(root->DescendantCount(), 0) << size;
    }
}

TEST_F(HeaderCacheTest, LengthsAndCountsPastTheEndReadEmpty) {
    const std::string whole = SmallCache(4);
    // Offsets of the subject length, the from length and the child count of the first message.
    const size_t first = HeaderCacheHeadSize + Record(4, 0, 0, 0, 0, "", "", 0, false, 1).size();
    // Four integers come before the subject length: 28 + 37 + 16 = 81. The from length follows at
    // 92, and the child count, behind the name, date and read flag, at 108.
    const size_t subject = first + 16;
    const size_t from = subject + 4 + 7;
    const size_t children = from + 4 + 3 + 8 + 1;
    for (size_t offset : {subject, from, children}) {
        for (int32_t value : {-1, 0x7fffffff, static_cast<int32_t>(whole.size())}) {
            std::string bytes = whole;
            std::string field;
            AppendInt32LE(field, value);
            bytes.replace(offset, 4, field);
            Dir.Write("0000001a.headers", bytes);
            EXPECT_EQ(ReadHeaderCache(Dir.Folder(), 0x1a)->DescendantCount(), 0)
                << offset << " " << value;
        }
    }
}

TEST_F(HeaderCacheTest, ADeepChainLoadsAndSaves) {
    auto root = std::make_unique<THeaderNode>();
    root->AddHeader(Header(1, 1, 0));
    THeaderNode* last = root->GetChild(0);
    // Each message answers the one before it, 100000 levels deep. Code that makes a nested call
    // per level to load, save or free such a tree could run out of stack.
    for (int32_t k = 2; k <= 100000; ++k) last = &last->AddChild(Header(1, k, k - 1));
    SaveHeaderCache(Dir.Folder(), 0x1a, *root);
    auto read = ReadHeaderCache(Dir.Folder(), 0x1a);
    EXPECT_EQ(read->MessageCount(), 100000);
    EXPECT_EQ(read->FindInConversation(1, 100000)->Parent()->MessageID, 99999);
    EXPECT_EQ(read->DeleteMessage(1, 2), 99998);
}

TEST_F(HeaderCacheTest, LoadDownloadsRemovesDeletionsAndSavesOffline) {
    // Deletions known locally: message 2 of conversation 5 of this group, one of another group.
    std::string kill;
    AppendInt32LE(kill, 2);
    AppendInt32LE(kill, 9);
    for (int32_t v : {8, 0x1a, 5, 2}) AppendInt32LE(kill, v);
    // This group also has a message 1 in conversation 5, so ignoring the group number would remove
    // the whole conversation.
    for (int32_t v : {9, 0x1b, 5, 1}) AppendInt32LE(kill, v);
    Dir.Write(KillFileName, kill);
    Dir.Write("0000001a.headers", SmallCache(4));
    int32_t deleted = -1;
    auto root = LoadHeaderCache(Dir.Folder(), Dir.Folder(), 0x1a, nullptr, deleted);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(root->MessageCount(), 1);
    const THeaderCacheHead head = ReadHeaderCacheInfo(Dir.Folder(), 0x1a);
    // The shortened tree was saved: the root and the first message remain, and the one read
    // message is gone.
    EXPECT_EQ(head.NodeCount, 2);
    EXPECT_EQ(head.ReadCount, 0);
    EXPECT_EQ(Dir.Read(KillFileName), kill) << "offline, the list is neither fetched nor written";
}

TEST_F(HeaderCacheTest, ADamagedCacheIsRewrittenWithTheDownload) {
    // 50 bytes hold the head and 22 of the root record's 37, so the load starts from an empty root
    // and saves what the callback adds.
    Dir.Write("0000001a.headers", SmallCache(4).substr(0, 50));
    int32_t deleted = 0;
    auto root = LoadHeaderCache(
        Dir.Folder(), Dir.Folder(), 0x1a,
        [](int32_t, THeaderNode& r) { r.AddHeader(Header(7, 1, 0, "new")); }, deleted);
    auto read = ReadHeaderCache(Dir.Folder(), 0x1a);
    ASSERT_EQ(read->ChildCount(), 1u);
    EXPECT_EQ(read->GetChild(0)->Subject, "new");
}

}  // namespace
}  // namespace orinthe
