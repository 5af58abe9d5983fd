/*
 * Tests the store of message texts, which uses two files per group. The data file holds each text
 * behind its length, and the index holds triples of conversation, message and offset into the
 * data. AddMessage appends a text, FindOffset looks up its place and ReadMessage reads from there,
 * so the tests damage either file and check what the lookup makes of it.
 */
#include "community/Discussion/Core/MessageStores.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "community/Discussion/Core/DiscussionFiles.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

TEST(MessageStores, StoresOnceKeepsTheIndexSortedAndFindsEmptyTexts) {
    test::TTempDir dir;
    TMessageStore store(dir.Folder(), 0x2b);
    store.AddMessage(7, 1, "seven");
    store.AddMessage(2, 3, "");
    store.AddMessage(2, 1, "caf\xc3\xa9");
    const auto size = std::filesystem::file_size(dir.Path() / "0000002b.data");
    // Storing the same message again must neither add to the data nor replace the first text.
    store.AddMessage(7, 1, "again");
    EXPECT_EQ(std::filesystem::file_size(dir.Path() / "0000002b.data"), size);

    TMessageStore reopened(dir.Folder(), 0x2b);
    ASSERT_EQ(reopened.Index().size(), 3u);
    EXPECT_EQ(reopened.Index()[0].MessageID, 1);
    EXPECT_EQ(reopened.Index()[1].MessageID, 3);
    EXPECT_EQ(reopened.Index()[2].ConversationID, 7);
    EXPECT_EQ(*reopened.ReadMessage(reopened.FindOffset(7, 1)), "seven");
    EXPECT_EQ(*reopened.ReadMessage(reopened.FindOffset(2, 3)), "");
    EXPECT_EQ(*reopened.ReadMessage(reopened.FindOffset(2, 1)), "caf\xc3\xa9");
    EXPECT_EQ(reopened.FindOffset(2, 2), -1);
}

TEST(MessageStores, APartialIndexRecordIsIgnored) {
    test::TTempDir dir;
    std::string index;
    // Both records point at offset 0 and so share one text; the extra byte starts a third record
    // that never ends.
    for (int32_t v : {1, 1, 0, 1, 2, 0}) AppendInt32LE(index, v);
    index += '\x05';
    dir.Write("00000001.index", index);
    std::string data;
    AppendText(data, "x");
    dir.Write("00000001.data", data);
    TMessageStore store(dir.Folder(), 1);
    EXPECT_EQ(store.Index().size(), 2u);
    EXPECT_EQ(*store.ReadMessage(store.FindOffset(1, 2)), "x");
}

TEST(MessageStores, DamagedRecordsReadAsNotStoredAndAreStoredAnew) {
    test::TTempDir dir;
    std::string data;
    AppendInt32LE(data, 1000);  // a length past the end
    data += "short";
    dir.Write("00000001.data", data);
    std::string index;
    // Message 1 points at a length that runs past the end, message 2 beyond the file and message 3
    // before its start.
    for (int32_t v : {1, 1, 0, 1, 2, 4000, 1, 3, -8}) AppendInt32LE(index, v);
    dir.Write("00000001.index", index);
    TMessageStore store(dir.Folder(), 1);
    for (int32_t message : {1, 2, 3}) {
        EXPECT_EQ(store.FindOffset(1, message), -1) << message;
        store.AddMessage(1, message, "text " + std::to_string(message));
        EXPECT_EQ(*store.ReadMessage(store.FindOffset(1, message)),
                  "text " + std::to_string(message));
    }
    EXPECT_EQ(dir.Read("00000001.data").substr(0, data.size()), data) << "only appended to";
    EXPECT_FALSE(store.ReadMessage(-1).has_value());
    EXPECT_FALSE(store.ReadMessage(0x7ffffff0).has_value());
}

TEST(MessageStores, MissingFilesReadAsEmpty) {
    test::TTempDir dir;
    TMessageStore store(dir.Folder(), 3);
    EXPECT_TRUE(store.Index().empty());
    // Offset 0 of a missing file reads as an empty text, whereas offset -1 gives no value at all.
    EXPECT_EQ(*store.ReadMessage(0), "");
}

}  // namespace
}  // namespace orinthe
