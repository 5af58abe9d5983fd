// The bookmark dialogs as the program reaches them: the main window's "Bookmarks..." command
// (the menu and "BookmarksBtn") opens "Manage and Use Bookmarks" and follows its Go To link in
// a posted call once the dialog has closed; the book windows' "Add Bookmark" opens over the
// main window.
//
// Thread-safety: GUI thread only.
#pragma once

#include <string>

namespace orinthe {

class TAddBookmarkDialog;
class TBookmarkDlg;
class TMainForm;

// The command: the dialog opened over the form, or null without a library or bookmarks.
TBookmarkDlg* ExecuteBookmarkDialog(TMainForm& form);
// The program's "Add Bookmark", the book windows' default from the bookmarks step on.
TAddBookmarkDialog& ProgramAddBookmarkDialog();

}  // namespace orinthe
