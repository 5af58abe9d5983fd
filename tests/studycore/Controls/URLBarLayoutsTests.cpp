// The row of a URL bar from fake widths (10 pixels a character, buttons 16 wide): layout
// arithmetic, hit tests, scrolling clamped to the row's ends with the buttons' states, and the
// press / move / release steps of buttons and items.
#include "study/Controls/Core/URLBarLayouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orinthe {
namespace {

int32_t FakeWidth(const std::string& caption) {
    return 10 * static_cast<int32_t>(caption.size());
}

// Items "Genesis" (70), "Exodus" (60, link "ex"), "Lev" (30, link "lev"), spacing 6: the row is
// 70 + 60 + 30 + 3 * 6 - 1 = 177 wide.
TURLBarLayout Row(int32_t clientWidth) {
    TURLBarLayout row;
    row.SetButtonWidth(16);
    row.AddItem("Genesis", "");
    row.AddItem("Exodus", "ex");
    row.AddItem("Lev", "lev");
    row.Layout(clientWidth, FakeWidth);
    return row;
}

TEST(URLBarLayout, ARowThatFitsShowsNoButtonsAndNeverScrolls) {
    TURLBarLayout row = Row(177);
    EXPECT_EQ(row.TotalWidth(), 177);
    EXPECT_FALSE(row.Scrollable());
    EXPECT_EQ(row.TextArea(), (TURLSpan{0, 177}));
    EXPECT_EQ(row.ItemRect(0), (TURLSpan{2, 72}));
    EXPECT_EQ(row.ItemRect(1), (TURLSpan{78, 138}));
    EXPECT_EQ(row.ItemRect(2), (TURLSpan{144, 174}));
    EXPECT_EQ(row.ButtonAt(0), TURLButton::ubNone);
    EXPECT_FALSE(row.Scroll(10));
    EXPECT_FALSE(row.Scroll(-10));
    EXPECT_EQ(row.ScrollPos(), 0);
    EXPECT_FALSE(row.ButtonEnabled(TURLButton::ubLeft));
    EXPECT_FALSE(row.ButtonEnabled(TURLButton::ubRight));
    row.Press(0);
    EXPECT_FALSE(row.TimerRunning());
    EXPECT_EQ(row.VisibleItems(), (std::vector<int32_t>{0, 1, 2}));
}

TEST(URLBarLayout, AWiderRowLeavesRoomForTheButtons) {
    TURLBarLayout row = Row(100);
    ASSERT_TRUE(row.Scrollable());
    EXPECT_EQ(row.TextArea(), (TURLSpan{16, 84}));
    EXPECT_EQ(row.ButtonRect(TURLButton::ubLeft), (TURLSpan{0, 16}));
    EXPECT_EQ(row.ButtonRect(TURLButton::ubRight), (TURLSpan{84, 100}));
    EXPECT_EQ(row.ItemRect(0), (TURLSpan{18, 88}));
    EXPECT_EQ(row.ItemRect(1), (TURLSpan{94, 154}));
    EXPECT_EQ(row.MaxScrollPos(), 177 - 68);
    EXPECT_FALSE(row.ButtonEnabled(TURLButton::ubLeft));
    EXPECT_TRUE(row.ButtonEnabled(TURLButton::ubRight));
    // Hit tests are clipped to the text area: the part of "Genesis" under the right button is
    // the button.
    struct TCase {
        int32_t X, Item;
        TURLButton Button;
    };
    const std::vector<TCase> cases = {
        {5, -1, TURLButton::ubLeft},   {17, -1, TURLButton::ubNone},  {18, 0, TURLButton::ubNone},
        {83, 0, TURLButton::ubNone},   {86, -1, TURLButton::ubRight}, {99, -1, TURLButton::ubRight},
        {100, -1, TURLButton::ubNone},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(row.ItemAt(c.X), c.Item) << c.X;
        EXPECT_EQ(row.ButtonAt(c.X), c.Button) << c.X;
    }
    EXPECT_EQ(row.VisibleItems(), (std::vector<int32_t>{0}));
    row.Scroll(80);
    EXPECT_EQ(row.VisibleItems(), (std::vector<int32_t>{1, 2}));  // Genesis ends at 8
}

TEST(URLBarLayout, HoldingTheRightButtonScrollsToTheEndThenFlipsTheButtons) {
    TURLBarLayout row = Row(100);
    row.SetScrollSize(10);
    row.Press(90);
    ASSERT_TRUE(row.TimerRunning());
    EXPECT_EQ(row.TimerStep(), 10);
    EXPECT_TRUE(row.ButtonPushed(TURLButton::ubRight));
    std::vector<int32_t> positions;
    while (row.Tick()) positions.push_back(row.ScrollPos());
    // 109 pixels to go: ten steps of 10, then the clamped rest.
    ASSERT_EQ(positions.size(), 11u);
    EXPECT_EQ(positions.front(), 10);
    EXPECT_EQ(positions.back(), 109);
    EXPECT_FALSE(row.ButtonEnabled(TURLButton::ubRight));
    EXPECT_TRUE(row.ButtonEnabled(TURLButton::ubLeft));
    EXPECT_TRUE(row.TimerRunning());           // still held
    EXPECT_EQ(row.ItemRect(2).Right, 84 - 3);  // the last caption ends inside the text area
    EXPECT_FALSE(row.Release(90).has_value());
    EXPECT_FALSE(row.TimerRunning());
    EXPECT_FALSE(row.ButtonPushed(TURLButton::ubRight));
    // The right button is inactive now: a press does nothing.
    row.Press(90);
    EXPECT_FALSE(row.TimerRunning());
    EXPECT_FALSE(row.ButtonTracking(TURLButton::ubRight));
}

TEST(URLBarLayout, DraggingOffAHeldButtonPausesItAndAReleaseThereEndsIt) {
    TURLBarLayout row = Row(100);
    row.Press(90);
    row.Move(50);  // over the text
    EXPECT_FALSE(row.TimerRunning());
    EXPECT_FALSE(row.ButtonPushed(TURLButton::ubRight));
    EXPECT_TRUE(row.ButtonTracking(TURLButton::ubRight));
    row.Move(95);
    EXPECT_TRUE(row.TimerRunning());
    EXPECT_TRUE(row.ButtonPushed(TURLButton::ubRight));
    row.Move(50);
    EXPECT_FALSE(row.Release(50).has_value());
    EXPECT_EQ(row.ScrollPos(), 0);  // released off the button: no last step
    EXPECT_FALSE(row.ButtonTracking(TURLButton::ubRight));
    // Released over the button: one more step.
    row.Press(90);
    row.Release(90);
    EXPECT_EQ(row.ScrollPos(), 2);
    EXPECT_TRUE(row.ButtonEnabled(TURLButton::ubLeft));
    row.Press(5);
    EXPECT_EQ(row.TimerStep(), -2);
    row.Release(5);
    EXPECT_EQ(row.ScrollPos(), 0);
    EXPECT_FALSE(row.ButtonEnabled(TURLButton::ubLeft));
}

TEST(URLBarLayout, OnlyAPressAndReleaseOnTheSameLinkGivesItsURL) {
    TURLBarLayout row = Row(177);
    struct TCase {
        int32_t PressX, ReleaseX;
        std::optional<std::string> URL;
    };
    const std::vector<TCase> cases = {
        {100, 120, "ex"},           {150, 160, "lev"},
        {100, 150, std::nullopt},  // Exodus pressed, released on Lev
        {10, 10, std::nullopt},    // Genesis has no URL
        {75, 100, std::nullopt},   // pressed between items
        {100, -1000, std::nullopt},
    };
    for (const TCase& c : cases) {
        row.Press(c.PressX);
        EXPECT_EQ(row.Release(c.ReleaseX), c.URL) << c.PressX << " -> " << c.ReleaseX;
        EXPECT_EQ(row.ClickIndex(), -1);
    }
}

TEST(URLBarLayout, ResizingKeepsThePositionWhereItCanAndALayoutStartsAgain) {
    TURLBarLayout row = Row(100);
    row.Scroll(100);
    row.Resize(120);  // usable 88: at most 89
    EXPECT_EQ(row.ScrollPos(), 89);
    EXPECT_FALSE(row.ButtonEnabled(TURLButton::ubRight));
    row.Resize(300);
    EXPECT_FALSE(row.Scrollable());
    EXPECT_EQ(row.ScrollPos(), 0);
    EXPECT_EQ(row.ItemRect(0).Left, 2);
    row.Resize(100);
    row.Scroll(30);
    row.InsertItem(0, "Intro", "i");
    row.Layout(100, FakeWidth);
    EXPECT_EQ(row.ScrollPos(), 0);
    EXPECT_EQ(row.TotalWidth(), 177 + 56);
    EXPECT_EQ(row.Items()[0].Caption, "Intro");
    row.SetItemSpacing(0);
    row.SetLeftMargin(0);
    row.Layout(400, FakeWidth);
    EXPECT_EQ(row.ItemRect(1), (TURLSpan{50, 120}));
    row.Clear();
    EXPECT_EQ(row.ItemCount(), 0);
    EXPECT_FALSE(row.Scrollable());
    EXPECT_EQ(row.ItemAt(10), -1);
    EXPECT_TRUE(row.VisibleItems().empty());
}

}  // namespace
}  // namespace orinthe
