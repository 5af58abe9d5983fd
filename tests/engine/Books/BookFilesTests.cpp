/*
 * Tests the text file reader on small books built in memory, several of them with numbers
 * overwritten in the built bytes. The builder also returns the offsets of the sections and blocks,
 * which tell the tests where to write. A damaged book may still open and raise its error later,
 * when the damaged part is read, so the tests name the call that needs that part.
 */
#include "engine/Books/BookFiles.h"

#include <gtest/gtest.h>

#include "engine/BookFixtures.h"
#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {
namespace {

using test::MemoryView;
using test::PlainBook;

// Writes the low byte first, so 2 becomes the bytes 02 00 00 00. The string must already hold four
// bytes from at on, as nothing is appended.
void PutU32(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The bytes are copied into the view, so the reader may outlive the string it was made from, such
// as the temporary Dat of a built book.
TTextFile TextOf(const std::string& dat) {
    return TTextFile(MemoryView(dat, "book.dat"));
}

std::string Text(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(TextFile, TheExtraTableEntryEndsTheLastBlock) {
    const TBookFiles files = BuildBookFiles(PlainBook(3));
    const TTextFile text = TextOf(files.Dat);
    ASSERT_EQ(text.BlockCount(), 4);
    // Four blocks have five offsets. The fifth equals the file size, so the last block's length
    // comes from the same subtraction as the others.
    EXPECT_EQ(text.StoredLength(3), files.BlockOffsets[4] - files.BlockOffsets[3]);
    EXPECT_EQ(files.BlockOffsets[4], files.Dat.size());
    TBlockCache cache;
    EXPECT_EQ(Text(text.GetBlock(3, cache)), "<a name=\"fssm\" id=\"fs2\"></a><p>Section 3</p>");
}

TEST(TextFile, OneHeadBlockServesEveryBlock) {
    const TTextFile text = TextOf(BuildBookFiles(PlainBook(4)).Dat);
    ASSERT_EQ(text.HeadBlockListCount(), 1);
    for (int32_t i = 0; i < text.BlockCount(); ++i) EXPECT_EQ(text.HeadBlockOf(i), 0);
    EXPECT_TRUE(text.IsHeadBlock(0));
    EXPECT_FALSE(text.IsHeadBlock(1));
}

// Blocks 0 and 1 lie below the first listed head block, 2, and still get 2. Block 4 gets the
// nearest entry below it, again 2, while 5 and 9 get 5.
TEST(TextFile, HeadBlockBelowTheFirstEntryIsTheFirstEntry) {
    TBookDesc book = PlainBook(4);
    book.HeadBlocks.push_back(book.HeadBlocks[0]);  // head blocks 0 and 5
    TBookFiles files = BuildBookFiles(book);
    PutU32(files.Dat, files.DatSections[1], 2);  // the list now reads 2, 5
    const TTextFile text = TextOf(files.Dat);
    EXPECT_EQ(text.HeadBlockOf(0), 2);
    EXPECT_EQ(text.HeadBlockOf(1), 2);
    EXPECT_EQ(text.HeadBlockOf(4), 2);
    EXPECT_EQ(text.HeadBlockOf(5), 5);
    EXPECT_EQ(text.HeadBlockOf(9), 5);
}

TEST(TextFile, AnEmptyHeadBlockListServesWithBlockZero) {
    TBookFiles files = BuildBookFiles(PlainBook(2));
    // Section 1, the head block list, now starts where section 2 starts, which leaves it no
    // entries.
    PutU32(files.Dat, kBookFileSectionTable + 4, static_cast<uint32_t>(files.DatSections[2]));
    const TTextFile text = TextOf(files.Dat);
    EXPECT_EQ(text.HeadBlockListCount(), 0);
    EXPECT_EQ(text.HeadBlockOf(2), 0);
}

TEST(TextFile, AHeadBlockOutsideTheBookIsDamage) {
    TBookFiles files = BuildBookFiles(PlainBook(2));
    // The book has blocks 0 to 2, so a head block numbered 7 can't exist.
    PutU32(files.Dat, files.DatSections[1], 7);
    EXPECT_THROW(TextOf(files.Dat).HeadBlockOf(1), EBookReadError);
}

// Block 5 is asked for twice but inflated once, and block 6 brings the count to 2. Reset forgets
// the held block but not the count, so reading block 6 again makes it 3.
TEST(TextFile, CompressedBlocksAreInflatedOncePerVisit) {
    const TTextFile text = TextOf(BuildBookFiles(PlainBook(7, true)).Dat);
    TBlockCache cache;
    EXPECT_EQ(Text(text.GetBlock(5, cache)), "<a name=\"fssm\" id=\"fs4\"></a><p>Section 5</p>");
    text.GetBlock(5, cache);
    EXPECT_EQ(Text(text.GetBlock(6, cache)), "<a name=\"fssm\" id=\"fs5\"></a><p>Section 6</p>");
    EXPECT_EQ(cache.InflateCount(), 2);
    EXPECT_EQ(cache.CachedBlock(), 6);
    cache.Reset();
    text.GetBlock(6, cache);
    EXPECT_EQ(cache.InflateCount(), 3);
}

TEST(TextFile, BlockNumbersAreCheckedBeforeAnythingIsRead) {
    for (bool compressed : {false, true}) {
        const TTextFile text = TextOf(BuildBookFiles(PlainBook(2, compressed)).Dat);
        TBlockCache cache;
        // With the head block the valid numbers are 0 to 2, so 3 is the first one past the end.
        for (int32_t i : {-1, 3, 1000000}) {
            EXPECT_THROW(text.GetBlock(i, cache), EInternalException) << i;
            EXPECT_THROW(text.BlockSize(i), EInternalException) << i;
        }
        EXPECT_NO_THROW(text.GetBlock(2, cache));
    }
}

TEST(TextFile, FormatLevelFiveOpensAndSixNeedsANewerProgram) {
    TBookDesc book = PlainBook(1);
    book.Level = 5;
    EXPECT_NO_THROW(TextOf(BuildBookFiles(book).Dat));
    book.Level = 6;
    try {
        TextOf(BuildBookFiles(book).Dat);
        FAIL() << "no error";
    } catch (const EBookReadError& e) {
        EXPECT_EQ(e.Code(), EBookReadError::NeedsNewerProgram);
        EXPECT_STREQ(e.what(),
                     "To open this book, you must first perform a Updrell (see Help | Check for "
                     "updates)");
    }
}

// 130 leads to section 2 and 128 wraps round to section 0.
TEST(TextFile, SectionNumbersAreTakenModulo128) {
    const TBookFiles files = BuildBookFiles(PlainBook(1));
    const TByteView view = MemoryView(files.Dat, "book.dat");
    EXPECT_EQ(BookFileSectionOffset(view, 130), files.DatSections[2]);
    EXPECT_EQ(BookFileSectionOffset(view, 128), files.DatSections[0]);
}

// The header keeps 3 and 0 while the book record gives 7 and 99, so the two pairs must be read
// from their own places.
TEST(TextFile, TheBookRecordMayNameOtherNumbersThanTheHeader) {
    TBookDesc book = PlainBook(1);
    book.Pub = 3;
    book.Book = 0;
    book.RecordPub = 7;
    book.RecordBook = 99;
    book.BookType = TBookType::btDateIndexed;
    const TTextFile text = TextOf(BuildBookFiles(book).Dat);
    EXPECT_EQ(text.Header().Pub, 3);
    EXPECT_EQ(text.Header().Book, 0);
    EXPECT_EQ(text.FilePubNum(), 7);
    EXPECT_EQ(text.FileBookNum(), 99);
    EXPECT_EQ(text.BookType(), 3);
    EXPECT_FALSE(text.Compressed());
}

TEST(TextFile, HeadBlockPartsMustLieInsideTheBlock) {
    const TBookFiles files = BuildBookFiles(PlainBook(1));
    for (uint32_t headEnd : {0u, 7u, 100000u}) {
        // Each value goes into a fresh copy, so one damaged number doesn't carry over to the next
        // round. The number is written over the first four bytes of the head block.
        std::string dat = files.Dat;
        PutU32(dat, files.BlockOffsets[0], headEnd);
        const TTextFile text = TextOf(dat);
        TBlockCache cache;
        std::string out;
        EXPECT_THROW(text.HeadPartCopy(0, cache, out), EBookReadError) << headEnd;
    }
}

}  // namespace
}  // namespace orinthe
