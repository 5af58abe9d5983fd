// The rows of a variable-height list: lazy measuring (no unseen row is ever measured), the
// visible rows, scrolling into view, scroll requests, keys clamped at both ends, check marks and
// the row under the mouse.
#include "study/Controls/Core/VariableListGeometry.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace orinthe {
namespace {

// A list whose row heights come from a function of the row and the client width, recording
// every row it measures.
struct TRows {
    TVariableListGeometry List;
    std::vector<int32_t> Measured;
    std::function<int32_t(int32_t index, int32_t width)> Height = [](int32_t, int32_t) {
        return 10;
    };

    TRows(int32_t count, int32_t width, int32_t height) {
        List.SetMeasure([this](int32_t index) {
            Measured.push_back(index);
            return Height(index, List.ClientWidth());
        });
        List.SetClientSize(width, height);
        List.SetItemCount(count);
    }
    std::set<int32_t> MeasuredSet() const { return {Measured.begin(), Measured.end()}; }
};

// Rows measured so far must lie in [from, to].
void ExpectMeasuredWithin(const TRows& rows, int32_t from, int32_t to) {
    for (int32_t index : rows.Measured) {
        EXPECT_GE(index, from);
        EXPECT_LE(index, to);
    }
}

TEST(VariableListGeometry, RowsAreMeasuredOnceWhenFirstNeededAndAgainAfterAReset) {
    TRows rows(1000, 200, 55);
    EXPECT_TRUE(rows.Measured.empty());  // counting rows measures none
    EXPECT_EQ(rows.List.VisibleCount(), 5);
    // Five rows fit; the sixth starts at 50 and is partly shown, so it is measured to know.
    EXPECT_EQ(rows.MeasuredSet(), (std::set<int32_t>{0, 1, 2, 3, 4, 5}));
    rows.List.ItemRect(5);
    rows.List.ItemAtPos(10, 54);
    EXPECT_EQ(rows.Measured.size(), 6u);  // cached

    // Heights follow the width: after a reset the new width is used.
    rows.Height = [](int32_t, int32_t width) { return width / 10; };
    rows.List.SetClientSize(400, 55);
    rows.List.ResetItemHeights();
    rows.Measured.clear();
    EXPECT_EQ(rows.List.ItemHeight(0), 40);
    EXPECT_EQ(rows.List.VisibleCount(), 1);
    EXPECT_EQ(rows.MeasuredSet(), (std::set<int32_t>{0, 1}));
}

TEST(VariableListGeometry, ARowEndingAtTheBottomEdgeLeavesTheNextUnmeasured) {
    TRows rows(100, 200, 50);
    EXPECT_EQ(rows.List.VisibleCount(), 5);
    EXPECT_EQ(rows.List.ItemAtPos(0, 49), 4);
    EXPECT_EQ(rows.List.ItemAtPos(0, 50), -1);  // outside the client
    EXPECT_EQ(rows.MeasuredSet(), (std::set<int32_t>{0, 1, 2, 3, 4}));
}

TEST(VariableListGeometry, ItemRectAndItemAtPos) {
    TRows rows(10, 200, 45);
    rows.Height = [](int32_t index, int32_t) { return 10 + index; };  // 10, 11, 12, 13, ...
    struct TCase {
        int32_t Top, Index;
        TRowSpan Rect;
    };
    const std::vector<TCase> cases = {
        {0, 0, {0, 10}},  {0, 1, {10, 21}}, {0, 3, {33, 46}}, {0, 4, {}},  // 4 starts below
        {0, -1, {}},      {0, 10, {}},      {2, 2, {0, 12}},  {2, 1, {}},  // above the top
        {2, 4, {25, 39}}, {2, 5, {39, 54}}, {2, 6, {}},
    };
    for (const TCase& c : cases) {
        rows.List.SetTopIndex(c.Top);
        EXPECT_EQ(rows.List.ItemRect(c.Index), c.Rect) << "top " << c.Top << " row " << c.Index;
    }
    rows.List.SetTopIndex(0);
    EXPECT_EQ(rows.List.ItemAtPos(5, 0), 0);
    EXPECT_EQ(rows.List.ItemAtPos(5, 10), 1);
    EXPECT_EQ(rows.List.ItemAtPos(5, 44), 3);
    EXPECT_EQ(rows.List.ItemAtPos(-1, 5), -1);
    EXPECT_EQ(rows.List.ItemAtPos(200, 5), -1);
    EXPECT_EQ(rows.List.ItemAtPos(5, -1), -1);
    ExpectMeasuredWithin(rows, 0, 5);
}

TEST(VariableListGeometry, NoRowsLeaveNothingToShowOrSelect) {
    TRows rows(5, 200, 100);
    rows.List.SetItemIndex(3);
    rows.List.SetItemCount(0);
    EXPECT_EQ(rows.List.ItemCount(), 0);
    EXPECT_EQ(rows.List.TopIndex(), -1);
    EXPECT_EQ(rows.List.ItemIndex(), -1);
    EXPECT_EQ(rows.List.VisibleCount(), 0);
    EXPECT_TRUE(rows.List.ItemRect(0).Empty());
    EXPECT_EQ(rows.List.ItemAtPos(5, 5), -1);
    EXPECT_FALSE(rows.List.IsVisible(0, true));
    for (TListKey key :
         {TListKey::lkEnter, TListKey::lkDown, TListKey::lkEnd, TListKey::lkPageDown})
        EXPECT_EQ(rows.List.KeyTarget(key), -1);
    EXPECT_EQ(rows.List.ScrollTarget(TListScrollRequest::lsBottom), -1);
    EXPECT_FALSE(rows.List.SetTopIndex(2));
    EXPECT_TRUE(rows.List.CursorMove(5, 5).empty());
}

TEST(VariableListGeometry, ANewCountResetsRowsAndDropsASelectionPastItsEnd) {
    TRows rows(50, 200, 100);
    rows.List.SetItemIndex(30);
    rows.List.SetChecked(31, true);
    rows.List.ItemHeight(31);
    rows.List.SetItemCount(40);
    EXPECT_EQ(rows.List.ItemIndex(), 30);  // still a row
    EXPECT_EQ(rows.List.TopIndex(), 0);
    EXPECT_FALSE(rows.List.GetChecked(31));
    EXPECT_FALSE(rows.List.IsMeasured(31));
    rows.List.SetItemCount(20);
    EXPECT_EQ(rows.List.ItemIndex(), -1);
    EXPECT_EQ(rows.List.KeyTarget(TListKey::lkEnter), -1);  // Enter clicks no stale row
}

TEST(VariableListGeometry, AppendedRowsLeaveTheRowsBeforeThemAsTheyWere) {
    TRows rows(0, 200, 100);
    rows.List.AppendItems(30, true);
    EXPECT_EQ(rows.List.TopIndex(), 0);
    rows.List.SetItemIndex(25);
    const int32_t top = rows.List.TopIndex();
    ASSERT_GT(top, 0);
    rows.List.SetChecked(3, false);
    const size_t measured = rows.Measured.size();
    rows.List.AppendItems(20, true);
    rows.List.AppendItems(5, false);
    EXPECT_EQ(rows.List.ItemCount(), 55);
    EXPECT_EQ(rows.List.ItemIndex(), 25);
    EXPECT_EQ(rows.List.TopIndex(), top);
    EXPECT_TRUE(rows.List.IsMeasured(25));
    EXPECT_FALSE(rows.List.GetChecked(3));
    EXPECT_TRUE(rows.List.GetChecked(49));
    EXPECT_FALSE(rows.List.GetChecked(50));
    EXPECT_FALSE(rows.List.IsMeasured(30));
    EXPECT_EQ(rows.Measured.size(), measured);
}

TEST(VariableListGeometry, MakeVisibleScrollsTheLeastAndMeasuresOnlyRowsItShows) {
    TRows rows(7000, 200, 95);  // rows of 30: three fit
    // Already visible: nothing moves.
    EXPECT_FALSE(rows.List.MakeVisible(2));
    EXPECT_EQ(rows.List.TopIndex(), 0);
    // Below: the row ends at the bottom.
    rows.Measured.clear();
    rows.Height = [](int32_t, int32_t) { return 30; };
    rows.List.ResetItemHeights();
    EXPECT_TRUE(rows.List.MakeVisible(6999));
    EXPECT_EQ(rows.List.TopIndex(), 6997);
    EXPECT_TRUE(rows.List.IsVisible(6999, false));
    ExpectMeasuredWithin(rows, 0, 6999);
    for (int32_t index : rows.Measured) EXPECT_TRUE(index <= 3 || index >= 6996) << index;
    // Above: it becomes the top row.
    EXPECT_TRUE(rows.List.MakeVisible(100));
    EXPECT_EQ(rows.List.TopIndex(), 100);
    // Partly visible at the bottom: scrolls by one.
    EXPECT_TRUE(rows.List.MakeVisible(103));
    EXPECT_EQ(rows.List.TopIndex(), 101);
    EXPECT_EQ(rows.List.ItemIndex(), -1);  // scrolling does not select
}

// Rows of 20, 30 and 25 pixels in turn under a client of 100: a row scrolled into view from below
// ends at the bottom, and the row measured above the new top (it did not fit whole) shows its
// lower part in the gap; no step leaves a row it measured unshown.
TEST(VariableListGeometry, EveryRowMeasuredWhileScrollingDownIsShown) {
    struct TCase {
        const char* Name;
        // One step, answering the row it brought into view.
        std::function<int32_t(TVariableListGeometry&)> Step;
        int Steps;
    };
    const auto key = [](TListKey k) {
        return [k](TVariableListGeometry& l) {
            l.SetItemIndex(l.KeyTarget(k));
            return l.ItemIndex();
        };
    };
    const std::vector<TCase> cases = {
        {"End", key(TListKey::lkEnd), 1},
        {"Page Down", key(TListKey::lkPageDown), 10},
        {"Down", key(TListKey::lkDown), 12},
        {"a row far below",
         [](TVariableListGeometry& l) {
             l.MakeVisible(60);
             return 60;
         },
         1},
    };
    for (const TCase& c : cases) {
        TRows rows(100, 200, 100);
        rows.Height = [](int32_t index, int32_t) {
            constexpr int32_t kHeights[] = {20, 30, 25};
            return kHeights[index % 3];
        };
        rows.List.SetItemIndex(0);
        rows.List.VisibleCount();  // the first page, as a paint measures it
        for (int step = 0; step < c.Steps; ++step) {
            rows.Measured.clear();
            const int32_t target = c.Step(rows.List);
            const std::string at = std::string(c.Name) + " #" + std::to_string(step + 1);
            // The row ends at the bottom, whole, once the rows down to it fill the client.
            if (target >= 4) {
                EXPECT_EQ(rows.List.ItemRect(target).Bottom, 100) << at;
            }
            EXPECT_TRUE(rows.List.IsVisible(target, false)) << at;
            for (int32_t index : rows.MeasuredSet()) {
                const TRowSpan span = rows.List.ItemRect(index);
                EXPECT_TRUE(!span.Empty() && span.Bottom > 0 && span.Top < 100)
                    << at << ": row " << index << " measured but not shown";
            }
            // The gap above the top row holds the lower part of the row before it.
            const int32_t first = rows.List.FirstShown();
            if (rows.List.LeadIn() > 0) {
                EXPECT_EQ(first, rows.List.TopIndex() - 1) << at;
                EXPECT_EQ(rows.List.ItemRect(first).Bottom, rows.List.LeadIn()) << at;
                EXPECT_EQ(rows.List.ItemAtPos(5, 0), first) << at;
                EXPECT_TRUE(rows.List.IsVisible(first, true)) << at;
                EXPECT_FALSE(rows.List.IsVisible(first, false)) << at;
            }
        }
        // 99, 98, 97 and 96 take 95 pixels: 95 shows its last 5 above them.
        if (c.Name == std::string("End")) {
            EXPECT_EQ(rows.List.TopIndex(), 96);
            EXPECT_EQ(rows.List.LeadIn(), 5);
        }
        // A scroll by the bar shows a whole top row again.
        rows.List.SetTopIndex(rows.List.TopIndex());
        EXPECT_EQ(rows.List.LeadIn(), 0) << c.Name;
        EXPECT_EQ(rows.List.ItemRect(rows.List.TopIndex()).Top, 0) << c.Name;
    }
}

TEST(VariableListGeometry, ARowTallerThanTheClientShowsFromItsTopAndPagesMoveNothing) {
    TRows rows(10, 200, 50);
    rows.Height = [](int32_t index, int32_t) { return index == 4 ? 80 : 20; };
    rows.List.SetItemIndex(9);
    EXPECT_EQ(rows.List.TopIndex(), 8);
    EXPECT_TRUE(rows.List.MakeVisible(4));
    EXPECT_EQ(rows.List.TopIndex(), 4);
    EXPECT_EQ(rows.List.VisibleCount(), 0);
    EXPECT_TRUE(rows.List.IsVisible(4, true));
    EXPECT_FALSE(rows.List.IsVisible(4, false));
    EXPECT_EQ(rows.List.ItemRect(4), (TRowSpan{0, 80}));
    EXPECT_EQ(rows.List.ItemAtPos(0, 49), 4);
    rows.List.SetItemIndex(4);
    EXPECT_EQ(rows.List.KeyTarget(TListKey::lkPageDown), 4);
    EXPECT_EQ(rows.List.KeyTarget(TListKey::lkPageUp), 4);
    EXPECT_EQ(rows.List.ScrollTarget(TListScrollRequest::lsPageDown), 4);
    // Selecting from below also ends on its top.
    rows.List.SetTopIndex(0);
    rows.List.SetItemIndex(3);
    rows.List.SetItemIndex(4);
    EXPECT_EQ(rows.List.TopIndex(), 4);
}

TEST(VariableListGeometry, KeysMoveTheSelectionClampedToTheRows) {
    TRows rows(20, 200, 50);  // rows of 10: five fit
    struct TCase {
        int32_t From;
        TListKey Key;
        int32_t Target;
    };
    const std::vector<TCase> cases = {
        {-1, TListKey::lkDown, 0},  {-1, TListKey::lkUp, 0},     {0, TListKey::lkUp, 0},
        {19, TListKey::lkDown, 19}, {5, TListKey::lkDown, 6},    {5, TListKey::lkUp, 4},
        {7, TListKey::lkHome, 0},   {7, TListKey::lkEnd, 19},    {17, TListKey::lkPageDown, 19},
        {2, TListKey::lkPageUp, 0}, {-1, TListKey::lkEnter, -1}, {7, TListKey::lkEnter, 7},
    };
    for (const TCase& c : cases) {
        rows.List.SetItemIndex(c.From);
        EXPECT_EQ(rows.List.KeyTarget(c.Key), c.Target)
            << "from " << c.From << " key " << static_cast<int>(c.Key);
    }
    // Paging moves by the rows that fit below the current top.
    rows.List.SetTopIndex(0);
    rows.List.SetItemIndex(3);
    EXPECT_EQ(rows.List.KeyTarget(TListKey::lkPageDown), 8);
    rows.List.SetItemIndex(8);
    EXPECT_EQ(rows.List.TopIndex(), 4);
    EXPECT_EQ(rows.List.KeyTarget(TListKey::lkPageUp), 3);
}

TEST(VariableListGeometry, ScrollRequestsAreClampedToTheRows) {
    TRows rows(20, 200, 50);
    struct TCase {
        int32_t Top;
        TListScrollRequest Request;
        int32_t Thumb, Target;
    };
    const std::vector<TCase> cases = {
        {0, TListScrollRequest::lsLineUp, 0, 0},     {0, TListScrollRequest::lsLineDown, 0, 1},
        {19, TListScrollRequest::lsLineDown, 0, 19}, {3, TListScrollRequest::lsPageUp, 0, 0},
        {3, TListScrollRequest::lsPageDown, 0, 8},   {17, TListScrollRequest::lsPageDown, 0, 19},
        {3, TListScrollRequest::lsThumb, 12, 12},    {3, TListScrollRequest::lsThumb, 99, 19},
        {3, TListScrollRequest::lsThumb, -4, 0},     {3, TListScrollRequest::lsTop, 0, 0},
        {3, TListScrollRequest::lsBottom, 0, 19},
    };
    for (const TCase& c : cases) {
        rows.List.SetTopIndex(c.Top);
        EXPECT_EQ(rows.List.ScrollTarget(c.Request, c.Thumb), c.Target)
            << "top " << c.Top << " request " << static_cast<int>(c.Request);
    }
    EXPECT_TRUE(rows.List.SetTopIndex(99));
    EXPECT_EQ(rows.List.TopIndex(), 19);
}

TEST(VariableListGeometry, CheckMarks) {
    TRows rows(4, 200, 50);
    EXPECT_TRUE(rows.List.SetChecked(1, true));
    EXPECT_FALSE(rows.List.SetChecked(1, true));  // no change
    EXPECT_FALSE(rows.List.SetChecked(9, true));
    rows.List.InvertChecks();
    EXPECT_EQ((std::vector<bool>{rows.List.GetChecked(0), rows.List.GetChecked(1),
                                 rows.List.GetChecked(2), rows.List.GetChecked(3)}),
              (std::vector<bool>{true, false, true, true}));
    rows.List.UncheckAll();
    EXPECT_FALSE(rows.List.GetChecked(0) || rows.List.GetChecked(2));
    rows.List.CheckAll();
    EXPECT_TRUE(rows.List.GetChecked(0) && rows.List.GetChecked(3));
    EXPECT_FALSE(rows.List.GetChecked(-1));
    EXPECT_TRUE(rows.Measured.empty());  // marks need no heights
}

TEST(VariableListGeometry, CursorMovesReportTheRowLeftThenTheRowEntered) {
    TRows rows(10, 200, 100);
    using R = TListCursorReport;
    EXPECT_EQ(rows.List.CursorMove(5, 35), (std::vector<R>{{3, false}}));
    EXPECT_EQ(rows.List.CursorMove(6, 38), (std::vector<R>{{3, false}}));
    EXPECT_EQ(rows.List.CursorMove(5, 45), (std::vector<R>{{3, true}, {4, false}}));
    EXPECT_EQ(rows.List.CursorMove(500, 45), (std::vector<R>{{4, true}}));  // off the rows
    EXPECT_EQ(rows.List.CursorMove(5, 5), (std::vector<R>{{0, false}}));
    rows.List.CursorLeave();
    EXPECT_EQ(rows.List.CursorMove(5, 15), (std::vector<R>{{1, false}}));  // no second leave
}

TEST(VariableListGeometry, APressOnAHotSpotNeitherDragsNorClicks) {
    struct TCase {
        bool OnRow, Left;
        int32_t HotSpot;
        bool AllowDrag;
        TListPressAction Action;
    };
    const std::vector<TCase> cases = {
        {false, true, 1, true, TListPressAction::paNone},
        {true, true, 2, true, TListPressAction::paHotSpot},
        {true, true, 0, true, TListPressAction::paDrag},
        {true, true, 0, false, TListPressAction::paItemClick},
        {true, false, 2, true, TListPressAction::paItemClick},  // right button: a plain click
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ListPressAction(c.OnRow, c.Left, c.HotSpot, c.AllowDrag), c.Action)
            << c.OnRow << c.Left << c.HotSpot << c.AllowDrag;
}

TEST(VariableListGeometry, RowsWithoutAMeasureHaveNoHeightAndStayUnmeasured) {
    TVariableListGeometry list;
    list.SetClientSize(100, 100);
    list.SetItemCount(3);
    EXPECT_EQ(list.ItemHeight(0), 0);
    EXPECT_FALSE(list.IsMeasured(0));
    EXPECT_EQ(list.ItemAtPos(5, 5), -1);
    // A measure answering 0 or less still gives a row of at least one pixel, so it is cached.
    int calls = 0;
    list.SetMeasure([&calls](int32_t) {
        ++calls;
        return -5;
    });
    EXPECT_EQ(list.ItemHeight(1), 1);
    EXPECT_EQ(list.ItemHeight(1), 1);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace orinthe
