/*
 * Steps round the list of panes at most once until it meets a shown one.
 */
#include "shell/MainWindow/Core/FocusCycles.h"

namespace orinthe {

int NextPane(const std::vector<bool>& shown, int current, bool forward) {
    const int count = static_cast<int>(shown.size());
    if (current < 0 || current >= count) current = forward ? -1 : count;
    for (int step = 1; step <= count; ++step) {
        const int at = forward ? current + step : current - step;
        // The remainder of a negative number is negative in C++: with 4 panes, backward from 0
        // gives -1, then -1 + 4 = 3. The last step comes back to the starting pane, so a lone
        // shown pane follows itself.
        const int pane = ((at % count) + count) % count;
        if (shown[pane]) return pane;
    }
    return -1;
}

}  // namespace orinthe
