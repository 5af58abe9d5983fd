/*
 * Tests the scrolling arithmetic of a list box without a window: which row is on top, which is
 * selected, and how one pulls the other along. Selecting a row scrolls just far enough to show it,
 * while scroll commands move the top row and clamp it at both ends. RowAt maps points to rows, and
 * AutoScrollStep moves the selection while the mouse is dragged outside.
 */
#include "shell/Controls/Core/ListViewports.h"

#include <gtest/gtest.h>

namespace orinthe {
namespace {

// At the default height of 13 pixels eight rows are visible, filling 104 pixels; the expected
// numbers below build on that.
TListViewport Viewport(int32_t count, int32_t height = 13) {
    TListViewport v;
    v.SetItemHeight(height);
    v.Reset(true, count);
    return v;
}

TEST(ListViewport, FewItemsNeverScroll) {
    auto v = Viewport(5);
    EXPECT_EQ(v.TopIndex(), 0);
    EXPECT_EQ(v.ItemIndex(), 0);
    for (int32_t i : {4, 0, 3}) v.SetItemIndex(i);
    for (auto k : {TListScroll::lsLineDown, TListScroll::lsPageDown, TListScroll::lsBottom})
        EXPECT_EQ(v.Scroll(k), 0);
    EXPECT_EQ(v.SetTopIndex(3), 0);
    EXPECT_EQ(v.TopIndex(), 0);
    // The range is given by its last index, so five items end at 4.
    EXPECT_EQ(v.ScrollMax(), 4);
    EXPECT_GE(v.ScrollPage(), v.ScrollMax());  // the page covers the whole range
}

TEST(ListViewport, EmptyAndNoManager) {
    TListViewport none;
    // The first argument says that there is no list manager, so the count of 100 is ignored.
    none.Reset(false, 100);
    EXPECT_EQ(none.TopIndex(), -1);
    EXPECT_EQ(none.ItemIndex(), -1);
    EXPECT_EQ(none.RowAt(5, 5, 200), -1);
    auto empty = Viewport(0);
    EXPECT_EQ(empty.TopIndex(), -1);
    EXPECT_EQ(empty.ScrollMax(), 0);
}

TEST(ListViewport, DownOnTheLastVisibleRowScrollsByOne) {
    auto v = Viewport(100);
    // Row 7 is the last of the eight visible rows 0 to 7, so nothing scrolls yet.
    v.SetItemIndex(7);
    EXPECT_EQ(v.TopIndex(), 0);
    EXPECT_FALSE(v.RowVisible(8));
    v.SetItemIndex(8);
    EXPECT_EQ(v.TopIndex(), 1);
    v.SetItemIndex(0);  // above: the row becomes the top one
    EXPECT_EQ(v.TopIndex(), 0);
    v.SetItemIndex(50);  // below: the row becomes the last one
    // Row 50 becomes the last visible one: 50 - 8 + 1 = 43.
    EXPECT_EQ(v.TopIndex(), 43);
}

TEST(ListViewport, ScrollingClampsAtTheEnds) {
    struct Case {
        int32_t from;
        TListScroll kind;
        int32_t thumb;
        int32_t top;
    };
    // The largest top row is 100 - 8 = 92, which stops the bottom, page down and track cases. A
    // page is eight rows. The thumb position matters only for lsTrack.
    const Case cases[] = {
        {0, TListScroll::lsLineUp, 0, 0},   {0, TListScroll::lsLineDown, 0, 1},
        {0, TListScroll::lsPageDown, 0, 8}, {5, TListScroll::lsPageUp, 0, 0},
        {0, TListScroll::lsBottom, 0, 92},  {92, TListScroll::lsLineDown, 0, 92},
        {50, TListScroll::lsTop, 0, 0},     {0, TListScroll::lsTrack, 40, 40},
        {0, TListScroll::lsTrack, 99, 92},  {90, TListScroll::lsPageDown, 0, 92},
    };
    for (const auto& c : cases) {
        auto v = Viewport(100);
        v.SetTopIndex(c.from);
        v.Scroll(c.kind, c.thumb);
        EXPECT_EQ(v.TopIndex(), c.top) << c.from << " " << static_cast<int>(c.kind);
    }
    auto v = Viewport(100);
    EXPECT_EQ(v.SetTopIndex(3), 3);
    // SetTopIndex returns the signed number of rows actually moved: 1 - 3 = -2 here, and 92 - 1 =
    // 91 when 500 is clamped.
    EXPECT_EQ(v.SetTopIndex(1), -2);
    EXPECT_EQ(v.SetTopIndex(1), 0);
    EXPECT_EQ(v.SetTopIndex(500), 91);
    v.ShowItem(97);
    EXPECT_EQ(v.ItemIndex(), 97);
    // Row 97 already lies among the visible rows 92 to 99, so only the selection changes.
    EXPECT_EQ(v.TopIndex(), 92);
}

TEST(ListViewport, RowAtAPoint) {
    auto v = Viewport(10, 13);
    // The highest top row for ten items, so rows 2 to 9 are visible. At y = 103 the offset is 103
    // / 13 = 7, hence row 9.
    v.SetTopIndex(2);
    const struct {
        int32_t x, y, row;
    } cases[] = {{0, 0, 2},    {0, 12, 2},   {0, 13, 3}, {199, 103, 9},
                 {200, 0, -1}, {0, 104, -1}, {0, -1, -1}};
    for (const auto& c : cases) EXPECT_EQ(v.RowAt(c.x, c.y, 200), c.row) << c.x << "," << c.y;
    auto few = Viewport(3, 13);
    // y = 40 is the fourth row's strip, but there are only three items.
    EXPECT_EQ(few.RowAt(0, 40, 200), -1);  // below the last item
}

TEST(ListViewport, DraggingOutsideStepsOneRowPerTick) {
    auto v = Viewport(100, 13);
    v.SetItemIndex(6);
    // The argument is the mouse's y: 200 lies below the 104 pixels of rows, -5 above them and 50
    // inside.
    EXPECT_TRUE(v.AutoScrollStep(200));
    EXPECT_EQ(v.ItemIndex(), 7);
    EXPECT_TRUE(v.AutoScrollStep(200));
    EXPECT_EQ(v.ItemIndex(), 8);
    EXPECT_EQ(v.TopIndex(), 1);
    EXPECT_TRUE(v.AutoScrollStep(-5));
    EXPECT_EQ(v.ItemIndex(), 7);
    EXPECT_FALSE(v.AutoScrollStep(50));  // back inside: the timer stops
    EXPECT_EQ(v.ItemIndex(), 7);
    v.SetItemIndex(0);
    // Still true at the first row: the result tells whether the mouse is outside, not whether the
    // selection moved. The last row behaves alike.
    EXPECT_TRUE(v.AutoScrollStep(-5));
    EXPECT_EQ(v.ItemIndex(), 0);
    v.SetItemIndex(99);
    EXPECT_TRUE(v.AutoScrollStep(500));
    EXPECT_EQ(v.ItemIndex(), 99);
}

}  // namespace
}  // namespace orinthe
