/*
 * Checks the decisions a Bible or commentary frame makes when it opens: which position to start
 * at, which verse its box shows, and whether Strong's numbers are visible. The fixture's small
 * books of John supply the positions. In the Bible, John 3:1 to 3:36 are positions 1 to 36 and
 * chapter 4 begins at 37; in the commentary one entry covers several verses.
 */
#include "reading/Frames/Core/ScriptureFrameCore.h"

#include <gtest/gtest.h>

#include "engine/Books/MapFiles.h"
#include "foundation/Scripture/BibleUtils.h"
#include "readingcore/ReadingFixtures.h"

namespace orinthe::test {

namespace {

TVerseRef John(int32_t chapter, int32_t verse) {
    return MakeVerseRef(43, chapter, verse);
}

}  // namespace

TEST(ScriptureFrameCoreTest, TheCommentaryBoxKeepsTheRequestedVerseWhileTheEntryHoldsIt) {
    TReadingFixture fixture;
    auto reader = fixture.Open(JohnCommentary(12), "comm");
    const auto target = CommentaryTarget(*reader, John(3, 16));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->Position, 2);
    // The box function takes the request by reference and may clear it, so the test works on its
    // own copy. Entry 2 contains 3:16 and leaves the request alone; entry 3 begins at 3:22 and
    // resets it to 0.
    TVerseRef requested = target->Verse;
    EXPECT_EQ(CommentaryBoxVerse(*reader, 2, requested), John(3, 16));
    EXPECT_EQ(requested, John(3, 16));
    // The next entry shows its first verse and forgets the request.
    EXPECT_EQ(CommentaryBoxVerse(*reader, 3, requested), John(3, 22));
    EXPECT_EQ(requested, 0u);
    // A Bible book it lacks.
    EXPECT_FALSE(CommentaryTarget(*reader, MakeVerseRef(1, 1, 1)));
    EXPECT_FALSE(CommentaryTarget(*reader, 0));
}

TEST(ScriptureFrameCoreTest, StartPositions) {
    TReadingFixture fixture;
    auto bible = fixture.Open(JohnBible(11), "bible");
    auto comm = fixture.Open(JohnCommentary(12), "comm");
    struct TCase {
        const char* Name;
        bool Bible;
        TParamLines Params;
        TScriptureStartInput Input;
        int32_t Position;
    };
    // A negative section number carries a verse reference with its sign turned, while a positive
    // one is a position. For the Bible this value therefore leads to position 16.
    const int32_t verse316 = -static_cast<int32_t>(John(3, 16));
    // The input's first number is the place asked for, -1 for none, followed by whether the window
    // is linked and the linked verse. A readable ref wins over sec; an unreadable one leaves sec
    // in force. The linked verse is used when no place was given, so {20, true, John(3, 5)} starts
    // at 20 and not at 5. If nothing applies, or the book lacks the verse, the start is 1.
    const TCase cases[] = {
        {"ref beats sec", false, {"ref=John 3:16", "sec=1"}, {1, false, 0, 0}, 2},
        {"bad ref keeps sec", false, {"ref=nothing", "sec=3"}, {3, false, 0, 0}, 3},
        {"linked without a place", false, {}, {-1, true, John(3, 30), 0}, 3},
        {"linked with a place", false, {}, {1, true, John(3, 30), 0}, 1},
        {"first verse", false, {}, {-1, false, 0, 0}, 1},
        {"bible: negative sec",
         true,
         {"sec=" + std::to_string(verse316)},
         {verse316, false, 0, 0},
         16},
        {"bible: ref", true, {"ref=Jn 4:2"}, {-1, false, 0, 0}, 38},
        {"bible: chapter only", true, {"ref=John 4"}, {-1, false, 0, 0}, 37},
        {"bible: linked", true, {}, {-1, true, John(3, 5), 0}, 5},
        {"bible: linked, sec verse wins", true, {}, {verse316, true, John(3, 5), 0}, 16},
        {"bible: position", true, {"sec=20"}, {20, true, John(3, 5), 0}, 20},
        {"bible: nothing", true, {}, {-1, false, 0, 0}, 1},
        {"bible: a verse it lacks", true, {"ref=Gen 1:1"}, {-1, false, 0, 0}, 1},
    };
    for (const TCase& c : cases) {
        const int32_t p = c.Bible ? BibleStartPosition(*bible, c.Params, c.Input)
                                  : CommentaryStartPosition(*comm, c.Params, c.Input);
        EXPECT_EQ(p, c.Position) << c.Name;
    }
}

TEST(ScriptureFrameCoreTest, AVersePastAChaptersEndStaysInThatChapter) {
    TReadingFixture fixture;
    auto bible = fixture.Open(JohnBible(11), "bible");
    // The chapter ends at verse 36, so 3:40 does not exist. The checks ask for some position from
    // 1 to 36, without fixing which, so that the target cannot slip into chapter 4 at 37.
    const auto past = BibleTarget(*bible, John(3, 40));
    ASSERT_TRUE(past);
    EXPECT_EQ(VerseRefChapter(past->Verse), 3);
    EXPECT_GE(past->Position, 1);
    EXPECT_LE(past->Position, 36);
    const auto exact = BibleTarget(*bible, John(4, 2));
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->Position, 38);
    EXPECT_FALSE(BibleTarget(*bible, MakeVerseRef(1, 1, 1))) << "the Bible lacks Genesis";
    EXPECT_EQ(VerseAtPosition(*bible, 16), John(3, 16));
    EXPECT_EQ(VerseAtPosition(*bible, -1), 0u);
}

TEST(ScriptureFrameCoreTest, StrongsAtTheStart) {
    struct TCase {
        bool Interlinear, Has, Desktop;
        TParamLines Params;
        bool Shown;
    };
    // The rules apply in order. An interlinear book shows the numbers even against showstrongs=0,
    // and a book without them shows none even after a search for one. After that showstrongs
    // decides, then strongssearched turns them on, and with neither parameter the Desktop flag is
    // the answer.
    const TCase cases[] = {
        {true, false, false, {"showstrongs=0"}, true},
        {false, false, true, {"strongssearched=G25"}, false},
        {false, true, false, {}, false},
        {false, true, true, {}, true},
        {false, true, false, {"strongssearched=G25"}, true},
        {false, true, true, {"strongssearched=G25", "showstrongs=0"}, false},
        {false, true, true, {"showstrongs=0"}, false},
        {false, true, false, {"showstrongs=1"}, true},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(StrongsShownAtStart(c.Interlinear, c.Has, c.Desktop, c.Params), c.Shown)
            << c.Interlinear << c.Has << c.Desktop << " " << (c.Params.empty() ? "" : c.Params[0]);
    }
}

}  // namespace orinthe::test
