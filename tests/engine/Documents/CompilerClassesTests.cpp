// Tests of the TOC collection: how references are keyed into verse records, the path texts of
// places, sync words, the entry limit, and the compiler's file header.
#include "engine/Documents/CompilerClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Documents/XRefTypes.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Program/ProgramVersion.h"
#include "foundation/Scripture/BibleUtils.h"

namespace orinthe {
namespace {

TTOCCollection NewCollection(int32_t pub = -1, int32_t book = 4) {
    return TTOCCollection(MakeBookFileHeader({pub, book}, 7));
}

TVerseRef Ref(int b, int c, int v) {
    return MakeVerseRef(b, c, v);
}

// The keys (chapter, start, end) of a book's verse records.
std::vector<std::array<int, 3>> Keys(const TTOCCollection& toc, int32_t book) {
    // The key packs the chapter above bit 16, the first verse in bits 8 to 15 and the last verse
    // in the low byte, so 3:16-18 is 0x031012 and comes out as {3, 16, 18}. Both verses must fit
    // in eight bits, which is why 255 can stand for the open end of a chapter.
    std::vector<std::array<int, 3>> keys;
    for (const auto& [key, entries] : toc.VerseTable(book))
        keys.push_back({static_cast<int>(key >> 16), static_cast<int>((key >> 8) & 0xFF),
                        static_cast<int>(key & 0xFF)});
    return keys;
}

TEST(TOCCollectionTest, KeysReferencesIntoVerseRecords) {
    struct TCase {
        TVerseRange Range;
        std::vector<std::array<int, 3>> Keys;
    };
    // Verse 0 means something different with and without a stop: 1:0 alone is keyed as verse 1,
    // while 3:0 to 3:0 covers the chapter as 1 to 255. A range over several chapters gives one
    // record for each chapter, so 3:16 to 4:2 becomes {3, 16, 255} and {4, 1, 2}.
    const TCase cases[] = {
        {{Ref(43, 3, 16), 0}, {{3, 16, 16}}},
        {{Ref(1, 1, 0), 0}, {{1, 1, 1}}},  // Genesis 1 alone
        {{Ref(43, 3, 16), Ref(43, 3, 18)}, {{3, 16, 18}}},
        {{Ref(43, 3, 0), Ref(43, 3, 0)}, {{3, 1, 255}}},
        {{Ref(43, 3, 16), Ref(43, 4, 2)}, {{3, 16, 255}, {4, 1, 2}}},
        {{Ref(43, 1, 0), Ref(43, 3, 0)}, {{1, 1, 255}, {2, 1, 255}, {3, 1, 255}}},
        {{Ref(40, 28, 20), Ref(41, 1, 1)}, {}},  // ends in another book
    };
    for (const TCase& c : cases) {
        TTOCCollection toc = NewCollection();
        toc.AddReference(c.Range, 7);
        // Records are looked up under the book the range starts in. The count on the collection is
        // compared as well, so the range running from book 40 into 41 must leave no record at all.
        const int32_t book = VerseRefBook(c.Range.Start);
        EXPECT_EQ(Keys(toc, book), c.Keys) << RangeToText(c.Range, 1, false);
        EXPECT_EQ(toc.VerseRecordCount(), static_cast<int32_t>(c.Keys.size()));
        // A range split into three records still has one place, because they share the position of
        // the entry that was current. A refused range must not leave a place behind.
        EXPECT_EQ(toc.Places().size(), c.Keys.empty() ? 0u : 1u);
    }
}

TEST(TOCCollectionTest, ReferencesOutsideTheBibleBooksAreRejected) {
    TTOCCollection toc = NewCollection();
    // Book 85 and the null reference throw, unlike a range that ends in another book, which is
    // dropped silently.
    EXPECT_THROW(toc.AddReference({Ref(85, 1, 1), 0}, 0), EInternalException);
    EXPECT_THROW(toc.AddReference({0, 0}, 0), EInternalException);
    EXPECT_EQ(toc.VerseRecordCount(), 0);
}

TEST(TOCCollectionTest, PathTextsFollowTheEntryLevels) {
    TTOCCollection toc = NewCollection();
    EXPECT_EQ(toc.CurrentTOCPath(), "");
    toc.AddTOCEntry(10, 1, 0, {}, "A");
    EXPECT_EQ(toc.CurrentTOCPath(), "A");
    // Level 3 directly below level 1 leaves level 2 without an entry. The gap is filled with the
    // text of the level above, giving "A - A - B", while the parent stays entry 0.
    toc.AddTOCEntry(11, 3, 0, {}, "B");
    EXPECT_EQ(toc.CurrentTOCPath(), "A - A - B");
    EXPECT_EQ(toc.CurrentPosition(), 11);
    EXPECT_EQ(toc.Entries()[1].Parent, 0u);
    toc.AddReference({Ref(1, 1, 1), 0}, 0);
    // Level 2 closes the level 3 entry, so B leaves the path. The place at 11 was recorded by the
    // reference added before this step and must keep its old path; positions may be negative.
    toc.AddTOCEntry(-12, 2, 0, {}, "C");
    EXPECT_EQ(toc.CurrentTOCPath(), "A - C");
    toc.AddReference({Ref(1, 1, 2), 0}, 0);
    EXPECT_EQ(toc.Places().at(11), "A - A - B");
    EXPECT_EQ(toc.Places().at(-12), "A - C");
    EXPECT_EQ(toc.TOCTextSize(), 9);
    EXPECT_EQ(toc.LastName(), "C");
}

TEST(TOCCollectionTest, EmptyNamesAreWarnedAboutAndSkipped) {
    TTOCCollection toc = NewCollection();
    std::vector<std::string> warnings;
    toc.SetWarningHandler([&](int32_t, const std::string& text) { warnings.push_back(text); });
    toc.AddTOCEntry(1, 1, 0, {}, "");
    toc.AddTOCEntry(2, 1, 0, {}, " padded");
    EXPECT_EQ(toc.Entries().size(), 1u);
    EXPECT_EQ(warnings.size(), 2u);
}

TEST(TOCCollectionTest, SyncWordsAreSplitAndSorted) {
    TTOCCollection toc = NewCollection();
    std::vector<std::string> warnings;
    toc.SetWarningHandler([&](int32_t, const std::string& text) { warnings.push_back(text); });
    // The empty piece between the two bars causes the warning, which quotes the whole property,
    // but the words around it are kept. Without groups a word gets a leading space, and sorting
    // puts faith before love.
    toc.AddTOCEntry(5, 1, 0, "love||faith", "Entry");
    EXPECT_TRUE(toc.HasSyncWords());
    using TWords = std::vector<std::pair<std::string, int32_t>>;
    EXPECT_EQ(toc.SyncWords(), (TWords{{" faith", 5}, {" love", 5}}));
    EXPECT_EQ(warnings, std::vector<std::string>{"Bad Syncwords property: love||faith"});

    TTOCCollection grouped = NewCollection();
    // A group prefix matches in either case and is replaced by a letter for its place in the list:
    // "g:" becomes A and "h:" becomes B. The ungrouped "z" and the bare "g:" yield no word, and
    // the letters put y before x.
    grouped.SetSyncWordGroups({"g:", "h:"});
    grouped.AddTOCEntry(6, 1, 0, "H:x|g:y|z|g:", "Entry");
    EXPECT_EQ(grouped.SyncWords(), (TWords{{"Ay", 6}, {"Bx", 6}}));
}

TEST(TOCCollectionTest, TheEntryLimitIsKept) {
    TTOCCollection toc = NewCollection();
    // The loop must fill the collection to exactly kMaxEntries without a throw; the next entry is
    // the first one refused.
    for (int32_t i = 0; i < TTOCCollection::kMaxEntries; ++i) toc.AddTOCEntry(i, 1, 0, {}, "e");
    EXPECT_THROW(toc.AddTOCEntry(0, 1, 0, {}, "e"), EInternalException);
}

TEST(TOCCollectionTest, PathTextsOfUtf8BooksAreMarked) {
    TTOCCollection toc = NewCollection();
    toc.SetTextEncoding(kXRefEncodingUTF8);
    toc.AddReference({Ref(1, 1, 1), 0}, 0);
    const std::string bytes = BuildXRefFile(toc);
    // The 12 skips the three four-byte section offsets that open the file, after which the header
    // section begins.
    EXPECT_EQ(static_cast<uint8_t>(bytes.at(12 + XRefHeader::Encoding)), kXRefEncodingUTF8);
}

TEST(BookFileHeaderTest, CarriesTheProgramVersionAndLevel) {
    const auto h = MakeBookFileHeader({-1, 0x0102}, 7);
    // Pub and book take four bytes each, low byte first: -1 is FF FF FF FF and 0x0102 is 02 01 00
    // 00. The level 7 follows, then the program's version numbers, each compared as a single byte.
    const std::array<uint8_t, 22> expected = {0xFF, 0xFF,
                                              0xFF, 0xFF,
                                              0x02, 0x01,
                                              0,    0,
                                              7,    static_cast<uint8_t>(ProgramVersionMinor),
                                              0,    static_cast<uint8_t>(ProgramVersionMajor),
                                              0,    static_cast<uint8_t>(ProgramVersionBuild),
                                              0,    static_cast<uint8_t>(ProgramVersionRelease),
                                              0,    5,
                                              0,    0,
                                              0,    0};
    EXPECT_EQ(h, expected);
    EXPECT_EQ(CompareBookFileVersion(h, 3, 5, 0, 0), 1);
    EXPECT_FALSE(IsUTF8BookHeader(h));
}

}  // namespace
}  // namespace orinthe
