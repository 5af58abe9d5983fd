// The bookmark dialogs as the program reaches them: the main window's "Bookmarks..." command
// (the menu and "BookmarksBtn") opens "Manage and Use Bookmarks" and follows its Go To link in
// a posted call once the dialog has closed.
//
// Thread-safety: GUI thread only.
#pragma once

namespace orinthe {

class TBookmarkDlg;
class TMainForm;

// The command: the dialog opened over the form, or null without a library or bookmarks.
TBookmarkDlg* ExecuteBookmarkDialog(TMainForm& form);

}  // namespace orinthe
