// The main window's side of the discussion groups: a click on a group activates the window that
// shows that group (found by group number, and given the clicked node, so a group list loaded
// again never gives a second window on one cache), or reuses the first group window when the
// desktop's "ReuseDGWindows" is on, or opens a new one. "Mark All as Read" runs in every window
// of the group; logging off closes every group window and message editor.
//
// A group window kept in a desktop comes back by group number. Until a user is logged in and the
// group list has come, the window waits: its page says why and it keeps its content link, so a
// desktop saved meanwhile keeps it too. A group the user's list lacks (no access, offline, a
// guest) leaves the window waiting with that reason; a log-off leaves waiting windows open.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "community/Discussion/Core/NewsgroupNodes.h"

namespace orinthe {

class TDiscussionServerState;

class TContentFrame;
class TGroupWindows;
class TMainForm;
class TNewsgroupContentFrame;
struct TComposeRequest;

// The group windows of the main window's window manager.
std::vector<TNewsgroupContentFrame*> GroupFrames(TMainForm& form);

// Closes the group windows on log-off; the main window owns what it returns, which makes the
// discussion group views and answers the group tree's clicks.
// A frame's New or Reply opens a message editor over the main window (or goes to compose when
// given).
// The group list comes from the Discuss page (loaded when a waiting window needs it), or from
// groupList when given. The frames' server state (null: none) outlives the windows.
TGroupWindows* InstallGroupWindows(
    TMainForm& form, const TDiscussionServerState* state,
    std::function<void(TNewsgroupContentFrame& frame, const TComposeRequest& request)> compose = {},
    std::function<std::shared_ptr<TNewsgroupNode>()> groupList = {});
// A click on a group in the tree, "Mark All as Read" of a group, and whether a window shows the
// group; nothing (false) without windows.
void ClickGroup(TGroupWindows* windows, TNewsgroupNode& group);
void CatchUpGroup(TGroupWindows* windows, TNewsgroupNode& group);
bool IsGroupOpen(TGroupWindows* windows, TNewsgroupNode& group);
// The view of a group by its path, and of a group window kept in a desktop by its number (it
// may wait for the log-in); null without windows.
TContentFrame* MakeGroupView(TGroupWindows* windows, const std::string& path);
TContentFrame* MakeSavedGroupView(TGroupWindows* windows, int32_t groupID);

// What a waiting group window says.
inline constexpr const char* GroupWaitsForLogInText =
    "This discussion group opens when you log in to the discussion groups.";
inline constexpr const char* GroupListLoadingText = "One moment, loading the discussion groups...";
inline constexpr const char* GroupListFailedText =
    "The discussion groups could not be loaded. Log in again to open this group.";
inline constexpr const char* GroupNotAvailableText =
    "This discussion group is not available to you.";

}  // namespace orinthe
