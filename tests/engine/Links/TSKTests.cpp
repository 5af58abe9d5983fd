/*
 * Writes small tsk.idx and tsk.dat files into a temporary folder and reads them back through the
 * two lookup functions. LookupTSKIndex turns a verse into an entry number, and LookupTSKEntries
 * uses the files to turn the verse into a list of headings and references. The tests fix the
 * results for sound files, for absent files, and for files with one damaged field, where the items
 * read before the damage must survive.
 */
#include "engine/Links/TSK.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/XRefFixtures.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Scripture/BibleUtils.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using test::TTSKEntry;
using test::TTSKGroup;
using Keys = std::vector<std::pair<std::array<uint8_t, 3>, uint32_t>>;

class TSKTest : public ::testing::Test {
  protected:
    // No test writes tsk.mxp itself; the lookups find tsk.idx and tsk.dat in the folder of this
    // name.
    void SetUp() override { FBook.FileName = FDir.Folder() + "tsk.mxp"; }

    // Each key is the book, chapter and verse followed by the number of an entry, which counts
    // from 0 in the order of entries.
    void Write(const Keys& keys, const std::vector<TTSKEntry>& entries) {
        FDir.Write("tsk.idx", test::TSKIndexBytes(keys));
        FDir.Write("tsk.dat", test::TSKDataBytes(entries));
    }
    TXRefArray Lookup(TVerseRef verse) {
        TXRefArray items;
        LookupTSKEntries(FBook, items, verse);
        return items;
    }

    test::TTempDir FDir;
    TXRefBook FBook;
};

const TVerseRef kJohn316 = MakeVerseRef(43, 3, 16);

TEST_F(TSKTest, IndexLookupFindsTheVersesEntryNumber) {
    // Entry numbers use the full unsigned 32-bit range: 0xFFFFFFF0 has to come back as 4294967280,
    // not as -16, and -1 is left to mean that the verse has no record.
    Write({{{1, 1, 1}, 5}, {{1, 1, 3}, 9}, {{1, 2, 1}, 2}, {{43, 3, 16}, 0xFFFFFFF0u}}, {});
    struct Case {
        TVerseRef Verse;
        int64_t Entry;
    };
    // The misses are a gap between two records (1:2) and a verse after the last one (book 66). The
    // row with 0x7F000000 sets extra bits in the top byte of the verse, which the lookup must
    // ignore.
    for (const Case& c : std::vector<Case>{{MakeVerseRef(1, 1, 1), 5},
                                           {MakeVerseRef(1, 1, 2), -1},
                                           {MakeVerseRef(1, 1, 3), 9},
                                           {MakeVerseRef(1, 2, 1), 2},
                                           {kJohn316, 0xFFFFFFF0u},
                                           {kJohn316 | 0x7F000000u, 0xFFFFFFF0u},
                                           {MakeVerseRef(66, 1, 1), -1}})
        EXPECT_EQ(LookupTSKIndex(FBook, c.Verse), c.Entry) << VerseRefToText(c.Verse, 0, false);

    // A remainder of fewer than 8 bytes is not a record.
    FDir.Write("tsk.idx", test::TSKIndexBytes({{{1, 1, 1}, 5}}) + std::string("\x02\x01\x01", 3));
    EXPECT_EQ(LookupTSKIndex(FBook, MakeVerseRef(1, 1, 1)), 5);
    EXPECT_EQ(LookupTSKIndex(FBook, MakeVerseRef(2, 1, 1)), -1);
}

TEST_F(TSKTest, EntryGivesHeadingsAndReferencesInFileOrder) {
    std::vector<TTSKEntry> entries(6);
    entries[5].Groups = {
        {"In the beginning", {{43, 1, 1, 3}, {58, 11, 3, 3}}},
        {"Creation \x96 Light", {{2, 20, 11, 11}}},
    };
    // Entry 0 gets its own text so that reading the wrong entry shows up as "Wrong" instead of as
    // an empty list.
    entries[0].Groups = {{"Wrong", {{1, 1, 1, 1}}}};
    Write({{{1, 1, 1}, 5}}, entries);

    const TXRefArray items = Lookup(MakeVerseRef(1, 1, 1));
    const auto jn = static_cast<int32_t>(MakeVerseRef(43, 1, 1));
    const auto heb = static_cast<int32_t>(MakeVerseRef(58, 11, 3));
    const auto ex = static_cast<int32_t>(MakeVerseRef(2, 20, 11));
    // A heading carries 0 for both verse numbers. A reference carries its first verse in both, so
    // the end of a range, as in 1:1-3, appears only in the text.
    EXPECT_EQ(items, (TXRefArray{{0, 0, "In the beginning"},
                                 {jn, jn, "Jn 1:1-3"},
                                 {heb, heb, "Heb 11:3"},
                                 {0, 0, "Creation \x96 Light"},
                                 {ex, ex, "Ex 20:11"}}));
    // The headings keep the code page of the file; the list shows them as UTF-8.
    TXRefList list(items, "", false);
    // Byte 0x96 is the en dash of Windows-1252, hence U+2013 in the list.
    EXPECT_EQ(list.GetItem(3).Text, "Creation \u2013 Light");

    EXPECT_TRUE(Lookup(MakeVerseRef(1, 1, 2)).empty());
}

TEST_F(TSKTest, EmptyHeadingGivesNoItemAndCountBoundsTheItems) {
    TTSKEntry entry;
    // The first reference ends on the verse it starts with and is shown as 3:16; the second runs
    // on to verse 18 and is shown as 3:16-18.
    entry.Groups = {{"", {{43, 3, 16, 16}, {43, 3, 16, 18}}}};
    entry.Count = 2;
    Write({{{43, 3, 16}, 0}}, {entry});
    TXRefArray items = Lookup(kJohn316);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Text, "Jn 3:16");
    EXPECT_EQ(items[1].Text, "Jn 3:16-18");

    entry.Count = 1;  // fewer than the data holds
    Write({{{43, 3, 16}, 0}}, {entry});
    items = Lookup(kJohn316);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Text, "Jn 3:16");
}

TEST_F(TSKTest, MissingFilesLeaveTheItemsAlone) {
    const TXRefArray before = {{1, 2, "kept"}};
    TXRefArray items = before;
    LookupTSKEntries(FBook, items, kJohn316);
    EXPECT_EQ(items, before);
    EXPECT_EQ(LookupTSKIndex(FBook, kJohn316), -1);

    // Now the index does find entry 0, but there is no tsk.dat to read it from, and the list must
    // still stay untouched.
    FDir.Write("tsk.idx", test::TSKIndexBytes({{{43, 3, 16}, 0}}));
    LookupTSKEntries(FBook, items, kJohn316);
    EXPECT_EQ(items, before);
}

// Patches a little-endian value of Width bytes.
std::string Patched(std::string bytes, size_t at, uint32_t v, int width) {
    // The lowest byte goes first: 0xFFFF with width 2 writes FF FF, and 200 with width 1 writes
    // the single byte C8. The string is taken by value, so the caller's copy stays whole for the
    // next case; at + width must lie within it.
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
    return bytes;
}

TEST_F(TSKTest, DamagedEntryStopsItsReadingAndIsLogged) {
    InitAppLog();
    TTSKEntry entry;
    entry.Groups = {{"Head", {{43, 3, 16, 16}, {43, 3, 17, 17}}}};
    const std::string good = test::TSKDataBytes({entry});
    const size_t e0 = 4;           // the one entry
    const size_t text = 4 + 12;    // its data
    // The offsets add up as 16 for the data, 1 length byte, 4 bytes of "Head" and a 2-byte count,
    // which puts the first reference at 23. A reference takes 4 bytes, so refs + 4 is the book
    // byte of the second one.
    const size_t refs = text + 7;  // after length, "Head" and the count
    struct Case {
        const char* Name;
        uint32_t EntryNumber;
        std::string Dat;
        size_t Items;  // read before the damage
    };
    // Each case breaks one thing, and Items tells how far reading got. A count of 3 where only 2
    // references fit gives the heading alone, while a bad book in the second reference still
    // leaves the heading and the first reference, 2 items.
    const std::vector<Case> cases = {
        {"entry number past the table", 1, good, 0},
        {"huge entry number", 0xFFFFFFFFu, good, 0},
        {"table past the end", 0, Patched(good, 0, 0xFFFFFFF0u, 4), 0},
        {"no table", 0, "\x0C\x00", 0},
        {"data offset past the end", 0, Patched(good, e0, 0x7FFFFFFFu, 4), 0},
        {"data length past the end", 0, Patched(good, e0 + 4, 0xFFFF, 2), 0},
        {"heading past the entry", 0, Patched(good, text, 200, 1), 0},
        {"references past the entry", 0, Patched(good, text + 5, 3, 2), 1},
        {"reference to no book", 0, Patched(good, refs + 4, 0, 1), 2},
        {"reference past the Bible", 0, Patched(good, refs, 85, 1), 1},
    };
    for (const Case& c : cases) {
        // The log keeps growing from case to case, so its size is taken anew before each lookup.
        const size_t logLines = GetAppLog().size();
        FDir.Write("tsk.idx", test::TSKIndexBytes({{{43, 3, 16}, c.EntryNumber}}));
        FDir.Write("tsk.dat", c.Dat);
        TXRefArray items;
        EXPECT_NO_THROW(LookupTSKEntries(FBook, items, kJohn316)) << c.Name;
        EXPECT_EQ(items.size(), c.Items) << c.Name;
        EXPECT_GT(GetAppLog().size(), logLines) << c.Name;
    }
    FreeAppLog();
}

}  // namespace
}  // namespace orinthe
