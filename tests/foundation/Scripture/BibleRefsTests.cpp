/*
 * Exercises the Bible reference parser from single tokens up to ranges in running text.
 * ParseScriptureRef reads one reference from a position and reports through a TBibleRef, whose
 * Start serves as context on the way in and holds the result on the way out. Passing the same
 * record back lets a list such as "3:16, 18" continue. FindRefRange searches a whole text for a
 * range, while the vocabulary tests cover the word and number lookups. Most tests are tables of
 * rows, each checked by one loop.
 */
#include "foundation/Scripture/BibleRefs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "foundation/Scripture/BibleUtils.h"

namespace orinthe {
namespace {

TVerseRef V(int32_t Book, int32_t Chapter, int32_t Verse) {
    return MakeVerseRef(Book, Chapter, Verse);
}

// Gives "43/3/16" instead of the packed number, so a failed comparison can be read.
std::string RefText(TVerseRef Ref) {
    return std::to_string(VerseRefBook(Ref)) + "/" + std::to_string(VerseRefChapter(Ref)) + "/" +
           std::to_string(VerseRefVerse(Ref));
}

// One parse with a fresh record. Match is the matched text, empty when nothing was found.
struct TParseCase {
    std::string_view Text;
    TRefParseOptions Options;
    // Supplies what the text leaves out: "16" read in 43/3/0 gives 43/3/16.
    TVerseRef Context;
    TVerseRef Start;
    TVerseRef Stop;
    std::string_view Match;
    // Last and defaulted, so rows that parse from the beginning can leave it out.
    std::size_t Pos = 0;
};

void ExpectParse(const TParseCase& Case) {
    SCOPED_TRACE(std::string(Case.Text));
    TBibleRef Ref;
    // The parser takes its context from the same field in which it returns the start.
    Ref.Start = Case.Context;
    const bool Found = ParseScriptureRef(Case.Text, Case.Pos, Ref, Case.Options);
    // Has to stop the check on a mismatch, because what follows assumes that Found and Match
    // agree.
    ASSERT_EQ(Found, !Case.Match.empty());
    // Holds after a failure too: the record is tied to the last text parsed, whether or not
    // something was found.
    EXPECT_TRUE(Ref.HasMatchIn(Case.Text));
    if (!Found) {
        EXPECT_EQ(Ref.MatchLength, 0);
        return;
    }
    EXPECT_EQ(RefText(Ref.Start), RefText(Case.Start));
    EXPECT_EQ(RefText(Ref.Stop), RefText(Case.Stop));
    ASSERT_LE(Ref.MatchEnd(), Case.Text.size());
    EXPECT_EQ(Case.Text.substr(Ref.MatchStart, Ref.MatchLength), Case.Match);
}

const TVerseRef kNone = 0;

// Books with one chapter take a lone number as the verse, so "Jude 5" is 65/1/5, and Psalm 151
// counts as a book of its own, 81, with chapter 1. Broken ranges differ in Stop: before a new book
// it equals the start, but before a clock time it stays 0.
TEST(BibleRefsParse, TypedReferences) {
    // A short end borrows the leading digits of the start: in 105-7 the 7 becomes 107. In 139-35
    // the 35 becomes 135, which is still before 139, so Stop stays 0 although the match covers
    // "-35" as well.
    const TParseCase Cases[] = {
        {"John 3:16", 0, 0, V(43, 3, 16), kNone, "John 3:16"},
        {"John 3:16-18", 0, 0, V(43, 3, 16), V(43, 3, 18), "John 3:16-18"},
        {"John 3:16-4:2", 0, 0, V(43, 3, 16), V(43, 4, 2), "John 3:16-4:2"},
        {"John 3:16,17", 0, 0, V(43, 3, 16), V(43, 3, 17), "John 3:16,17"},
        {"John 3-4", 0, 0, V(43, 3, 0), V(43, 4, 0), "John 3-4"},
        {"John 3:16 through 18", 0, 0, V(43, 3, 16), V(43, 3, 18), "John 3:16 through 18"},
        {"Jude 5", 0, 0, V(65, 1, 5), kNone, "Jude 5"},
        {"Philemon 2", 0, 0, V(57, 1, 2), kNone, "Philemon 2"},
        {"Obadiah 3", 0, 0, V(31, 1, 3), kNone, "Obadiah 3"},
        {"1 Cor. 13", 0, 0, V(46, 13, 0), kNone, "1 Cor. 13"},
        {"First John 3:16", 0, 0, V(62, 3, 16), kNone, "First John 3:16"},
        {"II Kings 2:11", 0, 0, V(12, 2, 11), kNone, "II Kings 2:11"},
        {"2Ki 2:11", 0, 0, V(12, 2, 11), kNone, "2Ki 2:11"},
        {"Gen. 1:1", 0, 0, V(1, 1, 1), kNone, "Gen. 1:1"},
        {"Song of Solomon 2:1", 0, 0, V(22, 2, 1), kNone, "Song of Solomon 2:1"},
        {"Est (Greek) 10:3", 0, 0, V(69, 10, 3), kNone, "Est (Greek) 10:3"},
        {"Rev 22:21", 0, 0, V(66, 22, 21), kNone, "Rev 22:21"},
        // Abbreviated end verses take the start's higher digits.
        {"Ps 119:105-7", 0, 0, V(19, 119, 105), V(19, 119, 107), "Ps 119:105-7"},
        {"John 3:16-8", 0, 0, V(43, 3, 16), V(43, 3, 18), "John 3:16-8"},
        // An end before its start is dropped; the reference is its start.
        {"Ps 119:139-35", 0, 0, V(19, 119, 139), kNone, "Ps 119:139-35"},
        {"John 3:18-16", 0, 0, V(43, 3, 18), kNone, "John 3:18-16"},
        {"Ps 119:105-3", 0, 0, V(19, 119, 105), kNone, "Ps 119:105-3"},
        {"Psalm 151", 0, 0, V(81, 1, 0), kNone, "Psalm 151"},
        {"Psalm 151:4", 0, 0, V(81, 1, 4), kNone, "Psalm 151:4"},
        {"Psalm 151", rpoNeedBook, 0, kNone, kNone, ""},
        // A new book after a range word ends the reference.
        {"John 3:16-1 John 2:3", 0, 0, V(43, 3, 16), V(43, 3, 16), "John 3:16"},
        // A range word whose end is no verse leaves the start alone.
        {"John 3:16-5:30 p.m.", 0, 0, V(43, 3, 16), kNone, "John 3:16"},
        {"John 3:16.", 0, 0, V(43, 3, 16), kNone, "John 3:16"},
        // Lenient: lower-case names, bare names and bare chapters.
        {"gen 1", rpoLenient, 0, V(1, 1, 0), kNone, "gen 1"},
        {"John", rpoLenient, 0, V(43, 0, 0), kNone, "John"},
        {"John", 0, 0, kNone, kNone, ""},
        {"16", rpoLenient, V(43, 3, 0), V(43, 3, 16), kNone, "16"},
        {"4:2", rpoLenient, V(43, 3, 16), V(43, 4, 2), kNone, "4:2"},
        {"jn 3:16", 0, 0, kNone, kNone, ""},
        {"jn 3:16", rpoLowerCaseBook, 0, V(43, 3, 16), kNone, "jn 3:16"},
        // Verse and chapter words.
        {"vv. 3", 0, V(43, 3, 1), V(43, 3, 3), kNone, "vv. 3"},
        {"ch. 4", rpoChapterWords, V(43, 3, 1), V(43, 4, 0), kNone, "ch. 4"},
    };
    for (const TParseCase& Case : Cases) ExpectParse(Case);
}

TEST(BibleRefsParse, TextsThatAreNoReferences) {
    // The word "the" before a book name or right after it rules a reference out, and so does
    // "p.m." after the numbers, even behind a book name. The last row holds a good reference, but
    // the attempt at position 0 ends at the paragraph tag.
    const TParseCase Cases[] = {
        {"John the Baptist", 0, 0, kNone, kNone, ""},
        {"John the Baptiser said", 0, 0, kNone, kNone, ""},
        {"through the Exodus 12 times", 0, 0, kNone, kNone, ""},
        {"as the Hebrews 11 heroes", 0, 0, kNone, kNone, ""},
        {"at 5:30 p.m.", 0, 0, kNone, kNone, ""},
        {"John 5:30 p.m.", 0, 0, kNone, kNone, ""},
        {"Is 5", 0, 0, kNone, kNone, ""},  // too short for Isaiah: a weak name
        {"1,000 men", 0, 0, kNone, kNone, ""},
        {"in 3.16 seconds", rpoSkipDecimals | rpoLenient, 0, kNone, kNone, ""},
        {"", 0, 0, kNone, kNone, ""},
        {"<p>John 3:16", 0, 0, kNone, kNone, ""},
    };
    for (const TParseCase& Case : Cases) ExpectParse(Case);
}

// The byte \x96 is a dash in Windows-1252. Its string is split in two because a hex escape takes
// in every hex digit that follows and would swallow the 18.
TEST(BibleRefsParse, RunningTextAndMarkup) {
    // Bold and italic tags are read through and stay part of the match, so "<i>John</i> 3:16"
    // matches from "John" on. In the row with position 8, parsing starts at "John" but the match
    // begins at 5, on "II". The last two rows start at the link text 16: it counts when the link
    // target also ends in verse 16, and is refused when the target says 17.
    const TParseCase Cases[] = {
        {"as in John 3:16 we read", 0, 0, V(43, 3, 16), kNone, "John 3:16"},
        {"See Rom. 8:28; also", 0, 0, V(45, 8, 28), kNone, "Rom. 8:28"},
        {"John <b>3:16</b>", 0, 0, V(43, 3, 16), kNone, "John <b>3:16"},
        {"<i>John</i> 3:16", 0, 0, V(43, 3, 16), kNone, "John</i> 3:16"},
        {"<a href=\"x\">John 3:16</a> and", 0, 0, V(43, 3, 16), kNone, "John 3:16", 12},
        {"John <span>3:16", 0, 0, kNone, kNone, ""},  // other tags end a reference
        {"John <span>3:16", rpoLenient, 0, V(43, 0, 0), kNone, "John"},
        {"John 3:16&ndash;18", 0, 0, V(43, 3, 16), V(43, 3, 18), "John 3:16&ndash;18"},
        {"John 3:16&mdash;18", 0, 0, V(43, 3, 16), V(43, 3, 18), "John 3:16&mdash;18"},
        {"John 3:16\x96"
         "18",
         0, 0, V(43, 3, 16), V(43, 3, 18),
         "John 3:16\x96"
         "18"},
        {"John&nbsp;3:16", 0, 0, V(43, 3, 16), kNone, "John&nbsp;3:16"},
        // An entity ends before a tag, which then ends the reference.
        {"John &amp<p>3:16", 0, 0, kNone, kNone, ""},
        {"John\n3:16", 0, 0, V(43, 3, 16), kNone, "John\n3:16"},
        {"John\n3:16", rpoSingleLine, 0, kNone, kNone, ""},
        {"Aboth 3:2 John 3:16", 0, 0, V(43, 3, 16), kNone, "John 3:16"},
        // The scanner parses in the middle of a page and may look back before its position.
        {"read II John 5 now", 0, 0, V(63, 1, 5), kNone, "II John 5", 8},
        {"see John 3:16", 0, 0, V(43, 3, 16), kNone, "John 3:16", 4},
        {"<a href=\"/v?ref=John%3A16\">16</a>", 0, V(43, 3, 1), V(43, 3, 16), kNone, "16", 27},
        {"<a href=\"/v?ref=John%3A17\">16</a>", 0, V(43, 3, 1), kNone, kNone, "", 27},
    };
    for (const TParseCase& Case : Cases) ExpectParse(Case);
}

TEST(BibleRefsParse, NonBiblicalWorksAreReadButNotReported) {
    const std::string_view Text = "Aboth 3:2";
    TBibleRef Ref;
    EXPECT_FALSE(ParseScriptureRef(Text, 0, Ref, 0));
    EXPECT_EQ(Ref.MatchLength, 0);
    // The match start moves to the end of the text, so a scan resumes after the work instead of
    // finding its numbers again.
    EXPECT_EQ(Ref.MatchStart, Text.size());
    // Start is filled in despite the false result, with a marker in place of a Bible book.
    EXPECT_EQ(Ref.Start, V(kNonBiblicalBook, 3, 2));
}

TEST(BibleRefsParse, FailureTellsWhereToResume) {
    TBibleRef Ref;
    EXPECT_FALSE(ParseScriptureRef("Is Paul", 0, Ref, 0));
    EXPECT_EQ(Ref.MatchStart, 3u);  // stopped at a capitalised word: the next attempt starts on it
    EXPECT_FALSE(ParseScriptureRef("what is this", 0, Ref, 0));
    // No capitalised word stops this attempt, so it runs through all 12 characters.
    EXPECT_EQ(Ref.MatchStart, 12u);
    const std::string_view Short = "John";
    EXPECT_FALSE(ParseScriptureRef(Short, 10, Ref, 0));  // a position past the end
    // Position 10 is brought back to the text's length, 4.
    EXPECT_EQ(Ref.MatchStart, Short.size());
}

// A list read as a sequence of calls on one text with one record.
TEST(BibleRefsParse, ListsContinueFromTheLastMatch) {
    // Each call starts where the last match ended and takes the missing parts from its result:
    // after 43/3/16, "18" keeps chapter 3, and "4:2" then replaces the chapter for what follows.
    const std::string_view Text = "John 3:16, 18; 4:2 and 6";
    TBibleRef Ref;
    ASSERT_TRUE(ParseScriptureRef(Text, 0, Ref, 0));
    EXPECT_EQ(Ref.Start, V(43, 3, 16));

    ASSERT_TRUE(ParseScriptureRef(Text, Ref.MatchEnd(), Ref, 0));
    EXPECT_EQ(Ref.Start, V(43, 3, 18));
    EXPECT_EQ(Text.substr(Ref.MatchStart, Ref.MatchLength), "18");

    ASSERT_TRUE(ParseScriptureRef(Text, Ref.MatchEnd(), Ref, 0));
    EXPECT_EQ(Ref.Start, V(43, 4, 2));
    EXPECT_EQ(Text.substr(Ref.MatchStart, Ref.MatchLength), "4:2");

    ASSERT_TRUE(ParseScriptureRef(Text, Ref.MatchEnd() + 1, Ref, 0));  // at "and"
    // The previous match had a verse, so "and" announces another verse: 6 is read as verse 6 of
    // chapter 4, not as chapter 6.
    EXPECT_EQ(Ref.Start, V(43, 4, 6));
    EXPECT_EQ(Text.substr(Ref.MatchStart, Ref.MatchLength), "6");
}

TEST(BibleRefsParse, VerseWordsContinueWithAnd) {
    const std::string_view Text = "vv. 3 and 5";
    TBibleRef Ref;
    Ref.Start = V(43, 3, 1);
    ASSERT_TRUE(ParseScriptureRef(Text, 0, Ref, 0));
    EXPECT_EQ(Ref.Start, V(43, 3, 3));
    // Position 6 is the "and", one blank after the match that ended at 5. The bare 5 is accepted
    // only because the record continues that match.
    ASSERT_TRUE(ParseScriptureRef(Text, 6, Ref, 0));
    EXPECT_EQ(Ref.Start, V(43, 3, 5));
}

TEST(BibleRefsParse, ContinuationNeedsTheSameText) {
    const std::string First = "John 3:16";
    TBibleRef Ref;
    ASSERT_TRUE(ParseScriptureRef(First, 0, Ref, 0));
    // The record's match belongs to First; another buffer starts afresh, whatever it holds.
    const auto Other = std::make_unique<std::string>("John 3:16, 18");
    // Position 9 is where the match in First ended, and both texts begin alike, but the record
    // compares the buffer and not the characters.
    EXPECT_FALSE(ParseScriptureRef(*Other, 9, Ref, 0));
    // The failed call has already tied the record to the other text.
    EXPECT_FALSE(Ref.HasMatchIn(First));
    // A continuation must start within a few characters of the last match.
    const std::string_view Far = "John 3:16 is here, 18";
    ASSERT_TRUE(ParseScriptureRef(Far, 0, Ref, 0));
    // Position 17 is the comma, eight characters beyond the match end at 9, which is too far for a
    // continuation.
    EXPECT_FALSE(ParseScriptureRef(Far, 17, Ref, 0));
}

TEST(BibleRefsParse, ReadsNothingOutsideItsText) {
    // Each text in its own exact-size buffer, so a sanitizer sees any read beyond either end.
    const std::string_view Texts[] = {
        "John",     "1",          "II",         "<",       "<b",   "</a",        "&",
        "&mdash",   "&mdash;",    "John 3:16-", "Jude 5,", ">16",  "John 3:16 ", "Psalm",
        "John the", "the Exodus", "5:30 p",     ",",       "and ", "3:",
    };
    for (const std::string_view Text : Texts) {
        // Holds no terminating zero, so reading even one character past the end leaves the
        // allocation.
        auto Buffer = std::make_unique<char[]>(Text.size());
        std::copy(Text.begin(), Text.end(), Buffer.get());
        const std::string_view Exact(Buffer.get(), Text.size());
        // Includes the position just past the last character, which callers reach after a match at
        // the end.
        for (std::size_t Pos = 0; Pos <= Exact.size(); ++Pos) {
            for (const TRefParseOptions Options : {0x0000, 0x0001, 0x0051, 0x0251, 0x0124}) {
                TBibleRef Ref;
                // A complete context lets bare numbers and verse words resolve, which leads the
                // parser further into these short texts.
                Ref.Start = V(43, 3, 16);
                ParseScriptureRef(Exact, Pos, Ref, Options);
                // The second call reuses the record at the place the first one reported, so
                // continuation and its look back are covered as well.
                ParseScriptureRef(Exact, Ref.MatchEnd(), Ref, Options);
                EXPECT_LE(Ref.MatchEnd(), Exact.size()) << Text;
            }
        }
    }
}

TEST(BibleRefsVerseRef, ParseVerseRefAndContext) {
    EXPECT_EQ(ParseVerseRef("gen 1"), V(1, 1, 0));
    EXPECT_EQ(ParseVerseRef("John 3:16-18"), V(43, 3, 16));  // the start only
    EXPECT_EQ(ParseVerseRef("no reference"), 0u);
    // The parser leaves a nonzero Start for such a work, yet the result here is 0, as for text
    // without a reference.
    EXPECT_EQ(ParseVerseRef("Aboth 3:2"), 0u);
    EXPECT_EQ(ParseVerseRefIn("16", V(43, 3, 0)), V(43, 3, 16));
    EXPECT_EQ(ParseVerseRefIn("4", V(43, 3, 0)), V(43, 3, 4));
}

TEST(BibleRefsFindRange, FirstRangeOrFirstWithAVerse) {
    struct TCase {
        std::string_view Text;
        // Prefers the first range with a verse, but falls back to the first one without: "see John
        // 3" still gives 43/3/0.
        bool VerseRequired;
        TVerseRange Range;
    };
    const TCase Cases[] = {
        {"see John 3 and John 3:16", false, {V(43, 3, 0), 0}},
        {"see John 3 and John 3:16", true, {V(43, 3, 16), 0}},
        {"see John 3", true, {V(43, 3, 0), 0}},
        {"Genesis 50:26-Exodus 1:1", false, {V(1, 50, 26), V(2, 1, 1)}},
        {"John 3:16-Acts 2", false, {V(43, 3, 16), V(44, 2, 0)}},
        {"nothing here", false, {0, 0}},
        {"", true, {0, 0}},
    };
    for (const TCase& Case : Cases) {
        // Starts with nonzero values so that a failed search has to clear both ends to pass.
        TVerseRange Range{1, 1};
        // A single parse ends at a new book name, so a range across books is put together from two
        // references: "Genesis 50:26-Exodus 1:1" becomes 1/50/26 to 2/1/1.
        const bool Found = FindRefRange(Case.Text, 0, Case.VerseRequired, Range);
        EXPECT_EQ(Found, Case.Range.Start != 0) << Case.Text;
        EXPECT_EQ(RefText(Range.Start), RefText(Case.Range.Start)) << Case.Text;
        EXPECT_EQ(RefText(Range.Stop), RefText(Case.Range.Stop)) << Case.Text;
    }
}

TEST(BibleRefsFindRange, AmbiguousWordsNeedAChapterWhenVersesAreRequired) {
    TVerseRange Range;
    EXPECT_TRUE(FindRefRange("Acts", 0, false, Range));
    // Without the verse requirement a bare book name is enough, and chapter and verse stay 0.
    EXPECT_EQ(Range.Start, V(44, 0, 0));
    EXPECT_FALSE(FindRefRange("acts of kindness", 0, true, Range));
    // Lower-case "job" may be the ordinary word and is refused even with a number; the capital in
    // "Job 3" makes it a book.
    EXPECT_FALSE(FindRefRange("job 3", 0, true, Range));
    EXPECT_TRUE(FindRefRange("Job 3", 0, true, Range));
    EXPECT_EQ(Range.Start, V(18, 3, 0));
}

// The printed form of a range reads back as the same verses.
TEST(BibleRefsFindRange, RangeTextsReadBack) {
    const TVerseRange Ranges[] = {
        {V(43, 3, 16), 0},           {V(43, 3, 16), V(43, 3, 18)},
        {V(43, 3, 16), V(43, 4, 2)}, {V(43, 3, 0), V(43, 4, 0)},
        {V(43, 3, 16), V(43, 4, 0)}, {V(43, 3, 0), V(43, 3, 5)},
        {V(43, 3, 0), V(43, 4, 5)},  {V(43, 3, 16), V(43, 3, 0)},
        {V(1, 50, 26), V(2, 1, 1)},  {V(19, 119, 1), V(19, 119, 176)},
        {V(65, 1, 3), V(65, 1, 5)},  {V(46, 13, 0), 0},
        {V(81, 1, 1), V(81, 1, 4)},
    };
    // Takes the first step of a forward walk and of a backward walk, each with its own cursor.
    // Ranges are compared by the verses they reach, so two spellings of the same range count as
    // equal even if their Start and Stop differ.
    auto Covered = [](const TVerseRange& Range) {
        TVerseCursor Forward{Range.Start, Range.Stop, 0}, Back{Range.Start, Range.Stop, 0};
        return std::make_pair(NextVerseInRange(Forward), PrevVerseInRange(Back));
    };
    for (const TVerseRange& Range : Ranges) {
        for (int32_t Form = 0; Form <= 2; ++Form) {
            const std::string Text = RangeToText(Range, Form, false);
            TVerseRange Read;
            // Has to stop on failure, since Read would hold no range to compare.
            ASSERT_TRUE(FindRefRange(Text, 0, false, Read)) << Text;
            EXPECT_EQ(Covered(Read), Covered(Range)) << Text;
        }
    }
}

TEST(BibleRefsGroups, PushAndPopRanges) {
    TBibleRef Ref;
    Ref.Start = V(43, 3, 16);
    Ref.Stop = V(43, 3, 18);
    // Saves the current range on a stack and begins a new one: Start comes from the saved start or
    // the saved context, or from the old stop when neither is set, and Stop is cleared.
    PushRange(Ref);
    EXPECT_EQ(Ref.Start, V(43, 3, 18));  // no saved start or context: the stop
    EXPECT_EQ(Ref.Stop, 0u);
    Ref.SavedContext = V(1, 1, 1);
    Ref.Start = V(2, 2, 2);
    PushRange(Ref);
    EXPECT_EQ(Ref.Start, V(1, 1, 1));
    Ref.SavedStart = V(3, 3, 3);
    PushRange(Ref);
    EXPECT_EQ(Ref.Start, V(3, 3, 3));
    ASSERT_EQ(Ref.Ranges.size(), 3u);

    // Ranges come back in reverse order: 1/1/1, then 2/2/2, then the first range with its stop.
    EXPECT_TRUE(PopRange(Ref, false));
    EXPECT_EQ(Ref.Start, V(1, 1, 1));
    // With true, the restored start is also copied to the saved context, as the check two lines
    // below shows.
    EXPECT_TRUE(PopRange(Ref, true));
    EXPECT_EQ(Ref.Start, V(2, 2, 2));
    EXPECT_EQ(Ref.SavedContext, V(2, 2, 2));
    EXPECT_TRUE(PopRange(Ref, false));
    EXPECT_EQ(Ref.Start, V(43, 3, 16));
    EXPECT_EQ(Ref.Stop, V(43, 3, 18));
    // An empty stack gives false instead of raising.
    EXPECT_FALSE(PopRange(Ref, false));
}

TEST(BibleRefsVocabulary, LookupBookName) {
    struct TCase {
        std::string_view Text;
        bool Strict;
        bool Found;
        int32_t Book;
    };
    // A negative number marks a weak name: "Is" gives -23 where "Isa" gives 23. "First" is found
    // with book 0, because it is a known word but names no book by itself. Strict lookup refuses a
    // longer word that merely begins like a name, such as "Revelations".
    const TCase Cases[] = {
        {"Gen.", false, true, 1},
        {"Gen.", true, true, 1},
        {"jo", false, true, 43},
        {"Is", true, true, -23},
        {"Isa", true, true, 23},
        {"Song", true, true, 22},
        {"2Ki", false, true, 12},
        {"2 Ki", false, true, 12},
        {"1Cor", false, true, 46},
        {"Genesis", true, true, 1},
        {"Ge", true, true, 1},
        {"Prayer", true, true, -74},
        {"Aboth", true, true, 85},
        {"First", true, true, 0},
        {"Est(Greek)", true, true, 69},
        {"G", false, false, 0},
        {"x.", true, false, 0},
        {"Paul", true, false, 0},
        {"Revelations", true, false, 0},
        {"thesongofthethreechildrenx", true, false, 0},
        // The one search mixes prefix and whole-name comparisons; these two land on Jude.
        {"ju", false, true, 65},
        {"jud", false, true, 65},
    };
    for (const TCase& Case : Cases) {
        int32_t Book = -1;
        EXPECT_EQ(LookupBookName(Case.Text, Book, Case.Strict), Case.Found) << Case.Text;
        // The book number is compared only for names that were found.
        if (Case.Found) {
            EXPECT_EQ(Book, Case.Book) << Case.Text;
        }
    }
}

TEST(BibleRefsVocabulary, WordsAndNumbers) {
    EXPECT_TRUE(IsAmbiguousWord("job"));
    EXPECT_TRUE(IsAmbiguousWord("Son."));
    EXPECT_TRUE(IsAmbiguousWord("Phil ip"));
    EXPECT_FALSE(IsAmbiguousWord("Acts"));
    EXPECT_TRUE(IsNonBookWord("song"));
    // Case matters here, unlike in many of the other lookups: "song" is an ordinary word, "Song"
    // can be a book.
    EXPECT_FALSE(IsNonBookWord("Song"));

    // The value comes back as a digit string, with "0" for anything that is not an ordinal from 1
    // to 4 or "VI" among these rows. "First" counts, but lower-case "first" does not.
    const std::pair<std::string_view, std::string_view> Ordinals[] = {
        {"II", "2"},     {"IV", "4"},    {"VI", "6"},    {"I", "1"},  {"First", "1"},
        {"Fourth", "4"}, {"first", "0"}, {"Fifth", "0"}, {"IX", "0"}, {"", "0"},
    };
    for (const auto& [Word, Value] : Ordinals) EXPECT_EQ(OrdinalValue(Word), Value) << Word;

    // A verse number may carry one letter, "f" or "ff.", so "5a" is 5, but "12ab" is 0. A leading
    // zero, a comma or a value too large for 32 bits, like 99999999999, also gives 0.
    const std::pair<std::string_view, int32_t> Numbers[] = {
        {"16ff.", 16}, {"5a", 5}, {"16f", 16},  {"16", 16},         {"0", 0},
        {"05", 0},     {"", 0},   {"1,000", 0}, {"99999999999", 0}, {"12ab", 0},
    };
    for (const auto& [Token, Value] : Numbers) EXPECT_EQ(TokenNumber(Token), Value) << Token;

    int32_t Index = -1;
    const std::string_view Sorted[] = {"b", "d", "f"};
    EXPECT_TRUE(FindSortedString(Sorted, "d", Index));
    EXPECT_EQ(Index, 1);
    EXPECT_FALSE(FindSortedString(Sorted, "e", Index));
    // On a miss the index is the insertion point: "e" belongs between "d" at 1 and "f" at 2.
    EXPECT_EQ(Index, 2);
}

TEST(BibleRefsVocabulary, TokenKinds) {
    // These two contexts decide what "and" means in a continued list: after a verse it announces a
    // verse, after a whole chapter another chapter. Outside a continuation it is a plain word.
    const TVerseRef WithVerse = V(43, 3, 16), NoVerse = V(43, 3, 0);
    struct TCase {
        std::string_view Token;
        TRefParseOptions Options;
        bool Continuing;
        TVerseRef Context;
        TTokenKind Kind;
    };
    // "ch." and "chapters" count as chapter words only with rpoChapterWords, while verse words
    // need no option. The bytes \x96 and \x97 are single-byte dashes and act like a hyphen.
    const TCase Cases[] = {
        {" ", 0, false, 0, tkBlank},
        {",", 0, false, 0, tkComma},
        {"-", 0, false, 0, tkRange},
        {"\x96", 0, false, 0, tkRange},
        {"\x97", 0, false, 0, tkRange},
        {"Through", 0, false, 0, tkRange},
        {"thru", 0, false, 0, tkRange},
        {"3:16", 0, false, 0, tkNumber},
        {"John", 0, false, 0, tkWord},
        {"vv.", 0, false, 0, tkVerseWord},
        {"Verses", 0, false, 0, tkVerseWord},
        {"ch.", 0, false, 0, tkWord},
        {"ch.", rpoChapterWords, false, 0, tkChapterWord},
        {"chapters", rpoChapterWords, false, 0, tkChapterWord},
        {"and", 0, false, WithVerse, tkWord},
        {"and", 0, true, WithVerse, tkVerseWord},
        {"and", 0, true, NoVerse, tkChapterWord},
        {";", 0, false, 0, tkWord},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(GetTokenType(Case.Token, Case.Options, Case.Continuing, Case.Context), Case.Kind)
            << Case.Token;
}

}  // namespace
}  // namespace orinthe
