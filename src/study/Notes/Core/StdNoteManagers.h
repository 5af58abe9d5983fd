// The note manager of commentaries, word books, dated books and general books: notes are
// attached to text positions and kept in a file per book in the desktop folder. A new note's
// title is the caption of the contents entry at or before its position, and in a commentary the
// verse of the position after it in parentheses ("Genesis 1 (Ge 1:1)").
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "study/Notes/Core/NoteEditors.h"

namespace orinthe {

class TStdNoteManager : public TEditorNoteManager {
  public:
    using TEditorNoteManager::TEditorNoteManager;

    // The registry entry: takes commentaries, word books, dated books and general books.
    static TNoteManagerClass Class();
    static bool Supports(IBookReader& reader);

    void ShowNotes(int32_t position) override;
};

// The title of a note at a position of the book.
std::string GetSectionNoteTitle(IBookReader& reader, uint32_t key);

}  // namespace orinthe
