/*
 * Checks how DecideTabDrop turns the state of a tab drag into a move, a new window or a refusal.
 * Each row is one query with its expected action.
 */
#include "shell/Content/Core/TabDrops.h"

#include <gtest/gtest.h>

namespace orinthe {
namespace {

TEST(DecideTabDrop, MovesToOtherWindowsAndOutOfWindowsWithTabsToSpare) {
    using A = TTabDropAction;
    // A lone frame may join another window but may not be dropped on the work area: one source
    // frame gives tdMoveHere over a window and tdRefuse outside, while two give tdNewWindow there.
    // Zero source frames refuse even over a valid window.
    const struct {
        const char* Name;
        TTabDropQuery Query;
        A Expected;
    } cases[] = {
        // Live, OverWindow, SameContainer, TargetClosing, SourceFrames
        {"another window", {true, true, false, false, 2}, A::tdMoveHere},
        {"another window, the source's only frame", {true, true, false, false, 1}, A::tdMoveHere},
        {"the source's own window", {true, true, true, false, 3}, A::tdRefuse},
        {"a window that is closing", {true, true, false, true, 2}, A::tdRefuse},
        {"the work area", {true, false, false, false, 2}, A::tdNewWindow},
        {"the work area, the source's only frame", {true, false, false, false, 1}, A::tdRefuse},
        {"no drag of ours", {false, true, false, false, 2}, A::tdRefuse},
        {"no drag of ours, the work area", {false, false, false, false, 2}, A::tdRefuse},
        {"the frame left its source meanwhile", {true, true, false, false, 0}, A::tdRefuse},
    };
    for (const auto& c : cases) EXPECT_EQ(DecideTabDrop(c.Query), c.Expected) << c.Name;
}

}  // namespace
}  // namespace orinthe
