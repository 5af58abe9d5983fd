// The study tools' part in a notes pane for the tests that run the reading layer without the
// study layer's object: the pane's editor is made a note page, bookmarks are added unasked.
#pragma once

#include "reading/BookReading/Core/BookmarkMarkers.h"
#include "reading/Editing/EditorFrames.h"
#include "reading/ReadingLayers.h"
#include "study/Notes/NotePages.h"

namespace orinthe::test {

class TNoteStudy : public IStudyForReading {
  public:
    void PrepareNoteEditor(TEditorFrame& frame) override { PrepareNoteEditorFrame(frame); }
    IAddBookmarkDialog& AddBookmarkDialog() override { return FDialog; }
    TBookmarkManager* Bookmarks() override { return nullptr; }

  private:
    TAcceptingAddBookmarkDialog FDialog;
};

}  // namespace orinthe::test
