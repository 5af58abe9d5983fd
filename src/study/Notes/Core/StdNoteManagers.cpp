/*
 * Connects books that are annotated by text position to the note editor. Class supplies the name,
 * the test and the factory; ShowNotes then creates the editor on first use and afterwards only
 * moves it to another note.
 */
#include "study/Notes/Core/StdNoteManagers.h"

#include "foundation/Scripture/BibleUtils.h"
#include "reading/BookReading/Core/BookmarkMarkers.h"
#include "study/Notes/Core/NoteUtils.h"

namespace orinthe {

std::string GetSectionNoteTitle(IBookReader& reader, uint32_t key) {
    const auto position = static_cast<int32_t>(key);
    std::string title = ContentsCaptionAt(reader, position);
    IScriptureReader* verses = reader.Feature<IScriptureReader>();
    if (static_cast<TBookType>(reader.GetBookType()) == TBookType::btCommentary && verses) {
        int32_t at = position;
        const TVerseRange location = verses->PositionToLocation(at, false);
        // A position without a valid verse keeps the plain caption.
        if (!IsInvalidVerseRef(location.Start))
            title += " (" + VerseRefToText(location.Start, 2, false) + ")";
    }
    return title;
}

bool TStdNoteManager::Supports(IBookReader& reader) {
    switch (static_cast<TBookType>(reader.GetBookType())) {
        case TBookType::btCommentary:
        case TBookType::btWordIndexed:
        case TBookType::btDateIndexed:
        case TBookType::btLiterature:
            return true;
        default:
            return false;
    }
}

TNoteManagerClass TStdNoteManager::Class() {
    return {"TStdNoteManager", &TStdNoteManager::Supports,
            [](std::shared_ptr<IBookReader> reader, INoteEditorHost& frame,
               IDesktopSettings& desktop) -> std::unique_ptr<TNoteManager> {
                return std::make_unique<TStdNoteManager>(std::move(reader), frame, desktop);
            }};
}

// A position that TakePosition turns down leaves the editor untouched. The file name is settled
// once, when the editor is made, so one manager serves one book.
void TStdNoteManager::ShowNotes(int32_t position) {
    if (!TakePosition(position)) return;
    if (!FNoteEditor) {
        const TBookID id = Reader()->GetBookID();
        FNoteEditor = std::make_unique<TNoteEditor>(
            EditorFrame(), GetNoteFileName(Desktop(), id.Pub, id.Book,
                                           static_cast<TBookType>(Reader()->GetBookType())));
        FNoteEditor->SetTitleCallback(
            [this](TNoteEditor&, uint32_t key) { return GetSectionNoteTitle(*Reader(), key); });
    }
    // The position becomes an unsigned key here, and GetSectionNoteTitle casts it back, so even a
    // negative position returns unchanged: -1 travels as 4294967295.
    FNoteEditor->ShowNote(static_cast<uint32_t>(position));
}

}  // namespace orinthe
