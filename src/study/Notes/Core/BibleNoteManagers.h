// The note manager of Bible windows: notes are attached to verses (the packed verse reference of
// the verse a position lies in) and kept in the one Bible note file of the desktop, so every
// Bible window of the desktop shows the same notes at the same verse. A new note's title is the
// verse in abbreviated form ("Ge 1:1"), or "(no verse)" for a place outside every verse.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "study/Notes/Core/NoteEditors.h"

namespace orinthe {

inline constexpr const char* kNoVerseNoteTitle = "(no verse)";

class TBibleNoteManager : public TEditorNoteManager {
  public:
    using TEditorNoteManager::TEditorNoteManager;

    // The registry entry: takes Bibles.
    static TNoteManagerClass Class();
    static bool Supports(IBookReader& reader);

    void ShowNotes(int32_t position) override;
    void CreateEditor() override;
};

// The title of a Bible note for a verse key.
std::string GetVerseNoteTitle(uint32_t key);

}  // namespace orinthe
