// The study tools' part of the start-up. The "bookmarks" step of stage 1 (TStudyBookmarks::Init)
// creates the program's bookmark manager over the current desktop, registers the note-manager
// kinds (the Bible kind first, then the kind for commentaries, word books, dated books and
// general books) and has the bookmark lists dropped whenever the main window loads a desktop, so
// that they are read again from the new desktop's folder. The study layer owns the one
// TStudyBookmarks; its "Add Bookmark" is the book windows' bookmark dialog (IStudyForReading).
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>

#include "reading/BookReading/Core/BookMarks.h"
#include "study/Bookmarks/AddBookmarkDlgs.h"

namespace orinthe {

class TStudyBookmarks {
  public:
    TStudyBookmarks() = default;
    ~TStudyBookmarks() { Free(); }
    TStudyBookmarks(const TStudyBookmarks&) = delete;
    TStudyBookmarks& operator=(const TStudyBookmarks&) = delete;

    // The bookmarks step. Running it again makes a new, empty manager.
    void Init();
    // Frees what Init made (the note-manager kinds stay registered).
    void Free();
    // The program's "Add Bookmark", the book windows' dialog while the study layer is connected.
    TAddBookmarkDialog& AddBookmarkDialog() { return FAddBookmarkDialog; }
    // What Init made; null before.
    TBookmarkManager* Manager() const { return FManager.get(); }

  private:
    TAddBookmarkDialog FAddBookmarkDialog;
    std::unique_ptr<TBookmarkManager> FManager;
};

}  // namespace orinthe
