/*
 * Pins the integer arithmetic of the window shell: tab positions, frame layout and hit testing,
 * clamping to a work area, window bar buttons, cascading and tiling. The functions under test take
 * plain sizes, rectangles and lists and return rectangles, indexes or hit areas, so no window is
 * created. Rectangles are half-open: Right and Bottom are the first pixels outside. Most tests
 * walk a table of cases and print the case on failure, while ExpectTiling states the general rule
 * that the exact rectangles of the arrange tests only sample.
 */
#include "shell/Windowing/Core/WindowGeometry.h"

#include <gtest/gtest.h>

#include <ostream>

namespace orinthe {

// googletest finds this through argument-dependent lookup, so it has to stand in orinthe itself.
// Inside the unnamed namespace below it would not be found and failures would not print as
// coordinates.
void PrintTo(const TRect& r, std::ostream* os) {
    *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

namespace {

// The strict comparisons let neighbours share an edge: {0, 0, 500, 600} and {500, 0, 1000, 600} do
// not overlap, because 500 < 500 is false.
bool Overlap(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Every pixel of the area is covered by exactly one rectangle.
void ExpectTiling(const std::vector<TRect>& rects, int w, int h) {
    // The proof is indirect: rectangles that lie inside w by h, do not overlap in pairs and have
    // areas adding up to w * h leave no pixel uncovered. The sum alone would not do, since an
    // overlap could hide a gap of the same size.
    long long area = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
        EXPECT_GE(rects[i].Left, 0);
        EXPECT_GE(rects[i].Top, 0);
        EXPECT_LE(rects[i].Right, w);
        EXPECT_LE(rects[i].Bottom, h);
        area += static_cast<long long>(RectWidth(rects[i])) * RectHeight(rects[i]);
        for (size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(Overlap(rects[i], rects[j])) << i << " and " << j;
    }
    EXPECT_EQ(area, static_cast<long long>(w) * h);
}

// A tab is its text width plus 10, the first starts at 4, and one pixel separates neighbours: 30
// gives 4 to 44, then 50 gives 45 to 105.
TEST(TabRackGeometry, TabsSitSideBySideWithOnePixelBetween) {
    const std::vector<int> widths{30, 50, 10};
    // The parentheses around the braced rectangle keep the preprocessor from splitting it at its
    // commas into extra macro arguments.
    EXPECT_EQ(TabRect(widths, 0), (TRect{4, 0, 44, 19}));
    EXPECT_EQ(TabRect(widths, 1), (TRect{45, 0, 105, 19}));
    EXPECT_EQ(TabRect(widths, 2), (TRect{106, 0, 126, 19}));
    // The points sit on both sides of the edges: 43 is the last pixel of tab 0, 44 is the gap, 45
    // starts tab 1, and y = 19 is already below the tabs.
    struct {
        int x, y, tab;
    } cases[] = {{3, 5, -1}, {4, 0, 0},   {43, 18, 0},  {44, 5, -1},
                 {45, 5, 1}, {125, 5, 2}, {126, 5, -1}, {50, 19, -1}};
    for (auto& c : cases) EXPECT_EQ(TabAt(widths, c.x, c.y), c.tab) << c.x << "," << c.y;
    EXPECT_EQ(TabAt({}, 10, 10), -1);
}

TEST(FrameWindowGeometry, LayoutPlacesCaptionClientAndFourButtons) {
    // With an 18 pixel caption the buttons shrink from 16 to 14, the smaller of 16 and 18 - 4, and
    // their top is 2 + (18 - 14) / 2 = 4.
    const TFrameLayout l = LayoutFrameWindow(320, 190, 18, 16);
    EXPECT_EQ(l.Caption, (TRect{2, 2, 318, 20}));
    EXPECT_EQ(l.Client, (TRect{4, 22, 316, 186}));
    // Buttons are at most caption height - 4, vertically centred.
    EXPECT_EQ(l.Close, (TRect{302, 4, 316, 18}));
    // Going left from Close there is a gap of 2 pixels, then Maximise and Minimise touch at 286,
    // then another gap of 2 before Help.
    EXPECT_EQ(l.Maximise, (TRect{286, 4, 300, 18}));
    EXPECT_EQ(l.Minimise, (TRect{272, 4, 286, 18}));
    EXPECT_EQ(l.Help, (TRect{256, 4, 270, 18}));
    // A window smaller than its frame gets empty rectangles, never inverted ones.
    const TFrameLayout tiny = LayoutFrameWindow(3, 3, 18, 16);
    EXPECT_GE(RectWidth(tiny.Client), 0);
    EXPECT_GE(RectHeight(tiny.Client), 0);
}

TEST(FrameWindowGeometry, HitTestFindsEdgesCornersButtonsCaptionAndClient) {
    const TFrameLayout l = LayoutFrameWindow(320, 190, 18, 16);
    const TFrameMetrics m{320, 190, 2, 18, 18};
    // Corners reach along the border: (10, 188) is in the bottom border yet counts as the corner.
    // x = 301 falls between Maximise and Close and so is caption, and y = 21 lies between the
    // caption's end at 20 and the client's start at 22.
    struct {
        int x, y;
        THitArea hit;
    } cases[] = {
        {100, 0, THitArea::haTop},         {100, 189, THitArea::haBottom},
        {0, 100, THitArea::haLeft},        {319, 100, THitArea::haRight},
        {1, 1, THitArea::haTopLeft},       {319, 1, THitArea::haTopRight},
        {10, 188, THitArea::haBottomLeft}, {318, 185, THitArea::haBottomRight},
        {310, 10, THitArea::haClose},      {290, 10, THitArea::haMaximise},
        {275, 10, THitArea::haMinimise},   {260, 10, THitArea::haHelp},
        {301, 10, THitArea::haCaption},    {100, 10, THitArea::haCaption},
        {100, 100, THitArea::haClient},    {100, 21, THitArea::haNothing},
    };
    for (auto& c : cases) EXPECT_EQ(FrameHitTest(l, m, c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(FrameWindowGeometry, MaximisedWindowsAnswerClientAndButtonsAreClientPresses) {
    // In a normal window a button hit becomes a client hit while caption and border hits pass
    // through. In a maximised one those become client too, but haNothing stays as it is.
    struct {
        THitArea hit;
        bool maximised;
        THitArea effective;
    } cases[] = {
        {THitArea::haCaption, false, THitArea::haCaption},
        {THitArea::haLeft, false, THitArea::haLeft},
        {THitArea::haClose, false, THitArea::haClient},
        {THitArea::haCaption, true, THitArea::haClient},
        {THitArea::haBottomRight, true, THitArea::haClient},
        {THitArea::haNothing, true, THitArea::haNothing},
    };
    for (auto& c : cases) EXPECT_EQ(EffectiveHit(c.hit, c.maximised), c.effective);
}

TEST(FrameWindowGeometry, WindowsStayInsideTheWorkArea) {
    const TRect area{0, 0, 1000, 600};
    // The current window is 320 by 190. Requests of that size are moves and get shifted whole: 800
    // to 1120 goes back by 120 to 680 to 1000. Requests of another size keep their place and have
    // the edge outside the area cut off.
    const TRect cur{100, 100, 420, 290};
    struct {
        const char* what;
        TRect requested, expected;
    } cases[] = {
        {"dragged past the left edge", {-50, 100, 270, 290}, {0, 100, 320, 290}},
        {"dragged past the top edge", {100, -30, 420, 160}, {100, 0, 420, 190}},
        {"dragged past the right edge", {800, 100, 1120, 290}, {680, 100, 1000, 290}},
        {"dragged past the bottom edge", {100, 500, 420, 690}, {100, 410, 420, 600}},
        {"sized past the right edge", {100, 100, 1200, 290}, {100, 100, 1000, 290}},
        {"sized past the bottom edge", {100, 100, 420, 700}, {100, 100, 420, 600}},
        {"inside", {10, 10, 330, 200}, {10, 10, 330, 200}},
        {"wider than the area", {-10, 0, 1100, 290}, {0, 0, 1000, 290}},
    };
    for (auto& c : cases) EXPECT_EQ(ClampToWorkArea(cur, c.requested, area), c.expected) << c.what;
}

TEST(WindowBarGeometry, ButtonWidthsFollowTheBarAndTheCount) {
    // The widths follow barWidth / count - 4, held between 0 and 150: 600 / 10 - 4 = 56, 600 / 2 -
    // 4 = 296 is capped to 150, and 20 / 10 - 4 would be negative and gives 0. A count of 0 must
    // not divide.
    struct {
        int barWidth, count, width;
    } cases[] = {{600, 10, 56}, {600, 2, 150}, {600, 0, 0}, {20, 10, 0}, {0, 3, 0}};
    for (auto& c : cases)
        EXPECT_EQ(WindowButtonWidth(c.barWidth, c.count), c.width) << c.barWidth << "/" << c.count;
    const auto rects = WindowButtonRects(600, 25, 2);
    ASSERT_EQ(rects.size(), 2u);
    // The second button starts at 4 + 150 + 4 = 158, one button and one gap after the first.
    EXPECT_EQ(rects[0], (TRect{4, 3, 154, 24}));
    EXPECT_EQ(rects[1], (TRect{158, 3, 308, 24}));
    EXPECT_TRUE(WindowButtonRects(600, 25, 0).empty());
    for (const TRect& r : WindowButtonRects(20, 25, 10)) EXPECT_GE(RectWidth(r), 0);
}

TEST(WindowManagerGeometry, CascadePlacesNewWindowsDownAndRight) {
    std::vector<TRect> open;
    // New windows take four fifths of the area, here 800 by 480, and step 20 pixels right and down
    // from (2, 4).
    const TRect expected[] = {{2, 4, 802, 484}, {22, 24, 822, 504}, {42, 44, 842, 524}};
    for (const TRect& e : expected) {
        const TRect r = CascadePlace(1000, 600, open);
        EXPECT_EQ(r, e);
        open.push_back(r);
    }
    // A full column starts again at the top, 20 pixels further right.
    open.clear();
    // Six windows fit in a column, with tops from 4 to 104. The seventh would end at 124 + 480 =
    // 604, below 600, so it opens the next column.
    for (int i = 0; i < 7; ++i) open.push_back(CascadePlace(1000, 600, open));
    EXPECT_EQ(open.back(), (TRect{22, 4, 822, 484}));
}

TEST(WindowManagerGeometry, CascadeFallsBackToTheCornerWhenNoPlaceIsLeft) {
    std::vector<TRect> open;
    TRect r;
    // The bound only guarantees that the loop ends. Regular places start at (2, 4), so a corner at
    // (0, 0) marks the fallback, which keeps the usual size of 80 by 80.
    for (int i = 0; i < 2000; ++i) {
        r = CascadePlace(100, 100, open);
        if (r.Left == 0 && r.Top == 0) break;
        open.push_back(r);
    }
    EXPECT_EQ(r, (TRect{0, 0, 80, 80}));
}

TEST(WindowManagerGeometry, ArrangeTilesTheAreaWithoutOverlap) {
    struct {
        int count, width, height;
        bool orientation;
    } cases[] = {{1, 1000, 600, false}, {2, 1000, 600, false}, {2, 1000, 600, true},
                 {3, 1000, 600, false}, {3, 1000, 600, true},  {4, 1000, 600, false},
                 {5, 1000, 600, false}, {7, 1000, 600, false}, {10, 1001, 600, false},
                 {17, 999, 601, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.count);
        const auto rects = ArrangeRects(c.count, c.width, c.height, c.orientation);
        ASSERT_EQ(static_cast<int>(rects.size()), c.count);
        ExpectTiling(rects, c.width, c.height);
    }
}

TEST(WindowManagerGeometry, ArrangeColumnsAndHalves) {
    auto two = ArrangeRects(2, 1000, 600, false);
    EXPECT_EQ(two[0], (TRect{0, 0, 500, 600}));
    two = ArrangeRects(2, 1000, 600, true);
    EXPECT_EQ(two[0], (TRect{0, 0, 1000, 300}));
    // Without the orientation flag the first of three windows takes the left half, with it the top
    // half, and the other two share the rest.
    auto three = ArrangeRects(3, 1000, 600, false);
    EXPECT_EQ(three[1], (TRect{500, 0, 1000, 300}));
    three = ArrangeRects(3, 1000, 600, true);
    EXPECT_EQ(three[1], (TRect{0, 300, 500, 600}));
    EXPECT_EQ(three[2], (TRect{500, 300, 1000, 600}));

    // Five windows make columns of 2 and 3, seven make 3 and 4: the later column takes the extra
    // window, so its rows are lower, 600 / 3 = 200 and 600 / 4 = 150.
    const auto five = ArrangeRects(5, 1000, 600, false);
    EXPECT_EQ(five[1], (TRect{0, 300, 500, 600}));
    EXPECT_EQ(five[2], (TRect{500, 0, 1000, 200}));
    EXPECT_EQ(five[4], (TRect{500, 400, 1000, 600}));

    const auto seven = ArrangeRects(7, 1000, 600, false);
    EXPECT_EQ(seven[2], (TRect{0, 400, 500, 600}));
    EXPECT_EQ(seven[3], (TRect{500, 0, 1000, 150}));

    const auto ten = ArrangeRects(10, 1001, 600, false);
    // Ten windows make columns of 3, 3 and 4, so index 6 opens the last one. Two columns of 1001 /
    // 3 = 333 end at 666, and the last takes the remaining 335.
    EXPECT_EQ(ten[6].Left, 666);
    EXPECT_EQ(RectWidth(ten[6]), 335);
    EXPECT_EQ(ten[9].Bottom, 600);
}

TEST(WindowManagerGeometry, ArrangeOrderIsLeftThenTop) {
    // The result holds indexes into bounds. Both windows at Left 0 come before the one at 50, and
    // between them Top 5 beats Top 40.
    const std::vector<TRect> bounds{{50, 10, 60, 20}, {0, 40, 10, 50}, {0, 5, 10, 15}};
    EXPECT_EQ(ArrangeOrder(bounds), (std::vector<int>{2, 1, 0}));
}

}  // namespace
}  // namespace orinthe
