// The bookmark dialogs as the program reaches them: the main window's "Bookmarks..." command
// (the menu and "BookmarksBtn") opens "Manage and Use Bookmarks" and follows its Go To link in
// a posted call once the dialog has closed.
//
// Thread-safety: GUI thread only.
#pragma once

namespace orinthe {

class TMainForm;

// The command: opens the dialog over the form (nothing without a library or bookmarks). Over a
// folder file that cannot be read it asks first whether to set the file aside.
void ExecuteBookmarkDialog(TMainForm& form);

}  // namespace orinthe
