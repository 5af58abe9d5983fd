// The notes pane's state, apart from its widgets: whether the pane is open, and how many of its
// note managers are still writing their notes on their way out. A manager goes when the window
// loads a book with another note file or closes; until every such manager has written its notes
// (or its save timer has run out), the pane makes no new manager, so that a new one never reads
// a note file that is still being written.
//
// Thread-safety: GUI thread only (one pane's state).
#pragma once

#include <cstdint>
#include <string>

namespace orinthe {

// How long a save may wait for its page to hand the notes over: then a manager on its way out is
// let go, and a close asks whether to go on without them (a question of the save, and a write
// under way, are waited for however long they take).
inline constexpr int32_t kNotesSaveWaitMs = 30000;
// A close waiting for its notes shows the busy box after this long.
inline constexpr int32_t kNotesBusyAfterMs = 500;
// The busy box's text while a close waits: for the page to hand the notes over (the seconds
// waited so far), or for the file to be written.
std::string NotesSaveWaitText(bool writing, int32_t seconds);
// The reason of the question when the page did not hand the notes over in time.
std::string NotesPageSilentText();
// The question about notes a closing window could not write, after the reason.
inline constexpr const char* kCloseWithoutNotesQuestion = "Close without saving these notes?";
// The reason when the save told none (Cancel at a read-only file).
inline constexpr const char* kNotesNotWrittenText = "Your notes were not saved.";

class TNotesPaneState {
  public:
    bool IsOpen() const { return FOpen; }
    void SetOpen(bool open) { FOpen = open; }

    // A manager started writing its notes before it goes.
    void RetireStarted() { ++FRetiring; }
    // It has written them, or its save timer ran out.
    void RetireEnded();
    int32_t Retiring() const { return FRetiring; }
    // Whether a pane without a manager may make one now.
    bool MayCreateManager() const { return FRetiring == 0; }
    // Whether the pane, after a retirement ended, makes the manager it went without meanwhile.
    bool WantsManager() const { return FOpen && FRetiring == 0; }

    // The position whose note the pane shows when it opens: the window's, 1 when it has none;
    // -1 (nothing) before the window's view is set up.
    static int32_t OpenPosition(bool setUp, int32_t position);

  private:
    bool FOpen = false;
    int32_t FRetiring = 0;
};

}  // namespace orinthe
