/*
 * Tests the list of deleted messages, both as lines of text and as a file. The file holds a count,
 * the highest deletion number and entries of four integers, which KillBytes writes. With true as
 * its second argument TKillFile reads the file without a refresh, and the file changes only on
 * Save.
 */
#include "community/Discussion/Core/KillFiles.h"

#include <gtest/gtest.h>

#include "community/Discussion/Core/DiscussionFiles.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

std::string KillBytes(int32_t count, int32_t highest, const std::vector<TKillEntry>& entries) {
    std::string out;
    AppendInt32LE(out, count);
    AppendInt32LE(out, highest);
    for (const auto& e : entries)
        for (int32_t v : {e.DeletionID, e.GroupID, e.ConversationID, e.MessageID})
            AppendInt32LE(out, v);
    return out;
}

TEST(KillFiles, ParseLine) {
    struct TCase {
        const char* Line;
        bool Valid;
    };
    // Either separator works and one may follow the last field, but a missing or empty field, a
    // sign, a letter or a number beyond int32_t spoils the line.
    const TCase cases[] = {
        {"17|3|120|4", true},           {"17,3,120,4", true},
        {"17|3|120|4|", true},          {"17|-3|120|4", false},
        {"17||3|120|4", false},         {"17|3|120", false},
        {"17|3|120|", false},           {"", false},
        {"99999999999|3|120|4", false}, {"a|3|120|4", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        const auto entry = TKillFile::ParseLine(c.Line);
        ASSERT_EQ(entry.has_value(), c.Valid);
        if (c.Valid) {
            EXPECT_EQ(entry->DeletionID, 17);
            EXPECT_EQ(entry->GroupID, 3);
            EXPECT_EQ(entry->ConversationID, 120);
            EXPECT_EQ(entry->MessageID, 4);
        }
    }
}

TEST(KillFiles, NoRefreshReadsSortedAndNeverWrites) {
    test::TTempDir dir;
    // Entries are sorted by group and then conversation, not by deletion number, so 4 comes before
    // 3 here.
    const std::string bytes = KillBytes(3, 9, {{9, 5, 1, 1}, {3, 2, 7, 7}, {4, 2, 1, 9}});
    dir.Write(KillFileName, bytes);
    TKillFile file(dir.Folder(), true);
    ASSERT_EQ(file.EntryCount(), 3u);
    EXPECT_EQ(file.GetEntry(0).DeletionID, 4);
    EXPECT_EQ(file.GetEntry(1).DeletionID, 3);
    EXPECT_EQ(file.GetEntry(2).GroupID, 5);
    EXPECT_EQ(file.HighestID(), 9);
    EXPECT_EQ(dir.Read(KillFileName), bytes);
}

TEST(KillFiles, AHeadPastTheEndReadsWhatIsThere) {
    test::TTempDir dir;
    // Two whole entries and two stray bytes follow the head. A count of 3 or more yields the two
    // entries, a negative one none.
    for (int32_t count : {0x7fffffff, -5, 3}) {
        std::string bytes = KillBytes(count, 9, {{9, 5, 1, 1}, {3, 2, 7, 7}});
        bytes += "\x01\x02";
        dir.Write(KillFileName, bytes);
        TKillFile file(dir.Folder(), true);
        EXPECT_EQ(file.EntryCount(), count < 0 ? 0u : 2u) << count;
    }
    dir.Write(KillFileName, "\x01\x02\x03");
    EXPECT_EQ(TKillFile(dir.Folder(), true).EntryCount(), 0u);
}

TEST(KillFiles, SaveWritesTheHighestNumberAndSortedEntries) {
    test::TTempDir dir;
    // The stored highest number is 0 although an entry has 12, so Save has to take it from the
    // entries.
    dir.Write(KillFileName, KillBytes(2, 0, {{9, 5, 1, 1}, {12, 2, 7, 7}}));
    TKillFile file(dir.Folder(), true);
    file.Save();
    EXPECT_EQ(dir.Read(KillFileName), KillBytes(2, 12, {{12, 2, 7, 7}, {9, 5, 1, 1}}));
}

}  // namespace
}  // namespace orinthe
