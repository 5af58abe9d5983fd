// F6 and Shift+F6 over the main window's panes, without a window.
#include "shell/MainWindow/Core/FocusCycles.h"

#include <gtest/gtest.h>

#include <vector>

namespace orinthe {
namespace {

TEST(FocusCycles, F6StepsOverTheShownPanesAndWrapsRound) {
    // library pane, navigator, page, notes pane
    const std::vector<bool> all{true, true, true, true};
    // Indexes 1 and 2 are the shown ones, so a step forward from 2 has to pass 3, wrap, and pass 0
    // before it lands on 1.
    const std::vector<bool> noLibraryNoNotes{false, true, true, false};
    // Current is an index into Shown. Both -1 and an index past the end, such as 7 of 4, count as
    // no pane: forward then starts at the first shown pane and backward at the last. A single
    // shown pane is its own successor, and -1 comes back when nothing is shown.
    const struct {
        const char* Name;
        std::vector<bool> Shown;
        int Current;
        bool Forward;
        int Next;
    } cases[] = {
        {"forward", all, 1, true, 2},
        {"forward wraps", all, 3, true, 0},
        {"backward", all, 2, false, 1},
        {"backward wraps", all, 0, false, 3},
        {"from none, forward", all, -1, true, 0},
        {"from none, backward", all, -1, false, 3},
        {"from outside the list", all, 7, true, 0},
        {"hidden panes passed over", noLibraryNoNotes, 2, true, 1},
        {"hidden panes passed over backward", noLibraryNoNotes, 1, false, 2},
        {"from a hidden pane", noLibraryNoNotes, 0, true, 1},
        {"the only shown pane stays", {false, false, true, false}, 2, true, 2},
        {"none shown", {false, false}, 0, true, -1},
        {"no panes", {}, -1, false, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextPane(c.Shown, c.Current, c.Forward), c.Next) << c.Name;
}

}  // namespace
}  // namespace orinthe
