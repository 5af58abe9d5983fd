/*
 * Turns a Bible window's text position into a verse key and has the editor, made on first need,
 * show or create that key's note, with the title callback naming a new one.
 */
#include "study/Notes/Core/BibleNoteManagers.h"

#include "foundation/Scripture/BibleUtils.h"
#include "study/Notes/Core/NoteUtils.h"

namespace orinthe {

std::string GetVerseNoteTitle(uint32_t key) {
    if (IsInvalidVerseRef(key)) return kNoVerseNoteTitle;
    return VerseRefToText(key, 2, false);
}

bool TBibleNoteManager::Supports(IBookReader& reader) {
    return static_cast<TBookType>(reader.GetBookType()) == TBookType::btBible;
}

TNoteManagerClass TBibleNoteManager::Class() {
    return {"TBibleNoteManager", &TBibleNoteManager::Supports,
            [](std::shared_ptr<IBookReader> reader, INoteEditorHost& frame,
               IDesktopSettings& desktop) -> std::unique_ptr<TNoteManager> {
                return std::make_unique<TBibleNoteManager>(std::move(reader), frame, desktop);
            }};
}

void TBibleNoteManager::CreateEditor() {
    // ShowNotes comes here for each new position; replacing a live editor would lose its unsaved
    // notes, as its destructor does not save.
    if (FNoteEditor) return;
    FNoteEditor = std::make_unique<TNoteEditor>(
        EditorFrame(), GetNoteFileName(Desktop(), 0, 0, TBookType::btBible));
    // Must be set before ShowNote, which asks for the title at once and without a callback uses an
    // empty one.
    FNoteEditor->SetTitleCallback(
        [](TNoteEditor&, uint32_t key) { return GetVerseNoteTitle(key); });
}

void TBibleNoteManager::ShowNotes(int32_t position) {
    // A negative or unchanged position ends here, before any editor is made.
    if (!TakePosition(position)) return;
    CreateEditor();
    int32_t at = position;
    IScriptureReader* verses = Reader()->Feature<IScriptureReader>();
    const TVerseRange location = verses ? verses->PositionToLocation(at, false) : TVerseRange{};
    FNoteEditor->ShowNote(location.Start);
}

}  // namespace orinthe
