// The index writer's byte coding, word order and file layout, and the occurrence list.
#include "engine/Index/IDXTypes.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "engine/IndexFixtures.h"
#include "foundation/Containers/GlobalTypes.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using test::MakeIndexHeader;
using Bytes = std::vector<uint8_t>;

struct TOcc {
    int32_t Position;
    int32_t Word;
    bool Marked = false;
};

// The collector keeps state between calls, so the occurrences must be listed by rising position,
// and by rising word within a position.
Bytes StreamOf(const std::vector<TOcc>& occurrences) {
    TWordOccCollector collector;
    for (const TOcc& o : occurrences) collector.Add(o.Position, o.Word, o.Marked);
    return collector.Bytes();
}

struct TCodingCase {
    const char* Name;
    std::vector<TOcc> Occurrences;
    Bytes Expected;
};

// An occurrence is the step from the last position, then the word number. A position step up to
// 252 takes one byte; 253 introduces two bytes and 254 three, low byte first. Where a word is
// expected, 254 opens a group of words at one position, each later word stored as a difference,
// and another 254 closes it. A word of 253 or more is 253, quotient, remainder: 300 is 1 * 253 +
// 47. The byte 255 marks the word after it.
TEST(IDXTypesCoding, StreamBytes) {
    const TCodingCase cases[] = {
        {"once at 0, word 0", {{0, 0}}, {0x00, 0x00}},
        {"words 5 and 9 of position 300", {{300, 5}, {300, 9}}, {253, 0x2C, 0x01, 254, 5, 4}},
        {"then word 2 of position 301",
         {{300, 5}, {300, 9}, {301, 2}},
         {253, 0x2C, 0x01, 254, 5, 4, 254, 1, 2}},
        {"word 300 alone", {{0, 300}}, {0, 253, 1, 47}},
        {"word 300 then 301", {{0, 300}, {0, 301}}, {0, 254, 253, 1, 47, 1}},
        {"marked", {{0, 0, true}}, {0, 255, 0}},
        {"marked repeat", {{0, 0, true}, {0, 3, true}}, {0, 255, 254, 0, 255, 3}},
        {"delta 70,000", {{70000, 1}}, {254, 0x70, 0x11, 0x01, 1}},
        {"delta 252 and 253", {{252, 0}, {505, 0}}, {252, 0, 253, 253, 0, 0}},
        {"largest word number", {{0, 64767}}, {0, 253, 255, 252}},
        {"repeat with an escaped difference", {{3, 1}, {3, 400}}, {3, 254, 1, 253, 1, 146}},
        {"group stays open across the same position only",
         {{1, 1}, {1, 2}, {1, 2}, {9, 0}},
         {1, 254, 1, 1, 0, 254, 8, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(StreamOf(c.Occurrences), c.Expected) << c.Name;
}

// Going back in position breaks the caller's contract, so it raises an internal error and not the
// EIndexWriteError used for values that can't be coded.
TEST(IDXTypesCoding, PositionGoingBackIsAnAssertion) {
    TWordOccCollector collector;
    collector.Add(5, 0, false);
    EXPECT_THROW(collector.Add(4, 0, false), EInternalException);
}

// Values the stream cannot code are refused, and the stream stays as it was, so the word goes
// on coding correctly afterwards.
TEST(IDXTypesCoding, UncodableOccurrencesAreRefusedWithoutDamage) {
    struct TRefusal {
        const char* Name;
        TOcc Occurrence;
    };
    // The limits follow from the coding: 64,767 is 255 * 253 + 252, the most that two bytes after
    // the escape can hold, and a position step has at most three bytes. Word 4 after word 7 in
    // position 3 would need a negative difference.
    const TRefusal refusals[] = {
        {"word number above 64,767", {10, 64768}},
        {"negative word number", {10, -1}},
        {"word number going back in one position", {3, 4}},
        {"position step of 2^24", {3 + (1 << 24), 0}},
    };
    for (const auto& r : refusals) {
        TWordOccCollector collector;
        collector.Add(3, 7, false);
        const Bytes before = collector.Bytes();
        EXPECT_THROW(collector.Add(r.Occurrence.Position, r.Occurrence.Word, false),
                     EIndexWriteError)
            << r.Name;
        EXPECT_EQ(collector.Bytes(), before) << r.Name;
        // Position 3 already holds word 7, so the second word turns it into a group: 3, 254, 7,
        // then the difference 2. Position 4 closes the group with 254, followed by step 1 and word
        // 0. Any trace of the refused value, such as a moved last position, would change these
        // bytes.
        collector.Add(3, 9, false);
        collector.Add(4, 0, false);
        EXPECT_EQ(collector.Bytes(), (Bytes{3, 254, 7, 2, 254, 1, 0})) << r.Name;
    }
    // The largest step that fits in three bytes is still accepted, one below the refused 2^24.
    TWordOccCollector longest;
    EXPECT_NO_THROW(longest.Add((1 << 24) - 1, 0, false));
    EXPECT_EQ(longest.Bytes(), (Bytes{254, 0xFF, 0xFF, 0xFF, 0}));
}

// The number 70,000 can't be coded, and the word must not stay behind as an entry with an empty
// stream, so both totals remain zero.
TEST(IDXTypesCollection, RefusedFirstOccurrenceAddsNoWord) {
    const auto header = MakeIndexHeader(1, 2, 4);
    TTextIndexCollection collection(header);
    collection.SetPosition(0);
    EXPECT_THROW(collection.AddWord("long", 70000), EIndexWriteError);
    EXPECT_EQ(collection.WordCount(), 0);
    EXPECT_EQ(collection.TotalWordBytes(), 0u);
}

TEST(IDXTypesCollection, FileBytesOfTwoWords) {
    const auto header = MakeIndexHeader(0x01020304, 9, 7);
    TTextIndexCollection collection(header);
    EXPECT_EQ(collection.BookID(), (TBookID{0x01020304, 9}));
    collection.SetPosition(0);
    collection.AddWord("B", 0);  // ASCII letters are lower-cased
    collection.SetPosition(1);
    collection.AddWord("a", 2);
    collection.AddWord("a", 5);
    const std::string file = BuildIndexFile(collection, header);

    // The section table gives 26 as the place in the file, 22 bytes of header plus its own 4.
    // Offsets inside the section count from the section's start: 16 bytes of fields, two entries
    // of 8 and the closing offset make 36, where the texts begin. The closing offset 38 gives the
    // last text its end, as the next entry does for the others.
    std::string expected(reinterpret_cast<const char*>(header.data()), header.size());
    const Bytes rest = {
        26,  0,   0, 0,                                        // section table
        12,  0,   0, 0, 36, 0, 0, 0, 38, 0, 0, 0, 2, 0, 0, 0,  // gap, texts, streams, n
        36,  0,   0, 0, 38, 0, 0, 0,                           // a
        37,  0,   0, 0, 42, 0, 0, 0,                           // b
        38,  0,   0, 0,                                        // end of the texts
        'a', 'b',                                              // texts
        1,   254, 2, 3,                                        // a: position 1, words 2 and 5
        0,   0,                                                // b: position 0, word 0
    };
    expected.append(rest.begin(), rest.end());
    EXPECT_EQ(file, expected);
}

TEST(IDXTypesCollection, EmptyCollectionWritesAValidFile) {
    const auto header = MakeIndexHeader(1, 2, 8);
    TTextIndexCollection collection(header);
    const std::string file = BuildIndexFile(collection, header);
    // With no entries the closing offset follows the four fields directly, so texts and streams
    // both begin and end at 20.
    const Bytes rest = {26, 0, 0, 0, 12, 0, 0, 0, 20, 0, 0, 0,
                        20, 0, 0, 0, 0,  0, 0, 0, 20, 0, 0, 0};
    EXPECT_EQ(file.substr(22), std::string(rest.begin(), rest.end()));

    test::TIndexFiles files;
    const auto reader = files.Open(file);
    EXPECT_EQ(reader->EntryCount(), 0);
    // A word that is not in the index gives one null stream and not an empty list, so callers must
    // test each pointer before draining it.
    const auto streams = reader->Lookup("any", kDefaultSearchFlags, 0);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0], nullptr);
}

// Eight bytes are fewer than the 22 of a full header, and the constructor refuses them before any
// word can be added.
TEST(IDXTypesCollection, ShortHeaderIsAnAssertion) {
    const uint8_t header[8] = {};
    EXPECT_THROW(TTextIndexCollection collection(header), EInternalException);
}

TEST(IDXTypesOrder, SearchFormKeepsLettersAndDigits) {
    // Punctuation disappears, so "don't" and "dont" share one search form. Case is kept, as
    // "Lords" below shows; words are lower-cased when they are added to a collection.
    EXPECT_EQ(IndexSearchForm("don't"), U"dont");
    EXPECT_EQ(IndexSearchForm("well-known1,000"), U"wellknown1000");
    EXPECT_EQ(IndexSearchForm("\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82"),
              U"\u03BB\u03CC\u03B3\u03BF\u03C3");         // final sigma
    EXPECT_EQ(IndexSearchForm("cafe\xCC\x81"), U"cafe");  // the combining accent is dropped
    EXPECT_EQ(IndexSearchForm("\xD9\xA3"), U"\u0663");    // an Arabic-Indic digit stays
    // Not UTF-8: read as Windows-1252 (0xE9 is e acute, a letter; 0x92 a quote mark).
    EXPECT_EQ(IndexSearchForm("caf\xE9\x92s"), U"caf\u00E9s");
    // ASCII before UTF-8 of a letter: the rest is read as UTF-8.
    EXPECT_EQ(IndexSearchForm("Lord's \xCE\xBB"), U"Lords\u03BB");
}

// Words sort by the code points of their search form, and equal forms by their bytes. Digits
// compare as text, so "10" comes before "9". U+FB00 must come before U+10428; comparing UTF-16
// units would reverse them, because the surrogate 0xD801 is smaller than 0xFB00.
TEST(IDXTypesOrder, WordsInIndexOrder) {
    const auto header = MakeIndexHeader(1, 2, 4);
    TTextIndexCollection collection(header);
    const std::vector<std::string> words = {
        "zeta",
        "dont",
        "don't",
        "\xF0\x90\x90\xA8",  // U+10428, a letter beyond the basic plane
        "\xEF\xAC\x80",      // U+FB00, a letter of the basic plane above the surrogates
        "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82",
        "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x83",
        "10",
        "9",
        "apple",
    };
    int32_t n = 0;
    for (const auto& w : words) collection.AddWord(w, n++);
    const std::vector<std::string> expected = {
        "10",
        "9",
        "apple",
        "don't",  // the apostrophe byte sorts before the letter t
        "dont",
        "zeta",
        "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82",  // same search form, final sigma's bytes first
        "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x83",
        "\xEF\xAC\x80",
        "\xF0\x90\x90\xA8",
    };
    EXPECT_EQ(collection.SortedWords(), expected);
}

// Here the bytes themselves decide, compared as unsigned: 0xE9 comes after "z", while a signed
// comparison would put it first. "Apple" is still lower-cased before it is sorted.
TEST(IDXTypesOrder, ByteOrderForOldFiles) {
    const auto header = MakeIndexHeader(1, 2, 4, {3, 4, 0, 0});
    TTextIndexCollection collection(header, TIndexWordOrder::iwoBytes);
    for (const char* w : {"dont", "don't", "\xE9t\xE9", "zeta", "Apple"}) collection.AddWord(w, 0);
    const std::vector<std::string> expected = {"apple", "don't", "dont", "zeta", "\xE9t\xE9"};
    EXPECT_EQ(collection.SortedWords(), expected);
}

TEST(IDXTypesFile, WriteIndexFileReplacesTheOldFile) {
    test::TTempDir dir;
    const std::string name = dir.Write("doc.idx", "old contents");
    const auto header = MakeIndexHeader(-1, 3, 7);
    TTextIndexCollection collection(header);
    collection.AddWord("word", 0);
    WriteIndexFile(name, collection, header);
    EXPECT_EQ(platform::ReadWholeFile(name), BuildIndexFile(collection, header));
    // A folder that doesn't exist is reported as the platform's file error, so a failed write
    // can't pass unnoticed.
    EXPECT_THROW(WriteIndexFile(dir.Folder() + "missing/doc.idx", collection, header),
                 platform::EFileError);
}

// Items are ordered by position, then word, then kind, whatever the order of adding. The result of
// each call tells whether the item was kept: a second hit or range end at the same place is
// refused, a second highlight start or end is not.
TEST(OccurrenceList, OrderAndDuplicates) {
    TOccurrenceList list(TBookID{3, 4});
    EXPECT_TRUE(list.AddOccurrence(5, 2, kOccHit));
    EXPECT_TRUE(list.AddOccurrence(5, 1, kOccHit));
    EXPECT_TRUE(list.AddOccurrence(2, 9, kOccHit));
    EXPECT_TRUE(list.AddOccurrence(5, 1, kOccHighlightStart));
    // An equal hit is kept once; equal highlight starts and ends are both kept.
    TOccurrence hit;
    hit.Position = 5;
    hit.Word = 2;
    hit.Kind = kOccHit;
    hit.Index = 7;  // no part in equality
    EXPECT_FALSE(list.Add(hit));
    EXPECT_TRUE(list.AddOccurrence(5, 1, kOccHighlightStart));
    EXPECT_TRUE(list.AddOccurrence(6, 0, kOccHighlightEnd));
    EXPECT_TRUE(list.AddOccurrence(6, 0, kOccHighlightEnd));
    EXPECT_TRUE(list.AddOccurrence(6, 0, kOccRangeEnd));
    EXPECT_FALSE(list.AddOccurrence(6, 0, kOccRangeEnd));
    // Position is compared as a signed number.
    EXPECT_TRUE(list.AddOccurrence(-1, 0, kOccHit));

    // Eleven calls are made and two refused, which leaves nine. At position 5, word 1, the two
    // highlight starts of kind 0 come before the hit of kind 1.
    std::vector<std::tuple<int32_t, int, int>> got;
    for (const TOccurrence& o : list) got.emplace_back(o.Position, o.Word, o.Kind);
    const std::vector<std::tuple<int32_t, int, int>> expected = {
        {-1, 0, 1}, {2, 9, 1}, {5, 1, 0}, {5, 1, 0}, {5, 1, 1},
        {5, 2, 1},  {6, 0, 2}, {6, 0, 2}, {6, 0, 5},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(list.GetCount(), 9);
    EXPECT_EQ(list.GetItem(4)->Word, 1);
    EXPECT_EQ(list.BookID(), (TBookID{3, 4}));
    EXPECT_EQ(list.GetItem(0)->Context, (std::array<uint8_t, 9>{}));
}

TEST(OccurrenceList, AddListAndCopies) {
    TOccurrenceList a(TBookID{1, 1});
    a.AddOccurrence(1, 1, kOccHit);
    a.AddOccurrence(3, 0, kOccHit);
    TOccurrenceList b(TBookID{1, 1});
    b.AddOccurrence(2, 0, kOccHit);
    b.AddOccurrence(3, 0, kOccHit);
    // False means that at least one item was a duplicate, not that nothing was added: (2, 0) still
    // went in, and the count rises from 2 to 3.
    EXPECT_FALSE(a.AddList(b));  // (3, 0) was there already
    EXPECT_EQ(a.Count(), 3);
    TOccurrenceList c(TBookID{1, 1});
    c.AddOccurrence(9, 0, kOccHit);
    EXPECT_TRUE(a.AddList(c));

    // The copy must own its items, since clearing the source right after must leave all four in
    // place.
    TOccurrenceList copy = a;
    a.Clear();
    EXPECT_EQ(a.Count(), 0);
    ASSERT_EQ(copy.Count(), 4);
    EXPECT_EQ(copy[3].Position, 9);
    EXPECT_FALSE(copy.AddOccurrence(2, 0, kOccHit));  // the copy keeps its order and rule
    EXPECT_TRUE(copy.AddOccurrence(0, 0, kOccHit));
    EXPECT_EQ(copy[0].Position, 0);
}

// Each flag is one bit, normal text 1 and title text 2, so the default value 3 searches both.
TEST(SearchFlags, BitsAndDefault) {
    EXPECT_EQ(kDefaultSearchFlags.Bits(), 3);
    EXPECT_EQ(TSearchFlags{TSearchFlag::sfNormalText}.Bits(), 1);
    EXPECT_EQ(TSearchFlags{TSearchFlag::sfTitleText}.Bits(), 2);
    EXPECT_TRUE(kDefaultSearchFlags.Has(TSearchFlag::sfTitleText));
}

}  // namespace
}  // namespace orinthe
