/*
 * Tests the part of a book frame that needs no window: where a book opens, what link parameters
 * change, how a move scrolls and how sections step. SetBook must come first, because positions,
 * anchors and links are worked out from that book. Position and Section are then set directly to
 * stand for what the frame shows, and later calls answer from them. For a volume of a set,
 * positions count through the whole set, while links and page anchors use the volume's own
 * numbers.
 */
#include "reading/Frames/Core/BookFrameCore.h"

#include <gtest/gtest.h>

#include "engine/Readers/BookReadingUtils.h"
#include "engine/SetFixtures.h"
#include "foundation/Links/LinkUtils.h"
#include "readingcore/ReadingFixtures.h"
#include "shell/Content/Core/ContentLinks.h"

namespace orinthe::test {

namespace {

class BookFrameCoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const TBookDesc desc = SectionedBook();
        Core.SetBook(LibraryBookOf(desc, "Sections"), Fixture.Open(desc, "sections"));
    }
    // Declared before Core so that it is destroyed after it, since Core holds the reader that the
    // fixture opened.
    TReadingFixture Fixture;
    TBookFrameCore Core;
};

}  // namespace

// GetStartPosition answers -1 when the parameters lead nowhere, and StartPositionOrFirst turns
// just that value into the first topic entry, at 10. Other results pass through, even 0 and -5. A
// known bookmark wins over a TocPath wherever it stands in the list: Chapter A alone gives 10,
// with bookmark=named 40. An unknown bookmark falls back to the TocPath, whose levels are parted
// by a backslash.
TEST_F(BookFrameCoreTest, StartPositionsFollowTheParameters) {
    struct TCase {
        TParamLines Params;
        int32_t Start;
        int32_t StartOrFirst;
    };
    const TCase cases[] = {
        {{"sec=5"}, 5, 5},
        {{"sec=59"}, 59, 59},
        {{"sec=60"}, -1, 10},  // past the end: the first topic entry
        {{"sec=abc"}, -1, 10},
        {{"sec=-1"}, -1, 10},
        {{"sec=-5"}, -5, -5},  // a verse of a Bible passes untouched
        {{"sec=5", "block=2"}, 5, 5},
        {{"block=1a#x"}, 50, 50},
        {{"block=zz"}, 0, 0},  // unreadable: section 1
        {{"block=40"}, -1, 10},
        {{"TocPath=Chapter A"}, 10, 10},
        {{"TocPath=Chapter A\\A & B = #1 %"}, 12, 12},
        {{"TocPath=Nowhere"}, -1, 10},
        {{"TocPath=Chapter A", "bookmark=named"}, 40, 40},
        {{"bookmark=unknown", "TocPath=Chapter B"}, 30, 30},
        {{}, -1, 10},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Params.empty() ? std::string("(none)") : c.Params.front());
        EXPECT_EQ(Core.GetStartPosition(c.Params), c.Start);
        EXPECT_EQ(Core.StartPositionOrFirst(c.Params), c.StartOrFirst);
    }
}

// With no topic entry to fall back on, the start is 1 and not 0, nor the -1 that means no
// position.
TEST(BookFrameCoreStartTest, ABookWithoutTopicEntriesStartsAtPositionOne) {
    TReadingFixture fixture;
    const TBookDesc desc = SmallBook(TBookType::btLiterature);
    TBookFrameCore core;
    core.SetBook(LibraryBookOf(desc, "Sections"), fixture.Open(desc, "small"));
    EXPECT_EQ(core.StartPositionOrFirst({}), 1);
}

TEST_F(BookFrameCoreTest, ApplyParametersTakesThePenTheHitsAndThePanes) {
    TFrameOptions options;
    // Stands for a page already on screen. ApplyParameters sets Section to -1 when that page must
    // be rendered again.
    Core.Section = 4;
    TAppliedParameters a = Core.ApplyParameters({"hl=xyz", "toc=1"}, options);
    EXPECT_TRUE(a.PenChanged);
    // Fresh options get the default pen written back into them, and PenChanged reports it. Below,
    // the pen 3 is already set, so it is taken over into Core unchanged.
    EXPECT_EQ(options.HighlightColor, kDefaultPen);
    EXPECT_EQ(Core.Pen, kDefaultPen);
    EXPECT_TRUE(a.ShowTOC);
    EXPECT_FALSE(a.OpenNotes);
    EXPECT_EQ(Core.HitText, "xyz");
    EXPECT_EQ(Core.Section, -1);  // new hits render the page again

    Core.Section = 4;
    options.HighlightColor = 3;
    a = Core.ApplyParameters({"hl=xyz"}, options);
    EXPECT_FALSE(a.PenChanged);
    EXPECT_EQ(Core.Pen, 3);
    EXPECT_EQ(Core.Section, 4);  // the same hits keep the page

    // A notes pane to open keeps the hits as they were.
    a = Core.ApplyParameters({"notes=1", "hl="}, options);
    EXPECT_TRUE(a.OpenNotes);
    EXPECT_EQ(Core.HitText, "xyz");
}

// The rule is settled in steps. A toc parameter decides first, so toc=0 hides the pane even for a
// book that always shows it, and toc=1 shows it for a single entry. Next comes the book's own
// AlwaysShowTOC. After that a single entry hides the pane, and otherwise the option for the book's
// type decides: ShowTOCLit for literature, ShowTOC for a commentary.
TEST(BookFrameCoreTocTest, TheTocPaneRule) {
    struct TCase {
        TBookType Type;
        bool ShowTOC, ShowTOCLit, Always;
        int32_t Count;
        TParamLines Params;
        bool Shown;
    };
    const TCase cases[] = {
        {TBookType::btLiterature, false, true, false, 5, {}, true},
        {TBookType::btLiterature, true, false, false, 5, {}, false},
        {TBookType::btCommentary, true, false, false, 5, {}, true},
        {TBookType::btCommentary, false, true, false, 5, {}, false},
        {TBookType::btLiterature, false, true, false, 1, {}, false},  // one entry
        {TBookType::btCommentary, false, false, true, 1, {}, true},   // always
        {TBookType::btCommentary, false, false, true, 5, {"toc=0"}, false},
        {TBookType::btLiterature, false, true, false, 5, {"toc=0"}, false},
        {TBookType::btCommentary, false, false, false, 1, {"toc=1"}, true},
    };
    for (const TCase& c : cases) {
        TLibraryBook book;
        book.BookType = c.Type;
        book.AlwaysShowTOC = c.Always;
        TFrameOptions options;
        options.ShowTOC = c.ShowTOC;
        options.ShowTOCLit = c.ShowTOCLit;
        EXPECT_EQ(TBookFrameCore::TOCShownAtSetup(book, options, c.Count, c.Params), c.Shown)
            << static_cast<int>(c.Type) << c.ShowTOC << c.ShowTOCLit << c.Always << c.Count;
    }
}

// The link is written from the frame's state and not copied from the parameters. Position 12
// replaces sec=3, the pane's visibility replaces toc=1, and pub and book are filled in from the
// open book when the parameters lack them. The hits and defbible are dropped. The awkward path
// holds &, =, # and %, which have a meaning in a link, so it comes back whole only if it is
// encoded.
TEST_F(BookFrameCoreTest, TheContentLinkRestoresItsParameters) {
    const std::string awkward = "A & B = #1 %";
    struct TCase {
        TParamLines Params;
        bool TOCVisible;
        std::string TocPath;
        std::string Toc;
    };
    const TCase cases[] = {
        {{"pub=8", "book=3", "sec=3", "hl=abc", "defbible=1", "TocPath=" + awkward},
         true,
         awkward,
         "1"},
        {{"bookmark=named", "toc=1"}, false, "", "0"},
    };
    for (const TCase& c : cases) {
        TParamLines params = c.Params;
        Core.Position = 12;
        const std::string url = Core.GetContentURL(params, c.TOCVisible);
        const TURLInfo info = ParseContentURL(url);
        ASSERT_EQ(info.Kind, ckBook) << url;
        const TParamLines back = ReadBookContentBody(info.Text);
        EXPECT_EQ(GetParamValue(back, "pub"), "8");
        EXPECT_EQ(GetParamValue(back, "book"), "3");
        EXPECT_EQ(GetParamValue(back, "sec"), "12");
        EXPECT_EQ(GetParamValue(back, "toc"), c.Toc);
        EXPECT_EQ(GetParamValue(back, "TocPath"), c.TocPath);
        EXPECT_EQ(FindParam(back, "hl"), -1);
        EXPECT_EQ(FindParam(back, "defbible"), -1);
        // The restored parameters open where the frame was.
        TParamLines again = back;
        // In the second case the frame was opened by bookmark=named, which on its own leads to 40.
        // The position written in the link must win, or the frame would reopen at the bookmark.
        EXPECT_EQ(Core.GetStartPosition(again), 12);
    }
}

// Centred asks for a range from the position to the end of its section, so 4 gives fs4 to fs5.
// Keep scrolls only if the place is hidden. With Keep but without ToTop, position 4 aims at fs6,
// just past its section, while 5, the last position of the section, aims at itself with
// BottomFirst set.
TEST_F(BookFrameCoreTest, MovesPlanTheirScroll) {
    struct TCase {
        int32_t Position;
        bool ToTop, Centred, Keep;
        TScrollPlan::TRule Rule;
        std::string Anchor, EndAnchor;
        bool PlanToTop, OnlyIfHidden, BottomFirst;
    };
    // Section 3 holds positions 4 and 5.
    const TCase cases[] = {
        {4, true, false, false, TScrollPlan::spAnchor, "fs4", "", true, false, false},
        {4, false, false, false, TScrollPlan::spAnchor, "fs4", "", false, false, false},
        {4, true, false, true, TScrollPlan::spAnchor, "fs4", "", true, true, false},
        {4, false, false, true, TScrollPlan::spAnchor, "fs6", "", false, true,
         false},  // after the "verse"
        {5, false, false, true, TScrollPlan::spAnchor, "fs5", "", false, true, true},
        {4, false, true, false, TScrollPlan::spRange, "fs4", "fs5", false, false, false},
        {5, false, true, false, TScrollPlan::spRange, "fs5", "fs5", false, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Position);
        const TScrollPlan p = Core.PlanScroll(c.Position, c.ToTop, c.Centred, c.Keep);
        EXPECT_EQ(p.Rule, c.Rule);
        EXPECT_EQ(p.Anchor, c.Anchor);
        EXPECT_EQ(p.EndAnchor, c.EndAnchor);
        EXPECT_EQ(p.ToTop, c.PlanToTop);
        EXPECT_EQ(p.OnlyIfHidden, c.OnlyIfHidden);
        EXPECT_EQ(p.BottomFirst, c.BottomFirst);
    }
}

// StepSection returns a position and not a section number: one step back from section 30 gives 56.
// A step past the end gives -1. The last position is 59, so 60 is the first one out of range.
TEST_F(BookFrameCoreTest, SectionStepsStopAtTheEnds) {
    Core.Section = 1;
    EXPECT_FALSE(Core.CanGoPrevious());
    EXPECT_TRUE(Core.CanGoNext());
    EXPECT_EQ(Core.StepSection(1), 2);
    Core.Section = 30;
    EXPECT_TRUE(Core.CanGoPrevious());
    EXPECT_FALSE(Core.CanGoNext());
    EXPECT_EQ(Core.StepSection(1), -1);
    EXPECT_EQ(Core.StepSection(-1), 56);
    EXPECT_EQ(Core.PositionOfAnchor("fs17"), 17);
    // An anchor without a readable number gives -1, so a caller can tell it from a real position.
    EXPECT_EQ(Core.PositionOfAnchor("fsx"), -1);
    EXPECT_TRUE(Core.OutOfRange(60));
    EXPECT_FALSE(Core.OutOfRange(59));
}

TEST(BookFrameCoreSetTest, SetVolumesConvertPositionsAtTheirEdges) {
    TSetFixture set;
    // Not a Bible, so a later volume starts at its own first section.
    TLibraryBookPtr volume = set.VolumeBook(1);
    // Set before the reader is opened and before SetBook, so that both see a commentary.
    volume->BookType = TBookType::btCommentary;
    TBookFrameCore core;
    core.SetBook(volume, OpenBookReader(volume, *set.Manager, set.Openers()),
                 set.Manager->GetFirstInstalledVolume(*set.Set()));
    ASSERT_TRUE(core.IsSetVolume());
    struct TCase {
        TParamLines Params;
        int32_t Start;
    };
    // A sec counts within the volume and the result within the set: 5 + 2 = 7 and 5 + 3 = 8. sec=4
    // would be 9, which lies past the volume's last position, so it gives -1 and does not run on
    // into another volume.
    const TCase cases[] = {
        {{"sec=2"}, 7},                           // volume 1 starts at set position 5
        {{"sec=3"}, 8},         {{"sec=4"}, -1},  // not inside volume 1
        {{"bookmark=mark"}, 7}, {{}, 5},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(core.GetStartPosition(c.Params), c.Start)
            << (c.Params.empty() ? "(none)" : c.Params.front());
    // Anchors of the page are the volume's; the content link writes the volume's position.
    EXPECT_EQ(core.PositionOfAnchor("fs2"), 7);
    EXPECT_EQ(core.AnchorOf(7), "fs2");
    core.Position = 7;
    TParamLines params;
    const TParamLines back =
        ReadBookContentBody(ParseContentURL(core.GetContentURL(params, false)).Text);
    // The way back subtracts the volume's start, 7 - 5 = 2, and the link names the volume as book
    // 2. Writing 7 here would reopen the volume at a place it does not have.
    EXPECT_EQ(GetParamValue(back, "sec"), "2");
    EXPECT_EQ(GetParamValue(back, "book"), "2");
}

}  // namespace orinthe::test
