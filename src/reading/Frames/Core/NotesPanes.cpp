#include "reading/Frames/Core/NotesPanes.h"

namespace orinthe {

std::string NotesSaveWaitText(bool writing, int32_t seconds) {
    if (writing) return "Saving your notes: writing them to the disk...";
    return "Saving your notes: waiting for the notes page to hand them over (" +
           std::to_string(seconds) + " s)...";
}

std::string NotesPageSilentText() {
    return "The notes page did not hand your notes over within " +
           std::to_string(kNotesSaveWaitMs / 1000) + " seconds; they are not saved yet.";
}

void TNotesPaneState::RetireEnded() {
    if (FRetiring > 0) --FRetiring;
}

int32_t TNotesPaneState::OpenPosition(bool setUp, int32_t position) {
    if (!setUp) return -1;
    return position > 0 ? position : 1;
}

}  // namespace orinthe
