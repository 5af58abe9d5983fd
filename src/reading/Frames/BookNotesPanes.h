// The notes pane below a book window's page, and its life: an editor frame ("NotesToolbar") over
// the note file that the book's note manager names, showing the note of the window's position.
// The window opens it (the editor and the manager are made on first use), tells it the positions
// it shows, and closes it; hiding the pane saves and never asks. Every save holds the program's
// quit until the notes are written.
//
// A window with notes not yet written may not close until they are: CanClose writes them and
// answers later; notes that cannot be written (a full disk, Cancel at a read-only file) are
// asked about in one box, "Close without saving these notes?", whose No keeps window and notes.
//
// A manager whose book goes (the window loads a book with another note file, or the window
// itself goes) writes its notes first and is let go once it has. When that write fails, the pane
// keeps the manager and its notes, still shown, until a save (Ctrl+S) writes them; only then
// does the new book's manager come. The save timer (kNotesSaveWaitMs) lets a manager go only
// when its page never answers, never under an open question or while its notes are written.
// A close that waits shows how far the save is in the busy box; a page still silent after the
// save timer is asked about by name, and Yes writes nothing the page hands over later. When the window goes, the editor
// goes with that manager. Until then an open pane makes no new manager (Core/NotesPanes.h).
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "reading/Frames/Core/NotesPanes.h"

namespace orinthe {

class IBookReader;
class IStudyForReading;
class TEditorFrame;
class TNoteManager;

// What the pane asks of its book window.
class INotesPaneHost {
  public:
    virtual ~INotesPaneHost() = default;
    // The window's reader; null while it has no book.
    virtual std::shared_ptr<IBookReader> NotesReader() = 0;
    // The position whose note an opening pane shows, -1 for none (TNotesPaneState::OpenPosition).
    virtual int32_t NotesOpenPosition() = 0;
    // A link clicked inside a note.
    virtual void FollowNoteLink(const std::string& url) = 0;
    // The study tools that make the pane's new editor a note page; null without them (a test's
    // views alone): the editor stays a plain editor.
    virtual IStudyForReading* NotesStudy() = 0;
};

class TBookNotesPane : public QWidget {
  public:
    // Hidden until it opens; the host must outlive the pane.
    TBookNotesPane(INotesPaneHost& host, QWidget* parent);
    ~TBookNotesPane() override;

    // Shows the pane on the note of the host's position, making the editor and the note manager
    // when there are none. Raises EInternalException when the book can have no notes.
    void Open();
    // Hides the pane and saves.
    void Close();
    bool IsOpen() const { return FState.IsOpen(); }
    // The window shows a position: the open pane shows its note.
    void ShowNotes(int32_t position);

    // Commits and writes the notes; done (when given) runs with whether they are written. Without
    // a manager it runs at once.
    void Save(std::function<void(bool saved)> done = {});
    // Whether the window may close now: true when no note is left to write. Otherwise false;
    // the notes are written and Decided runs later, once: true when they are written or the
    // user lets them go, false when the window stays. A close asked while another waits for
    // the notes answers false and is decided with that one.
    bool CanClose(std::function<void(bool close)> decided);

    // The window loaded another book: a Bible's manager keeps working with the new reader (all
    // Bibles share one note file); another book's manager saves and goes.
    void BookChanged(const std::shared_ptr<IBookReader>& reader, bool bible);
    // The window goes away (before it closes its reader): the manager and the editor leave it
    // and live until the notes are written or the save timer runs out.
    void Retire();

    TEditorFrame* Editor() const { return FEditor; }
    TNoteManager* Manager() const { return FManager.get(); }
    const TNotesPaneState& State() const { return FState; }

    struct TRetirement;
    struct TCloseWait;

  private:
    using TRetirementPtr = std::shared_ptr<TRetirement>;

    void CreateManager();
    void ShowOpenPosition();
    // Saves the manager's notes and lets it go once they are written; with the editor, the
    // editor goes with it.
    void RetireManager(bool withEditor);
    // A retirement outlives its pane: these run on it alone.
    static void SaveRetiring(const TRetirementPtr& r);
    static void RetireAnswered(const TRetirementPtr& r, bool saved);
    static void RetireTimedOut(const TRetirementPtr& r, uint64_t attempt);
    static void FinishRetirement(const TRetirementPtr& r);
    void ManagerRetired(const TRetirementPtr& r);
    // The notes a close could not write: asks whether to close without them.
    void AskCloseWithout(const std::string& reason, std::function<void(bool close)> decided);
    // The page did not hand the notes over in time: asks whether to close without them.
    void AskLateNotes(const std::shared_ptr<TCloseWait>& wait, std::function<void()> untell,
                      std::function<void(bool close)> decided);
    void DropUnwrittenNotes();

    INotesPaneHost& FHost;
    TNotesPaneState FState;
    TEditorFrame* FEditor = nullptr;
    std::unique_ptr<TNoteManager> FManager;
    // The manager of the book the window left, while the pane's editor still holds its notes.
    TRetirementPtr FLeaving;
    bool FCloseWaiting = false;
};

}  // namespace orinthe
