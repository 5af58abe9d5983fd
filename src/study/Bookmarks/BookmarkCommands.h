// The bookmark dialogs as the program reaches them: the main window's "Bookmarks..." command
// (the menu and "BookmarksBtn") opens "Manage and Use Bookmarks" and follows its Go To link in
// a posted call once the dialog has closed.
//
// Thread-safety: GUI thread only.
#pragma once

namespace orinthe {

class TMainForm;
class TStudyBookmarks;

// The command: opens the dialog over the form on the bookmarks' manager (nothing without a
// library or a manager); the bookmarks outlive the form's event loop. Over a folder file that
// cannot be read it asks first whether to set the file aside.
void ExecuteBookmarkDialog(TMainForm& form, TStudyBookmarks& bookmarks);

}  // namespace orinthe
