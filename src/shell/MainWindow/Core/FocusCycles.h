// The rule of F6 and Shift+F6 over the main window's panes (the library pane, then the active
// window's navigator, page and notes pane), without the widgets: the panes are given in that
// order with whether each is shown, and the rule says which one takes the focus next.
//
// Thread-safety: none needed; pure functions.
#pragma once

#include <vector>

namespace orinthe {

// The pane after Current (backward: before it) among the shown ones, wrapping round; from no
// pane (Current -1 or out of range) the first shown (backward: the last). -1 when none is shown.
int NextPane(const std::vector<bool>& shown, int current, bool forward);

}  // namespace orinthe
