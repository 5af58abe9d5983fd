// The main window's side of the discussion groups: a click on a group activates the window that
// shows that group (found by group number, and given the clicked node, so a group list loaded
// again never gives a second window on one cache), or reuses the first group window when the
// desktop's "ReuseDGWindows" is on, or opens a new one. "Mark All as Read" runs in every window
// of the group; logging off closes every group window and message editor.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <vector>

#include "community/Windows/NavigatorPages.h"

namespace orinthe {

class TMainForm;
class TNewsgroupContentFrame;
struct TComposeRequest;

// The group windows of the main window's window manager.
std::vector<TNewsgroupContentFrame*> GroupFrames(TMainForm& form);

// Fills the hooks' group slots, the opener's discussion group view and the closing on log-off.
// A frame's New or Reply opens a message editor over the main window (or goes to compose when
// given).
void InstallGroupWindows(
    TMainForm& form, TCommunityPageHooks& hooks,
    std::function<void(TNewsgroupContentFrame& frame, const TComposeRequest& request)> compose = {});

}  // namespace orinthe
