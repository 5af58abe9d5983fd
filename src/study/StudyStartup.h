// The study tools' part of the start-up. The "bookmarks" step of stage 1 (InitBookmarks())
// creates the program's bookmark manager over the current desktop, registers the note-manager
// kinds (the Bible kind first, then the kind for commentaries, word books, dated books and
// general books) and has the bookmark lists dropped whenever the main window loads a desktop, so
// that they are read again from the new desktop's folder.
//
// Thread-safety: GUI thread only.
#pragma once

namespace orinthe {

// The bookmarks step. Running it again makes a new, empty manager.
void InitBookmarks();
// Frees what InitBookmarks made (the note-manager kinds stay registered).
void FreeBookmarks();

}  // namespace orinthe
