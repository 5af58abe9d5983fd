// The note editor: works inside the notes pane's editor frame, which shows one whole note file.
// It shows the note of a key (creating it, with the title the note manager gives, when it does
// not exist), shades the shown note, drops notes that were left empty, handles each note's Delete
// link and saves the file. A new note file reaches the disk only at the first save after a change;
// neither empty notes nor the shading ever reach it.
//
// The work inside the document is done by the note script of the page, reached through the
// frame's CallBridge (INoteEditorHost); its functions, with keys as decimal texts:
//
//   noteFound(notes)      the notes of the file the page shows, as SplitNoteFile finds them:
//                         key, layout ("note" or "body") and the anchor's count among the
//                         body's anchors of that key, for each; the page knows no other notes
//                         than these and those it is given or makes
//   noteShow(key, html)   finds note key or, when there is none, inserts html before the first
//                         note whose key is greater (unsigned), else at the end of the body;
//                         scrolls it to the top of the pane and shades its title; answers true
//                         when it inserted the note
//   noteCommit(key, keep) for note key: removes it when keep is false or its text, trimmed of
//                         blanks, is empty, else takes its shading away; answers the number
//                         of notes removed
//   noteHasNote(key)      true when note key has text (trimmed of blanks)
//   noteSave(key)         commits every note changed since it was last saved and the current
//                         one (key empty for none), then answers key and HTML of each changed
//                         note (the HTML empty for one deleted or left empty); the page hands
//                         its document over with it
//   noteAdopt(notes, saved, current)
//                         takes from the written file's notes (key, layout, count and HTML of
//                         each, in file order, as SplitNoteFile cuts them) every note not
//                         changed since, nor among the saved keys (whose marks it clears), and
//                         shades current
//
// The editor owns the note file's save: one call of the page (TakeForSave) hands it the changed
// notes; it asks about a read-only file, writes the file on disk with only those notes changed
// (NoteFileMerge.h: every other byte stays as it is; the changed notes in 7-bit HTML; a
// byte-order mark in front), and tells every pane on that file, which takes the written notes it
// did not change. A new file is the page's document as the editor writes every document.
//
// A note is what SplitNoteFile finds (engine/Documents/NoteFiles.h): a "note" division of the body
// whose first child is the note's anchor (its id or name the key), or the earlier layout's anchor,
// title and text in the body. What it does not find (an anchor in a paragraph, one pasted into a
// note's text) is no note: the page never shades, removes or lets the user type into it, and the
// file keeps it byte for byte.
//
// Thread-safety: GUI thread only. The editor never outlives its frame; callbacks of the page that
// arrive after the editor is gone are dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "reading/BookReading/Core/NoteEditorIntf.h"
#include "reading/BookReading/Core/NoteManagers.h"

namespace orinthe {

inline constexpr const char* kNoteFoundFunction = "noteFound";
inline constexpr const char* kNoteShowFunction = "noteShow";
inline constexpr const char* kNoteCommitFunction = "noteCommit";
inline constexpr const char* kNoteHasNoteFunction = "noteHasNote";
inline constexpr const char* kNoteSaveFunction = "noteSave";
inline constexpr const char* kNoteAdoptFunction = "noteAdopt";
inline constexpr const char* kDeleteNotePrompt =
    "Are you sure you want to permanently delete this note?";

// The note a link deletes: only a note's own Delete link (its id "deletelink" + N, or its href
// exactly "javascript:deleteNote('N')", inside note N) deletes, and only that note.
std::optional<uint32_t> DeleteLinkKey(const TNoteLinkRequest& link);

class TNoteEditor {
  public:
    // The title of a new note for a key, as plain text.
    using TTitleCallback = std::function<std::string(TNoteEditor& sender, uint32_t key)>;
    using TDone = std::function<void(bool)>;

    // Opens the file in the frame (the note template when the file does not exist yet).
    TNoteEditor(INoteEditorHost& editorFrame, std::string fileName);
    // Does not save: owners call CanClose first.
    ~TNoteEditor();
    TNoteEditor(const TNoteEditor&) = delete;
    TNoteEditor& operator=(const TNoteEditor&) = delete;

    // Commits the current note, then shows (or creates) the note of the key.
    void ShowNote(uint32_t key);
    void HasNote(uint32_t key, std::function<void(bool)> answer);
    void WaitUntilReady(std::function<void(bool ok)> continuation);
    // Commits the current note, writes the file when the document changed, and shows the current
    // note again. Done gets whether the file is saved (true when nothing needed writing). A file
    // that cannot be written is reported by the frame's save; the document stays modified.
    void Save(TDone done = {});
    // Commits and saves; done hears whether the notes are written (the pane that closes asks
    // about notes that are not).
    void CanClose(TDone done);
    void SetTitleCallback(TTitleCallback handler) { FOnGetNoteTitle = std::move(handler); }

    // The frame's link handler: a Delete link asks and removes its note; true when the link was
    // one. Other links are left to the frame.
    bool HandleLink(const TNoteLinkRequest& link);

    const std::string& FileName() const { return FFileName; }
    // Whether the notes changed since they were last written.
    bool IsModified() const { return FEditorFrame.GetModified(); }
    // The key of the note shown, in decimal; empty before the first ShowNote.
    std::string CurrentNote() const;
    // The note shown did not exist and was created (known once the page answered).
    bool NoteCreated() const { return FNoteCreated; }
    // The title of the note created last.
    const std::string& Title() const { return FTitle; }

    // The file was written as Html (by this pane or another): the page takes its notes, but
    // those changed since and, for the pane that saved, those it wrote (SavedKeys, "3,17").
    void Adopt(const std::string& html, const std::string& savedKeys);

  private:
    void CommitNote(uint32_t key, bool keep);
    // The save, once the keys typed before it have reached the document.
    void SaveTyped(TDone done);

    INoteEditorHost& FEditorFrame;
    std::string FFileName;
    std::string FTitle;
    TTitleCallback FOnGetNoteTitle;
    std::optional<uint32_t> FCurrentKey;
    bool FNoteCreated = false;
    // Callbacks from the page hold a weak reference to this.
    std::shared_ptr<int> FLife = std::make_shared<int>(0);
};

// The base of the note managers that edit through a TNoteEditor.
class TEditorNoteManager : public TNoteManager {
  public:
    using TNoteManager::TNoteManager;

    void CanClose(std::function<void(bool)> done) override;
    void WaitUntilReady(std::function<void()> continuation) override;
    void HasNote(uint32_t key, std::function<void(bool)> answer) override;
    // The new reader's first position shows its own note, whatever the old position was.
    void SetReader(std::shared_ptr<IBookReader> reader) override;

    TNoteEditor* NoteEditor() const { return FNoteEditor.get(); }
    int32_t CurrentPosition() const { return FCurrentPosition; }

  protected:
    // Takes the position as the current one; false when it is the current one already, or
    // negative (no position).
    bool TakePosition(int32_t position);

    std::unique_ptr<TNoteEditor> FNoteEditor;

  private:
    // No text position is negative: the value after a reader swap matches none.
    static constexpr int32_t kNoPosition = -1;
    int32_t FCurrentPosition = 0;
};

}  // namespace orinthe
