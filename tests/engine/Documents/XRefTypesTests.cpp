// Tests of the ".xrf" writer: the byte layout, the removal of a file with nothing to hold, and
// the record codecs the reader shares.
#include "engine/Documents/XRefTypes.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "engine/Documents/CompilerClasses.h"
#include "foundation/Scripture/BibleUtils.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

// Spells out a little-endian value by hand, so the expected bytes don't depend on the writer's own
// encoding code.
std::string U32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

TTOCCollection NewCollection(int32_t pub = -1, int32_t book = 4) {
    return TTOCCollection(MakeBookFileHeader({pub, book}, 7));
}

TVerseRef Ref(int b, int c, int v) {
    return MakeVerseRef(b, c, v);
}

TEST(XRefFileTest, WritesTheLayoutByteForByte) {
    TTOCCollection toc = NewCollection();
    toc.SetCurrentPosition(0);
    toc.AddReference({Ref(43, 3, 16), 0}, 0);
    toc.SetCurrentPosition(1);
    toc.AddReference({Ref(43, 3, 16), Ref(43, 3, 18)}, 1);

    std::string expected = U32(12) + U32(32) + U32(32 + 672 + 22);
    expected += U32(20) + std::string("\0\0\0\0", 4) + U32(2) + U32(0xFFFFFFFF) + U32(4);
    // Books up to John point to 672, the end of the 84 by 8 byte table. Later books point to 694,
    // past John's two 11-byte records, even though their counts are zero.
    for (int book = 1; book <= 84; ++book) {
        expected += U32(book <= 43 ? 672 : 694) + U32(book == 43 ? 2 : 0);
    }
    // A verse record holds last verse, first verse and chapter, then the byte offset and count of
    // its entries. The second record starts at 8 because an entry takes 8 bytes.
    expected += std::string("\x10\x10\x03", 3) + U32(0) + U32(1);
    expected += std::string("\x12\x10\x03", 3) + U32(8) + U32(1);
    // Each entry pairs a place offset with a stop. Two entries fill 16 bytes; the first place
    // takes 4 bytes and the zero of its empty path, so the second is at 21.
    expected += U32(16) + U32(0) + U32(21) + U32(1);
    expected += U32(0) + std::string(1, '\0') + U32(1) + std::string(1, '\0');
    EXPECT_EQ(BuildXRefFile(toc), expected);
    EXPECT_EQ(toc.GetVerseSectionSize(), 672u + 22u);
    EXPECT_EQ(toc.XRefEntryCount(), 2);
}

// The file is written first so that there is something to remove when the empty collection is
// written over it.
TEST(XRefFileTest, AnEmptyCollectionRemovesTheFile) {
    test::TTempDir dir;
    const std::string name = dir.Folder() + "a.htm.xrf";
    TTOCCollection toc = NewCollection();
    toc.AddReference({Ref(1, 1, 1), 0}, 0);
    WriteXRefFile(name, toc);
    ASSERT_TRUE(std::filesystem::exists(name));
    EXPECT_EQ(dir.Read("a.htm.xrf"), BuildXRefFile(toc));
    WriteXRefFile(name, NewCollection());
    EXPECT_FALSE(std::filesystem::exists(name));
}

TEST(XRefFileTest, RecordCodecsRoundTrip) {
    const TXRefVerseRecord record{255, 16, 3, 0x01020304, 7};
    std::array<uint8_t, kXRefVerseRecordSize> bytes{};
    EncodeXRefVerseRecord(record, bytes);
    EXPECT_EQ(bytes[XRefVerse::EndVerse], 255);
    EXPECT_EQ(bytes[XRefVerse::FirstEntry], 4);
    const TXRefVerseRecord back = DecodeXRefVerseRecord(bytes);
    EXPECT_EQ(back.FirstEntry, record.FirstEntry);
    EXPECT_EQ(back.EntryCount, record.EntryCount);
    // The range is 16 to 255 in chapter 3: verse 200 lies inside, 15 just before it, and 16 of
    // chapter 4 fails on the chapter.
    EXPECT_TRUE(back.Covers(3, 200));
    EXPECT_FALSE(back.Covers(3, 15));
    EXPECT_FALSE(back.Covers(4, 16));
}

}  // namespace
}  // namespace orinthe
