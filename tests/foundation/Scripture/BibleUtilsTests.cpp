/*
 * Checks the arithmetic on packed Bible references: building and comparing them, counting verses,
 * naming books, writing references as text and stepping through ranges. A reference is one integer
 * with a byte each for book, chapter and verse, where verse 0 stands for the whole chapter and
 * chapter 0 for the whole book. In a range, Stop 0 means a single reference, and a cursor step
 * that returns 0 has run out of verses. The cursor walk takes its expected length from the verse
 * counts, and a test of their own pins those counts to fixed totals.
 */
#include "foundation/Scripture/BibleUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
#include <string>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Scripture/VerseCounts.h"

namespace orinthe {
namespace {

using ::testing::HasSubstr;

// Keeps the case tables short. A part that does not fit its byte, such as chapter 256, makes
// MakeVerseRef throw instead of spilling into the neighbouring byte.
TVerseRef V(int32_t Book, int32_t Chapter, int32_t Verse) {
    return MakeVerseRef(Book, Chapter, Verse);
}

// Runs Call and gives back the message of the EInternalException it throws. If nothing is thrown
// the result is "no error", so a HasSubstr check fails with readable text. An exception of an
// unrelated type passes through and fails the calling test.
template <typename F>
std::string InternalErrorOf(F Call) {
    try {
        Call();
    } catch (const EInternalException& E) {
        return E.what();
    }
    return "no error";
}

TEST(BibleUtilsPacking, PacksBookChapterVerse) {
    // 43 * 65536 + 3 * 256 + 16 = 2818832. The book is in the highest of the three bytes, so
    // numeric order is also book, chapter, verse order.
    EXPECT_EQ(V(43, 3, 16), (43u << 16) + (3u << 8) + 16u);
    EXPECT_THROW(MakeVerseRef(256, 1, 1), std::out_of_range);
    EXPECT_THROW(MakeVerseRef(1, 256, 1), std::out_of_range);
    EXPECT_THROW(MakeVerseRef(1, 1, -1), std::out_of_range);

    // Validity is a matter of the book, which runs from 1 to 84. Book 85 still packs, so a
    // successful MakeVerseRef does not prove that the book exists. Chapter 0 and verse 0 are
    // accepted because they name a whole book.
    EXPECT_TRUE(IsInvalidVerseRef(0));
    EXPECT_TRUE(IsInvalidVerseRef(V(85, 1, 1)));
    EXPECT_FALSE(IsInvalidVerseRef(V(84, 1, 1)));
    EXPECT_FALSE(IsInvalidVerseRef(V(1, 0, 0)));

    // The flag is bit 24, just above the book byte. SameVerseRef compares it as well, while
    // SameVerseKey and CompareVerses look at the lower three bytes alone.
    const TVerseRef Flagged = V(43, 3, 16) | 0x01000000;
    EXPECT_FALSE(SameVerseRef(Flagged, V(43, 3, 16)));
    EXPECT_TRUE(SameVerseKey(Flagged, V(43, 3, 16)));
    EXPECT_EQ(CompareVerses(Flagged, V(43, 3, 16)), 0);
}

TEST(BibleUtilsPacking, PackedThreeByteFormIsLittleEndian) {
    uint8_t Bytes[3] = {};
    WritePackedVerseRef(V(43, 3, 16), Bytes);
    EXPECT_EQ(Bytes[0], 16);
    EXPECT_EQ(Bytes[1], 3);
    EXPECT_EQ(Bytes[2], 43);
    EXPECT_EQ(ReadPackedVerseRef(Bytes), V(43, 3, 16));
}

TEST(BibleUtilsCompare, OrdersByBookChapterVerse) {
    EXPECT_LT(CompareVerses(V(43, 3, 0), V(43, 3, 1)), 0);  // the whole chapter first
    EXPECT_GT(CompareVerses(V(44, 1, 1), V(43, 21, 25)), 0);
    // The sign is the reverse of CompareVerses: an earlier first argument gives a positive
    // difference here.
    EXPECT_GT(VerseKeyDiff(V(43, 3, 16), V(43, 3, 17)), 0);
    // The starts are equal, so the stops decide. In the next check the later start wins although
    // its Stop is 0.
    EXPECT_LT(CompareVerseRanges({V(43, 3, 16), V(43, 3, 17)}, {V(43, 3, 16), V(43, 3, 18)}), 0);
    EXPECT_GT(CompareVerseRanges({V(43, 3, 17), 0}, {V(43, 3, 16), V(43, 3, 18)}), 0);

    uint8_t A[3], B[3];
    WritePackedVerseRef(V(1, 2, 3), A);
    WritePackedVerseRef(V(1, 2, 4), B);
    EXPECT_LT(CompareVerseRefs(A, B), 0);
    EXPECT_EQ(CompareVerseRefs(A, A), 0);
}

TEST(BibleUtilsCompare, VerseToPackedRange) {
    struct TCase {
        TVerseRange Range;
        TVerseRef Verse;
        // 0 when the verse lies in the range, -1 when the whole range comes before the verse, 1
        // when it comes after.
        int Sign;
    };
    const TCase Cases[] = {
        {{V(1, 1, 1), V(1, 1, 0)}, V(1, 1, 31), 0},  // an end verse 0 covers the chapter
        {{V(1, 1, 1), V(1, 1, 0)}, V(1, 2, 1), -1},  {{V(1, 1, 1), V(1, 1, 0)}, V(1, 1, 1), 0},
        {{V(1, 1, 5), V(1, 1, 9)}, V(1, 1, 4), 1},   {{V(1, 1, 5), V(1, 1, 9)}, V(1, 1, 9), 0},
        {{V(1, 1, 5), V(1, 1, 9)}, V(1, 1, 10), -1},
    };
    for (const TCase& Case : Cases) {
        // The packed range is two three-byte references back to back: Start in bytes 0 to 2, Stop
        // in bytes 3 to 5.
        uint8_t Range[6], Verse[3];
        WritePackedVerseRef(Case.Range.Start, Range);
        WritePackedVerseRef(Case.Range.Stop, Range + 3);
        WritePackedVerseRef(Case.Verse, Verse);
        const int32_t R = CompareVerseToRange(Range, Verse);
        // Reduces R to -1, 0 or 1, because the size of the result is not part of what is checked.
        EXPECT_EQ((R > 0) - (R < 0), Case.Sign) << Case.Verse;
    }
}

TEST(BibleUtilsCompare, RangesOverlap) {
    // Both ends belong to a range, so sharing the single verse 3:10 is an overlap. Ending one
    // verse earlier, at 3:9, is not.
    EXPECT_TRUE(RangesOverlap({V(43, 3, 1), V(43, 3, 10)}, {V(43, 3, 10), V(43, 4, 1)}));
    EXPECT_FALSE(RangesOverlap({V(43, 3, 1), V(43, 3, 9)}, {V(43, 3, 10), V(43, 4, 1)}));
    EXPECT_TRUE(RangesOverlap({V(43, 3, 5), V(43, 3, 9)}, {V(43, 3, 1), V(43, 3, 20)}));
    // A single reference (Stop 0) is its own start and end.
    EXPECT_TRUE(RangesOverlap({V(43, 3, 16), 0}, {V(43, 3, 16), 0}));
    EXPECT_TRUE(RangesOverlap({V(43, 3, 16), 0}, {V(43, 3, 1), V(43, 3, 20)}));
    EXPECT_FALSE(RangesOverlap({V(43, 3, 16), 0}, {V(43, 3, 17), 0}));
    EXPECT_FALSE(RangesOverlap({V(43, 3, 16), 0}, {V(43, 3, 1), V(43, 3, 15)}));
}

TEST(BibleUtilsCounts, StoredTableMatchesTheVersifications) {
    EXPECT_EQ(VerseCountsData.size(), 1388u);
    // Adds up the chapters of one book. It relies on ChapterCount as the upper limit, so a wrong
    // chapter count shows up in the totals too.
    auto BookTotal = [](int32_t Book) {
        int32_t Total = 0;
        for (int32_t Chapter = 1; Chapter <= ChapterCount(Book); ++Chapter)
            Total += VerseCount(Book, Chapter);
        return Total;
    };
    int32_t OldTestament = 0, NewTestament = 0, Chapters = 0;
    for (int32_t Book = 1; Book <= 39; ++Book) OldTestament += BookTotal(Book);
    for (int32_t Book = 40; Book <= 66; ++Book) NewTestament += BookTotal(Book);
    for (int32_t Book = 1; Book <= 66; ++Book) Chapters += ChapterCount(Book);
    EXPECT_EQ(OldTestament, 23145);
    EXPECT_EQ(NewTestament, 7957);
    EXPECT_EQ(OldTestament + NewTestament, 31102);
    EXPECT_EQ(Chapters, 1189);

    // Single books are pinned as well, since two opposite mistakes in different books would cancel
    // out in the sums above.
    const std::pair<int32_t, int32_t> Totals[] = {{1, 1533},  {19, 2461}, {23, 1292}, {40, 1071},
                                                  {42, 1151}, {43, 879},  {44, 1007}, {66, 404}};
    for (const auto& [Book, Total] : Totals) EXPECT_EQ(BookTotal(Book), Total) << Book;

    // Every chapter has verses, except the five the Letter of Jeremiah does not have.
    for (int32_t Book = 1; Book <= kBibleBookCount; ++Book)
        for (int32_t Chapter = 1; Chapter <= ChapterCount(Book); ++Chapter)
            EXPECT_EQ(VerseCount(Book, Chapter) == 0, Book == 73 && Chapter < 6)
                << Book << ":" << Chapter;
}

TEST(BibleUtilsCounts, TellingRows) {
    EXPECT_EQ(VerseCount(1, 1), 31);
    EXPECT_EQ(VerseCount(19, 119), 176);
    EXPECT_EQ(VerseCount(66, 22), 21);
    // The list starts at chapter 1, hence the index Chapter - 1.
    const int32_t Baruch[] = {21, 35, 37, 37, 9};
    for (int32_t Chapter = 1; Chapter <= 5; ++Chapter)
        EXPECT_EQ(VerseCount(72, Chapter), Baruch[Chapter - 1]);
    EXPECT_EQ(VerseCount(74, 1), 68);
    EXPECT_EQ(VerseCount(80, 1), 15);
    EXPECT_EQ(VerseCount(81, 1), 7);
    EXPECT_EQ(VerseCount(84, 18), 24);

    // Esther (Greek) shares chapters 1-9 with Esther.
    const int32_t GreekEsther[] = {10, 12, 6, 18, 19, 16, 24};
    for (int32_t Chapter = 10; Chapter <= 16; ++Chapter)
        EXPECT_EQ(VerseCount(69, Chapter), GreekEsther[Chapter - 10]);
    for (int32_t Chapter = 1; Chapter <= 9; ++Chapter)
        EXPECT_EQ(VerseCount(69, Chapter), VerseCount(17, Chapter));
    // A chapter without verses gives 0 and no error, because chapters 1 to 5 of this book still
    // count as chapters.
    EXPECT_EQ(VerseCount(73, 1), 0);
    EXPECT_EQ(VerseCount(73, 6), 73);
}

TEST(BibleUtilsCounts, BadBookOrChapter) {
    EXPECT_THAT(InternalErrorOf([] { VerseCount(0, 1); }), HasSubstr("Book out of range"));
    EXPECT_THAT(InternalErrorOf([] { VerseCount(85, 1); }), HasSubstr("Book out of range"));
    // Genesis has 50 chapters, so 51 is the first one past the end.
    EXPECT_THAT(InternalErrorOf([] { VerseCount(1, 51); }), HasSubstr("Chapter out of range"));
    EXPECT_THAT(InternalErrorOf([] { VerseCount(1, -1); }), HasSubstr("Chapter out of range"));
    EXPECT_THAT(InternalErrorOf([] { ChapterCount(85); }), HasSubstr("Book out of range"));
    EXPECT_THAT(InternalErrorOf([] { ChapterCount(85); }), HasSubstr("BibleUtils"));
    // Chapter 0 is a legal part of a reference but has no count of its own, so callers must deal
    // with whole-book references before asking.
    EXPECT_THROW(VerseCount(1, 0), std::out_of_range);
}

TEST(BibleUtilsNames, ThreeForms) {
    EXPECT_EQ(GetBibleName(1, 0), "Genesis");
    EXPECT_EQ(GetBibleName(1, 1), "Gen");
    EXPECT_EQ(GetBibleName(1, 2), "Ge");
    EXPECT_EQ(GetBibleName(69, 1), "Est (Greek)");
    EXPECT_EQ(GetBibleName(84, 0), "4 Maccabees");
    // An unknown form gives an empty name, whereas an unknown book raises an internal error.
    EXPECT_EQ(GetBibleName(1, 3), "");
    EXPECT_THAT(InternalErrorOf([] { GetBibleName(0, 0); }),
                HasSubstr("GetBibleName: out of range"));
    EXPECT_THAT(InternalErrorOf([] { GetBibleName(85, 0); }),
                HasSubstr("GetBibleName: out of range"));
}

TEST(BibleUtilsText, VerseRefToText) {
    struct TCase {
        TVerseRef Ref;
        int32_t Form;
        bool OmitBook;
        const char* Text;
    };
    // Verse 0 drops the verse, and chapter 0 drops the chapter too. Leaving out the book keeps the
    // space after it. Book 81 has the chapter in its name, so forms 0 and 1 print "151:4" and skip
    // chapter 1, but form 2 prints "Ps151 1:4".
    const TCase Cases[] = {
        {V(43, 3, 16), 0, false, "John 3:16"}, {V(43, 3, 16), 2, false, "Jn 3:16"},
        {V(43, 3, 0), 0, false, "John 3"},     {V(43, 0, 0), 0, false, "John"},
        {V(43, 3, 16), 0, true, " 3:16"},      {V(81, 1, 4), 0, false, "Psalm 151:4"},
        {V(81, 1, 4), 1, false, "Ps 151:4"},   {V(81, 1, 4), 2, false, "Ps151 1:4"},
        {V(46, 13, 0), 1, false, "1 Cor 13"},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(VerseRefToText(Case.Ref, Case.Form, Case.OmitBook), Case.Text) << Case.Text;
    // Book 0 has no name to print. The failed assertion arrives as an EInternalException, which is
    // why the helper can read its message.
    EXPECT_THAT(InternalErrorOf([] { VerseRefToText(V(0, 3, 16), 0, false); }),
                HasSubstr("Assertion failure"));
}

TEST(BibleUtilsText, RangeToText) {
    struct TCase {
        TVerseRange Range;
        int32_t Form;
        const char* Text;
    };
    // The second end repeats only what differs from the first: the verse within a chapter, chapter
    // and verse within a book, and the book name as well across books. When a verse start meets a
    // whole-chapter stop, the verse count fills in the end: John 4 has 54 verses, so 3:16 to
    // chapter 4 becomes "3:16-4:54".
    const TCase Cases[] = {
        {{V(43, 3, 16), V(43, 3, 18)}, 0, "John 3:16-18"},
        {{V(43, 3, 16), V(43, 4, 2)}, 0, "John 3:16-4:2"},
        {{V(43, 3, 0), V(43, 4, 0)}, 0, "John 3-4"},
        {{V(1, 50, 26), V(2, 1, 1)}, 0, "Genesis 50:26-Exodus 1:1"},
        {{V(1, 50, 26), V(2, 1, 1)}, 2, "Ge 50:26-Ex 1:1"},
        {{V(43, 3, 16), V(43, 3, 16)}, 0, "John 3:16"},
        {{V(43, 3, 16), 0}, 0, "John 3:16"},
        {{V(43, 3, 16), V(43, 4, 16)}, 0, "John 3:16-4:16"},
        {{V(43, 3, 0), V(43, 4, 5)}, 0, "John 3-4:5"},
        // One end a whole chapter, the other a verse: the text names verses on both ends.
        {{V(43, 3, 16), V(43, 4, 0)}, 0, "John 3:16-4:54"},
        {{V(43, 3, 16), V(43, 3, 0)}, 0, "John 3:16-36"},
        {{V(43, 3, 0), V(43, 3, 5)}, 0, "John 3:1-5"},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(RangeToText(Case.Range, Case.Form, false), Case.Text) << Case.Text;
    EXPECT_EQ(RangeToText({V(43, 3, 16), V(43, 3, 18)}, 0, true), " 3:16-18");
}

// Makes one step with a fresh cursor, so no state carries over between checks. Current comes first
// here but is the last field of the cursor. Passing 0 for it means that the walk has not begun.
TVerseRef StepFrom(TVerseRef Current, TVerseRef Start, TVerseRef Stop, bool Forward) {
    TVerseCursor Cursor{Start, Stop, Current};
    return Forward ? NextVerseInRange(Cursor) : PrevVerseInRange(Cursor);
}

const TVerseRef kCanonStart = V(1, 1, 1);
// Must be the last verse of the last book. The count of 24 for chapter 18 of book 84 is checked
// with the verse counts.
const TVerseRef kCanonStop = V(84, 18, 24);

TEST(BibleUtilsCursor, StepsAcrossChaptersAndBooks) {
    EXPECT_EQ(StepFrom(V(1, 50, 26), kCanonStart, kCanonStop, true), V(2, 1, 1));
    EXPECT_EQ(StepFrom(V(1, 1, 31), kCanonStart, kCanonStop, true), V(1, 2, 1));
    // The stop ends the walk although book 67 follows in the canon.
    EXPECT_EQ(StepFrom(V(66, 22, 21), kCanonStart, V(66, 22, 21), true), 0u);
    EXPECT_EQ(StepFrom(V(84, 18, 24), kCanonStart, kCanonStop, true), 0u);
    EXPECT_EQ(StepFrom(V(2, 1, 1), kCanonStart, kCanonStop, false), V(1, 50, 26));
    EXPECT_EQ(StepFrom(V(1, 2, 1), kCanonStart, kCanonStop, false), V(1, 1, 31));
    EXPECT_EQ(StepFrom(V(1, 1, 1), kCanonStart, kCanonStop, false), 0u);
    // The Letter of Jeremiah has only chapter 6.
    EXPECT_EQ(StepFrom(V(72, 5, 9), kCanonStart, kCanonStop, true), V(73, 6, 1));
    // Going back has to pass over the five empty chapters of book 73 as well, or the step would
    // land on a verse that does not exist.
    EXPECT_EQ(StepFrom(V(73, 6, 1), kCanonStart, kCanonStop, false), V(72, 5, 9));
}

TEST(BibleUtilsCursor, StartsFromTheEndsOfItsRange) {
    // With no current verse, a forward step gives the start itself and a backward step the stop,
    // not their neighbours.
    EXPECT_EQ(StepFrom(0, V(43, 3, 16), V(43, 3, 18), true), V(43, 3, 16));
    EXPECT_EQ(StepFrom(0, V(43, 3, 16), V(43, 3, 18), false), V(43, 3, 18));
    EXPECT_EQ(StepFrom(V(43, 3, 18), V(43, 3, 16), V(43, 3, 18), true), 0u);
    EXPECT_EQ(StepFrom(V(43, 3, 16), V(43, 3, 16), V(43, 3, 18), false), 0u);
}

TEST(BibleUtilsCursor, SingleReferenceGivesItselfOnce) {
    for (const bool Forward : {true, false}) {
        // One cursor is kept for both steps, because the point is that the first step records its
        // verse in it. Otherwise the second would give 3:16 again.
        TVerseCursor Cursor{V(43, 3, 16), 0, 0};
        auto Step = [&] { return Forward ? NextVerseInRange(Cursor) : PrevVerseInRange(Cursor); };
        EXPECT_EQ(Step(), V(43, 3, 16));
        EXPECT_EQ(Step(), 0u);
    }
}

TEST(BibleUtilsCursor, WholeChaptersAndBooks) {
    // From a whole chapter or book: forward to its first verse, back to the verse before it.
    EXPECT_EQ(StepFrom(V(43, 3, 0), kCanonStart, kCanonStop, true), V(43, 3, 1));
    // John 3 as a whole sorts before its verse 1, so the verse before it is the last one of John
    // 2.
    EXPECT_EQ(StepFrom(V(43, 3, 0), kCanonStart, kCanonStop, false), V(43, 2, 25));
    EXPECT_EQ(StepFrom(V(43, 0, 0), kCanonStart, kCanonStop, true), V(43, 1, 1));
    EXPECT_EQ(StepFrom(V(43, 0, 0), kCanonStart, kCanonStop, false), V(42, 24, 53));
    EXPECT_EQ(StepFrom(V(73, 0, 0), kCanonStart, kCanonStop, true), V(73, 6, 1));
    // Nothing comes before the first chapter, so the walk ends instead of giving a reference below
    // the start.
    EXPECT_EQ(StepFrom(V(1, 1, 0), kCanonStart, kCanonStop, false), 0u);

    // A whole chapter as a range end covers all of its verses.
    EXPECT_EQ(StepFrom(0, V(43, 3, 35), V(43, 4, 0), false), V(43, 4, 54));
    // The stop 4:0 is numerically smaller than 4:53, so the end must be read as verse 54 before
    // comparing. A plain comparison would stop the walk too early.
    EXPECT_EQ(StepFrom(V(43, 4, 53), V(43, 3, 35), V(43, 4, 0), true), V(43, 4, 54));
    EXPECT_EQ(StepFrom(V(43, 4, 54), V(43, 3, 35), V(43, 4, 0), true), 0u);
    // A single whole chapter is a range over its verses: forward begins at 3:1, backward at 3:36.
    EXPECT_EQ(StepFrom(0, V(43, 3, 0), 0, true), V(43, 3, 1));
    EXPECT_EQ(StepFrom(0, V(43, 3, 0), 0, false), V(43, 3, 36));
}

TEST(BibleUtilsCursor, WalksTheWholeCanonBothWays) {
    // The empty chapters of book 73 add 0, so the sum is the number of verses the cursor must
    // visit.
    int32_t Expected = 0;
    for (int32_t Book = 1; Book <= kBibleBookCount; ++Book)
        for (int32_t Chapter = 1; Chapter <= ChapterCount(Book); ++Chapter)
            Expected += VerseCount(Book, Chapter);

    for (const bool Forward : {true, false}) {
        TVerseCursor Cursor{kCanonStart, kCanonStop, 0};
        int32_t Steps = 0;
        TVerseRef Last = 0;
        for (;;) {
            const TVerseRef Ref = Forward ? NextVerseInRange(Cursor) : PrevVerseInRange(Cursor);
            if (Ref == 0) break;
            // Catches a step that runs past the end of a chapter. ASSERT leaves the test at the
            // first failure, which avoids thousands of repeated messages.
            ASSERT_LE(VerseRefVerse(Ref), VerseCount(VerseRefBook(Ref), VerseRefChapter(Ref)));
            // Last is 0 until the first verse has been read, so there is nothing to compare it
            // with yet.
            if (Last != 0) {
                ASSERT_EQ(CompareVerses(Ref, Last) > 0, Forward);
            }
            Last = Ref;
            ++Steps;
        }
        EXPECT_EQ(Steps, Expected);
    }

    // Stopping at the end of book 66 must give the same 31102 that the verse table adds up to for
    // books 1 to 66.
    TVerseCursor Bible{kCanonStart, V(66, 22, 21), 0};
    int32_t Steps = 0;
    while (NextVerseInRange(Bible) != 0) ++Steps;
    EXPECT_EQ(Steps, 31102);
}

TEST(BibleUtilsAbbrevs, TableIsSortedAndComplete) {
    const auto Table = BibleAbbrevs();
    ASSERT_EQ(Table.size(), 187u);
    // Strictly less, so a name entered twice fails as well as one out of order.
    for (std::size_t I = 1; I < Table.size(); ++I)
        EXPECT_LT(Table[I - 1].Name, Table[I].Name) << Table[I].Name;
    for (const TBibleAbbrev& Entry : Table) {
        EXPECT_LE(Entry.Book, kNonBiblicalBook) << Entry.Name;
        // A minimum longer than the name itself could not be met by any text that abbreviates it.
        EXPECT_LE(Entry.MinLength, Entry.Name.size()) << Entry.Name;
    }
}

}  // namespace
}  // namespace orinthe
