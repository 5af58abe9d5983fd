/*
 * Checks the order and state rules of the window list, with plain ints standing for windows. The
 * front of the list is the active window, and opening, activating, closing, cycling and state
 * changes are judged by the order, the states and the returned result. That result names a window
 * to activate, if there is one, and tells whether to arrange. Maximised mode belongs to the list
 * as a whole, so changing one window can change the others, except minimised ones.
 */
#include "shell/Windowing/Core/WindowLists.h"

#include <gtest/gtest.h>

namespace orinthe {
namespace {

using TList = TWindowList<int>;
constexpr auto N = TWindowState::wsNormal;
constexpr auto Min = TWindowState::wsMinimised;
constexpr auto Max = TWindowState::wsMaximised;

// Opens windows 1 to n in turn, so Open(3) lists 3 2 1. Numbering from 1 leaves 0 free to mean no
// window in the case tables.
TList Open(int n, bool autoArrange = false) {
    TList l;
    l.AutoArrange = autoArrange;
    for (int i = 1; i <= n; ++i) l.Open(i);
    return l;
}

TEST(WindowList, NewWindowsAreActiveAndTheListIsMostRecentlyActiveFirst) {
    TList l = Open(3);
    EXPECT_EQ(l.Windows(), (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(l.Activate(1));
    EXPECT_EQ(l.Windows(), (std::vector<int>{1, 3, 2}));
    EXPECT_FALSE(l.Activate(9));
}

TEST(WindowList, ClosingActivatesTheWindowNowAtItsPosition) {
    TList l = Open(3);  // 3 2 1
    // Window 2 is at index 1 of 3 2 1. Once it is gone, index 1 holds window 1, which becomes
    // active.
    auto c = l.Close(2);
    ASSERT_TRUE(c.Active);
    EXPECT_EQ(*c.Active, 1);
    c = l.Close(1);  // past the end: the last
    EXPECT_EQ(*c.Active, 3);
    c = l.Close(3);
    EXPECT_FALSE(c.Active);
    EXPECT_EQ(l.Count(), 0);
}

TEST(WindowList, CyclingVisitsEveryWindowOnceEachWayAndPassesOverMinimisedOnes) {
    const struct {
        const char* Name;
        bool Forward;
        int Minimised;  // 0: none
        std::vector<int> Visits;
    } cases[] = {
        {"forward", true, 0, {2, 1, 3, 2, 1, 3}},
        {"backward", false, 0, {1, 2, 3, 1, 2, 3}},
        {"forward past a minimised one", true, 1, {2, 3, 2, 3}},
        {"backward past a minimised one", false, 2, {1, 3, 1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TList l = Open(3);  // 3 2 1
        if (c.Minimised) l.ChangeState(c.Minimised, Min);
        // Minimising may have changed which window is active, so 3 is put in front again to give
        // the cases the same start.
        l.Activate(3);
        std::vector<int> visits;
        for (size_t i = 0; i < c.Visits.size(); ++i) {
            // Going forward has to send the old front window to the back: 3 2 1 becomes 2 1 3. If
            // the next one were merely activated, the list would be 2 3 1 and cycling would swap
            // between 2 and 3 without reaching 1.
            const auto next = l.Cycle(c.Forward);
            ASSERT_TRUE(next);
            EXPECT_EQ(*l.ActiveWindow(), *next);
            visits.push_back(*next);
        }
        EXPECT_EQ(visits, c.Visits);
    }
}

TEST(WindowList, CyclingWithNoOtherWindowToComeUpChangesNothing) {
    TList one = Open(1);
    EXPECT_FALSE(one.Cycle(true));
    TList l = Open(2);  // 2 1
    l.ChangeState(1, Min);
    l.Activate(2);
    EXPECT_FALSE(l.Cycle(false));
    EXPECT_EQ(l.Windows(), (std::vector<int>{2, 1}));
}

TEST(WindowList, MaximisingOneMaximisesAllAndNewWindowsOpenMaximised) {
    TList l = Open(3, true);
    l.ChangeState(1, Min);
    // Auto-arrange is on, yet no arranging is asked for, because maximised windows have nothing to
    // tile. Window 3 follows 2 into the maximised state, and minimised 1 stays as it is.
    auto c = l.ChangeState(2, Max);
    EXPECT_FALSE(c.Arrange);
    EXPECT_TRUE(l.MaximisedMode);
    EXPECT_EQ(l.State(2), Max);
    EXPECT_EQ(l.State(3), Max);
    EXPECT_EQ(l.State(1), Min);
    EXPECT_FALSE(l.Open(4));  // no arrange in maximised mode
    EXPECT_EQ(l.State(4), Max);

    c = l.ChangeState(3, N);  // restoring one restores all
    EXPECT_FALSE(l.MaximisedMode);
    EXPECT_TRUE(c.Arrange);
    EXPECT_EQ(*c.Active, 3);
    for (int w : {2, 3, 4}) EXPECT_EQ(l.State(w), N);
    EXPECT_EQ(l.State(1), Min);
}

TEST(WindowList, MinimisingTheActiveOneActivatesTheNextNotMinimised) {
    TList l = Open(3);  // 3 2 1
    l.ChangeState(2, Min);
    // Window 2 comes next after 3 but is minimised, so the choice falls on 1.
    auto c = l.ChangeState(3, Min);
    ASSERT_TRUE(c.Active);
    EXPECT_EQ(*c.Active, 1);
    EXPECT_FALSE(c.Arrange);  // auto-arrange off
    l.ChangeState(1, Min);
    // With all three minimised there is no window left to activate, and repeating the change is
    // harmless.
    EXPECT_FALSE(l.ChangeState(1, Min).Active);
}

TEST(WindowList, ABarClickBringsAMinimisedWindowBackInTheModeOfTheOthers) {
    TList l = Open(3);
    l.ChangeState(1, Min);
    l.ChangeState(2, Max);
    auto c = l.BarClick(1);
    EXPECT_EQ(l.State(1), Max);
    EXPECT_EQ(*c.Active, 1);

    TList n = Open(2);
    n.ChangeState(1, Min);
    n.BarClick(1);
    EXPECT_EQ(n.State(1), N);
    // The mode only matters for a minimised window. Any other state comes back unchanged,
    // whichever flag is passed.
    EXPECT_EQ(BarClickState(Max, false), Max);
    EXPECT_EQ(BarClickState(N, true), N);
}

TEST(WindowList, ArrangeEndsMaximisedModeAndSkipsMinimised) {
    TList l = Open(3);
    l.ChangeState(1, Min);
    l.ChangeState(2, Max);
    // Maximising 2 had maximised 3 as well. Both are returned for tiling and are back to normal
    // afterwards, while 1 is left out.
    EXPECT_EQ(l.BeginArrange(), (std::vector<int>{3, 2}));
    EXPECT_FALSE(l.MaximisedMode);
    EXPECT_EQ(l.State(3), N);
}

}  // namespace
}  // namespace orinthe
