// Damaged book files: whatever is wrong with them, reading gives EBookReadError, never a read
// outside the file (run these under AddressSanitizer too).
#include <gtest/gtest.h>

#include <random>

#include "engine/BookFixtures.h"

namespace orinthe {
namespace {

using test::FullBook;
using test::OpenFromBytes;
using test::ReadWholeBook;

// Overwrites four bytes in place, lowest first. The string must already reach at + 4, since the
// index is not checked.
void PutU32(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Goes from the highest byte down, shifting the earlier ones up. The cast to uint8_t keeps a char
// of 0x80 or more from spreading its sign into the upper bits.
uint32_t GetU32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

// Opening may not look at every field, so the whole book is read too. Either step may raise the
// error.
void OpenAndReadAll(const std::string& dat, const std::string& map) {
    const auto opened = OpenFromBytes(dat, map);
    ReadWholeBook(*opened.Text, *opened.Map);
}

// The parameter picks how the blocks are held: true for zlib, false for stored. The files are
// built anew for each test.
class DamagedBook : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { FFiles = BuildBookFiles(FullBook({4, 0, 0, 0}, true, GetParam())); }
    TBookFiles FFiles;
};

TEST_P(DamagedBook, TheIntactBookReadsWhole) {
    EXPECT_NO_THROW(OpenAndReadAll(FFiles.Dat, FFiles.Map));
}

// The loop starts with an empty file and stops one byte short of the whole, so even the loss of
// the last byte must be noticed.
TEST_P(DamagedBook, TextFileCutAtAnyLength) {
    for (size_t length = 0; length < FFiles.Dat.size(); ++length)
        EXPECT_THROW(OpenAndReadAll(FFiles.Dat.substr(0, length), FFiles.Map), EBookReadError)
            << "cut at " << length;
}

TEST_P(DamagedBook, MapFileCutAtAnyLength) {
    for (size_t length = 0; length < FFiles.Map.size(); ++length)
        EXPECT_THROW(OpenAndReadAll(FFiles.Dat, FFiles.Map.substr(0, length)), EBookReadError)
            << "cut at " << length;
}

// Damages one field at a time and expects the read error for each value, so a field that is read
// without a check shows up by its name in the failure message.
TEST_P(DamagedBook, OffsetsAndCountsPastTheEnd) {
    const auto& sec = FFiles.MapSections;
    const std::string& m = FFiles.Map;
    // Every field that holds an offset or a count, in either file.
    struct TField {
        // Chooses the file that At is an offset into.
        bool InMap;
        size_t At;
        const char* Name;
    };
    // Positions come from the section offsets the builder reports, so they follow the layout of
    // the built book. The Strong's key offset is reached through table B, whose own offset counts
    // from the start of section 8.
    std::vector<TField> fields = {
        {false, kBookFileSectionTable, "dat section 0"},
        {false, kBookFileSectionTable + 4, "dat section 1"},
        {false, kBookFileSectionTable + 8, "dat section 2"},
        {true, sec[0], "total positions"},
        {true, sec[1], "contents count"},
        {true, sec[1] + 4 + 10, "contents name offset"},
        {true, sec[2], "verse count"},
        {true, sec[3], "range count"},
        {true, sec[4], "position index count"},
        {true, sec[4] + 8, "position index offset"},
        {true, sec[6], "date count"},
        {true, sec[6] + 4 + 3, "date items offset"},
        {true, sec[7], "tour count"},
        {true, sec[7] + 8, "tour title"},
        {true, sec[7] + 12, "tour image"},
        {true, sec[7] + 16, "tour contents"},
        {true, sec[8], "Strong's count"},
        {true, sec[8] + 4, "Strong's table A"},
        {true, sec[8] + 8, "Strong's table B"},
        {true, sec[8] + GetU32(m, sec[8] + 8) + 4, "Strong's key offset"},
        {true, sec[9], "headword count"},
        {true, sec[9] + 4, "headword entries"},
        {true, sec[9] + 8, "headword text"},
        {true, sec[10], "sync group count"},
        {true, sec[10] + 4, "sync group name"},
        {true, sec[11], "bookmark count"},
        {true, sec[11] + 4, "bookmark entries"},
        {true, sec[11] + 8, "bookmark name"},
    };
    // The map file begins with its section table, four bytes for each section.
    for (uint32_t n = 0; n < sec.size(); ++n) fields.push_back({true, 4 * n, "map section"});
    // A block table entry takes eight bytes: the block's offset, then its size four bytes further
    // on.
    const size_t blockTable = FFiles.DatSections[2];
    for (size_t i = 0; i + 1 < FFiles.BlockOffsets.size(); ++i) {
        fields.push_back({false, blockTable + 8 * i, "block offset"});
        fields.push_back({false, blockTable + 8 * i + 4, "block size"});
    }
    // These two fields lie inside block 0 itself. Under zlib its bytes are compressed, so the
    // fields cannot be found at these places in the file.
    if (!GetParam()) {
        fields.push_back({false, FFiles.BlockOffsets[0], "head end"});
        fields.push_back({false, FFiles.BlockOffsets[0] + 4, "body start"});
    }

    for (const TField& f : fields) {
        const size_t size = f.InMap ? m.size() : FFiles.Dat.size();
        // From just past the end to values that go wrong in 32-bit arithmetic: 0x7FFFFFFF is the
        // largest signed number, 0xFFFFFFF0 wraps to 0 when 16 is added, and 0xFFFFFFFF is -1 when
        // read as signed.
        for (uint64_t value : {uint64_t{size} + 1, uint64_t{size} + 4096, uint64_t{0x7FFFFFFF},
                               uint64_t{0xFFFFFFF0}, uint64_t{0xFFFFFFFF}}) {
            // Fresh copies keep the damage to one field.
            std::string dat = FFiles.Dat;
            std::string map = m;
            PutU32(f.InMap ? map : dat, f.At, static_cast<uint32_t>(value));
            EXPECT_THROW(OpenAndReadAll(dat, map), EBookReadError)
                << f.Name << " at " << f.At << " = " << value;
        }
    }
}

// A changed byte may leave the book readable, so no error is demanded here. What fails the test is
// another kind of exception or a crash.
TEST_P(DamagedBook, RandomlyCorruptedBytes) {
    // The fixed seed gives the same sequence of numbers on each run, so a failing round can be
    // repeated.
    std::mt19937 random(20240501);
    for (int round = 0; round < 3000; ++round) {
        std::string dat = FFiles.Dat;
        std::string map = FFiles.Map;
        // Odd rounds damage the map file, even rounds the text file.
        std::string& target = round % 2 ? map : dat;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < flips; ++k)
            target[random() % target.size()] = static_cast<char>(random() & 0xFF);
        try {
            OpenAndReadAll(dat, map);
        } catch (const EBookReadError&) {
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, DamagedBook, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "zlib" : "stored"; });

// A zlib book in which the tests damage block 1 or its table entry, then look at the message its
// reading gives.
class DamagedStream : public ::testing::Test {
  protected:
    void SetUp() override {
        FFiles = BuildBookFiles(FullBook({4, 0, 0, 0}, false, true));
        // Entry 1 starts 8 bytes into the table and its size is 4 further on, at 12.
        FSizeField = FFiles.DatSections[2] + 8 * 1 + 4;  // text block 1
    }
    // Returns the error text from reading block 1, or an empty string if it was read, which then
    // fails the caller's search. Opening stays outside the try, so an error there is not taken for
    // one from the stream.
    std::string Problem(const std::string& dat) {
        const auto opened = OpenFromBytes(dat, FFiles.Map);
        TBlockCache cache;
        try {
            opened.Text->GetBlock(1, cache);
        } catch (const EBookReadError& e) {
            EXPECT_EQ(cache.CachedBlock(), -1);
            return e.what();
        }
        return "";
    }
    TBookFiles FFiles;
    size_t FSizeField = 0;
};

TEST_F(DamagedStream, AStreamLongerThanItsBlockIsRefused) {
    std::string dat = FFiles.Dat;
    // The block now claims one byte less than its stream inflates to.
    PutU32(dat, FSizeField, GetU32(dat, FSizeField) - 1);
    EXPECT_NE(Problem(dat).find("ZLib error: target buffer may be too small"), std::string::npos);
}

TEST_F(DamagedStream, AStreamShorterThanItsBlockIsRefused) {
    std::string dat = FFiles.Dat;
    // Here the stream ends one byte before the claimed size is reached.
    PutU32(dat, FSizeField, GetU32(dat, FSizeField) + 1);
    EXPECT_NE(Problem(dat).find("ZLib error"), std::string::npos);
}

TEST_F(DamagedStream, ACutOrGarbledStreamIsRefused) {
    // Block 1's stream ends one byte early: block 2 now begins a byte sooner.
    std::string cut = FFiles.Dat;
    const size_t entry2 = FFiles.DatSections[2] + 8 * 2;
    PutU32(cut, entry2, GetU32(cut, entry2) - 1);
    EXPECT_NE(Problem(cut).find("ZLib error"), std::string::npos);

    std::string garbled = FFiles.Dat;
    // The first two bytes are the zlib header. They are left whole so that the fault lies in the
    // data after it.
    for (size_t i = FFiles.BlockOffsets[1] + 2; i < FFiles.BlockOffsets[2]; ++i) garbled[i] ^= 0x5A;
    EXPECT_NE(Problem(garbled).find("ZLib error"), std::string::npos);
}

TEST_F(DamagedStream, AHugeSizeFieldTakesNoMemory) {
    std::string dat = FFiles.Dat;
    PutU32(dat, FSizeField, 0xFFFFFFF0);
    // This message shows that the size was refused for being out of proportion to the stream, not
    // after an attempt to inflate it.
    EXPECT_NE(Problem(dat).find("more than its stream can hold"), std::string::npos);
}

TEST_F(DamagedStream, AFailedInflateLeavesNothingCached) {
    std::string dat = FFiles.Dat;
    PutU32(dat, FSizeField, GetU32(dat, FSizeField) + 1);
    const auto opened = OpenFromBytes(dat, FFiles.Map);
    TBlockCache cache;
    // Block 2 fills the cache first, so the failure has a good block to replace. Afterwards the
    // cache may claim neither block 2 nor block 1.
    opened.Text->GetBlock(2, cache);
    EXPECT_THROW(opened.Text->GetBlock(1, cache), EBookReadError);
    // The second try must fail as well. If the cache had been marked as holding block 1, this call
    // would hand out the unfinished bytes.
    EXPECT_THROW(opened.Text->GetBlock(1, cache), EBookReadError);
    EXPECT_EQ(cache.CachedBlock(), -1);
}

}  // namespace
}  // namespace orinthe
