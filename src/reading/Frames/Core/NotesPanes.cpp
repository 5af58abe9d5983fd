/*
 * Words the messages shown while notes are being saved, and holds the two pane rules that correct
 * odd input.
 */
#include "reading/Frames/Core/NotesPanes.h"

namespace orinthe {

std::string NotesSaveWaitText(bool writing, int32_t seconds) {
    // The busy box holds a short line.
    if (writing) return "Writing your notes...";
    return "Saving your notes (" + std::to_string(seconds) + " s)...";
}

std::string NotesPageSilentText() {
    return "The notes page did not hand your notes over within " +
           std::to_string(kNotesSaveWaitMs / 1000) + " seconds; they are not saved yet.";
}

void TNotesPaneState::RetireEnded() {
    // An end without a matching start leaves the count at 0; a negative count would make
    // MayCreateManager refuse a new manager.
    if (FRetiring > 0) --FRetiring;
}

int32_t TNotesPaneState::OpenPosition(bool setUp, int32_t position) {
    if (!setUp) return -1;
    return position > 0 ? position : 1;
}

}  // namespace orinthe
