#include "study/Notes/Core/NoteEditors.h"

#include <algorithm>
#include <vector>

#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "platform/Files.h"
#include "reading/Editing/Core/EditorRules.h"
#include "reading/Pages/Core/HTMLFilters.h"
#include "study/Notes/Core/NoteFileMerge.h"
#include "study/Notes/Core/NoteUtils.h"

namespace orinthe {

namespace {

// A key as the page writes it: decimal, without leading zeros.
std::optional<uint32_t> ParseNoteKey(const std::string& text) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > UINT32_MAX || std::to_string(value) != text) return std::nullopt;
    return static_cast<uint32_t>(value);
}

bool IsTrue(const TBridgeValue& value) {
    return std::holds_alternative<bool>(value) && std::get<bool>(value);
}

// Every note editor, so that the panes of one file all take what one of them wrote.
std::vector<TNoteEditor*>& LiveNoteEditors() {
    static std::vector<TNoteEditor*> editors;
    return editors;
}

// The file as it is on disk; empty when there is none or it cannot be read.
std::string ReadNoteFile(const std::string& fileName) {
    try {
        if (platform::FileExists(fileName)) return platform::ReadWholeFile(fileName);
    } catch (const platform::EFileError& e) {
        AddAppLog("The notes of \"" + fileName + "\" could not be read: " + e.what());
    }
    return {};
}

// The notes of a file as the page is told them: key, layout ("note" or "body") and, for the
// page's look-up, the anchor's count among those of the same key, then the note's HTML when
// withHtml, for every note.
std::vector<std::string> PageNotes(const TNoteFileParts& parts, bool withHtml) {
    std::vector<std::string> list;
    for (const TNoteChunk& note : parts.Notes) {
        list.push_back(std::to_string(note.Key));
        list.emplace_back(note.Layout == TNoteLayout::nlDivision ? "note" : "body");
        list.push_back(std::to_string(note.AnchorIndex));
        if (withHtml) list.emplace_back(note.Html);
    }
    return list;
}

// The page's save answer: key and HTML of every note changed since it was last saved (the HTML
// empty for one the page no longer has), as "3=<html, URI-encoded>&17=".
std::vector<TChangedNote> ChangedNotes(const TBridgeValue& answer) {
    std::vector<TChangedNote> notes;
    if (!std::holds_alternative<std::string>(answer)) return notes;
    const std::string_view text = std::get<std::string>(answer);
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('&', from);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view item = text.substr(from, end - from);
        const size_t equals = item.find('=');
        if (equals != std::string_view::npos)
            if (const std::optional<uint32_t> key =
                    ParseNoteKey(std::string(item.substr(0, equals))))
                notes.push_back({*key, PercentDecode(item.substr(equals + 1))});
        from = end + 1;
    }
    return notes;
}

// What a save writes over the file: its bytes as they are but the changed notes, which come in
// 7-bit as the editor writes every document, and the byte-order mark in front. A new file (or
// one that is no note file) is the page's document in the editor's own form.
std::string NoteFileBytes(const std::string& page, const std::string& disk,
                          std::vector<TChangedNote> notes) {
    for (TChangedNote& note : notes) note.Html = EncodeUTF8AsCharRefs(note.Html);
    TNoteFileParts parts;
    if (!SplitNoteFile(disk, parts)) return EditorFileBytes(MergeChangedNotes(page, disk, notes));
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::string bytes = MergeChangedNotes(page, disk, notes);
    if (!bytes.starts_with(kByteOrderMark)) bytes.insert(0, kByteOrderMark);
    return bytes;
}

// Writes the bytes as they are (by temporary file and rename); a failure is told and logged.
bool WriteNoteFileTelling(const std::string& fileName, const std::string& bytes,
                          const TSavePrompts& prompts) {
    try {
        platform::WriteFileAtomic(fileName, bytes);
        return true;
    } catch (const std::exception& e) {
        AddAppLog("The notes of \"" + fileName + "\" were not saved: " + e.what());
        if (prompts.Tell)
            prompts.Tell(e.what()[0] != 0 ? e.what() : "The notes could not be saved.");
        return false;
    }
}

std::string KeyList(const std::vector<TChangedNote>& notes) {
    std::string keys;
    for (const TChangedNote& note : notes)
        keys += (keys.empty() ? "" : ",") + std::to_string(note.Key);
    return keys;
}

// The saving pane clears the marks of the notes it wrote; the others keep theirs.
void NoteFileWritten(const std::string& fileName, const std::string& html,
                     const std::string& savedKeys, const TNoteEditor* saver) {
    for (TNoteEditor* editor : LiveNoteEditors())
        if (editor->FileName() == fileName)
            editor->Adopt(html, editor == saver ? savedKeys : std::string());
}

}  // namespace

std::optional<uint32_t> DeleteLinkKey(const TNoteLinkRequest& link) {
    const std::optional<uint32_t> key = ParseNoteKey(link.NoteKey);
    if (!key) return std::nullopt;
    if (link.ElementId == DeleteLinkId(*key) || link.Url == DeleteLinkHref(*key)) return key;
    return std::nullopt;
}

// TNoteEditor -----------------------------------------------------------------------------------

TNoteEditor::TNoteEditor(INoteEditorHost& editorFrame, std::string fileName)
    : FEditorFrame(editorFrame), FFileName(std::move(fileName)) {
    LiveNoteEditors().push_back(this);
    FEditorFrame.SetAllowEditing(false);
    const bool exists = platform::FileExists(FFileName);
    TNoteFileParts parts;
    if (exists) SplitNoteFile(ReadNoteFile(FFileName), parts);
    FEditorFrame.NavigateTo(exists ? FFileName : GetDataFile(dfData, kNoteTemplateFile));
    // The page knows its notes only as the reader finds them in the file.
    FEditorFrame.CallBridge(kNoteFoundFunction, {PageNotes(parts, false)}, {});
    FEditorFrame.SetFileSaveHandler([this] { Save(); });
    FEditorFrame.SetLinkHandler([this](const TNoteLinkRequest& link) { return HandleLink(link); });
}

TNoteEditor::~TNoteEditor() {
    std::erase(LiveNoteEditors(), this);
    FEditorFrame.SetFileSaveHandler({});
    FEditorFrame.SetLinkHandler({});
}

std::string TNoteEditor::CurrentNote() const {
    return FCurrentKey ? std::to_string(*FCurrentKey) : std::string();
}

void TNoteEditor::CommitNote(uint32_t key, bool keep) {
    FEditorFrame.CallBridge(kNoteCommitFunction, {std::to_string(key), keep}, {});
}

void TNoteEditor::ShowNote(uint32_t key) {
    if (FCurrentKey) CommitNote(*FCurrentKey, true);
    // The title is asked before the page says whether the note exists: the page creates the
    // note in the same step in which it looks for it, so no other call can come in between.
    std::string title = FOnGetNoteTitle ? FOnGetNoteTitle(*this, key) : std::string();
    const std::string html = CreateNoteElement(key, std::string(), title);
    FCurrentKey = key;
    FNoteCreated = false;
    std::weak_ptr<int> life = FLife;
    FEditorFrame.CallBridge(
        kNoteShowFunction, {std::to_string(key), html},
        [this, life, key, title = std::move(title)](const TBridgeValue& result) {
            if (life.expired() || !IsTrue(result)) return;
            if (FCurrentKey == key) FNoteCreated = true;
            FTitle = title;
        });
}

void TNoteEditor::HasNote(uint32_t key, std::function<void(bool)> answer) {
    FEditorFrame.CallBridge(kNoteHasNoteFunction, {std::to_string(key)},
                            [answer = std::move(answer)](const TBridgeValue& result) {
                                if (answer) answer(IsTrue(result));
                            });
}

void TNoteEditor::WaitUntilReady(std::function<void(bool ok)> continuation) {
    FEditorFrame.WhenReady(std::move(continuation));
}

void TNoteEditor::Save(TDone done) {
    // Keys typed just before the save are part of it.
    std::weak_ptr<int> alive = FLife;
    FEditorFrame.AfterPendingInput([this, alive, done = std::move(done)]() mutable {
        if (alive.expired()) {
            if (done) done(false);
            return;
        }
        SaveTyped(std::move(done));
    });
}

void TNoteEditor::SaveTyped(TDone done) {
    const std::optional<uint32_t> current = FCurrentKey;
    if (!IsModified()) {
        if (current) CommitNote(*current, true);
        if (done) done(true);
        if (current) ShowNote(*current);
        return;
    }
    // The file is written even when the editor is gone by the time the page answers.
    std::weak_ptr<int> life = FLife;
    FEditorFrame.TakeForSave(
        FFileName, kNoteSaveFunction, {CurrentNote()},
        [this, life, fileName = FFileName, done](std::optional<TSaveHandOver> document) {
            if (!document) {
                if (done) done(false);
                return;
            }
            std::vector<TChangedNote> notes = ChangedNotes(document->Answer);
            const std::string keys = KeyList(notes);
            WhenEditorFileWritable(
                fileName, document->Prompts,
                [this, life, fileName, keys, notes = std::move(notes), document = *document,
                 done](bool writable) {
                    std::string written;
                    bool saved = false;
                    if (writable) {
                        // Only the notes this pane changed change in the file as it is now.
                        written = NoteFileBytes(document.Html, ReadNoteFile(fileName), notes);
                        saved = WriteNoteFileTelling(fileName, written, document.Prompts);
                    }
                    document.Ended(saved);
                    if (saved)
                        NoteFileWritten(fileName, written, keys, life.expired() ? nullptr : this);
                    if (done) done(saved);
                });
        });
    // Asked after the document was taken, so the file holds the note without its shading.
    if (current) ShowNote(*current);
}

void TNoteEditor::Adopt(const std::string& html, const std::string& savedKeys) {
    // The page is handed the file's notes as the one reader of the layout cuts them.
    TNoteFileParts parts;
    SplitNoteFile(html, parts);
    FEditorFrame.CallBridge(kNoteAdoptFunction, {PageNotes(parts, true), savedKeys, CurrentNote()},
                            {});
}

void TNoteEditor::CanClose(TDone done) {
    Save(std::move(done));
}

bool TNoteEditor::HandleLink(const TNoteLinkRequest& link) {
    const std::optional<uint32_t> key = DeleteLinkKey(link);
    if (!key) return false;
    std::weak_ptr<int> life = FLife;
    FEditorFrame.Confirm(kDeleteNotePrompt, [this, life, key = *key](bool yes) {
        if (life.expired() || !yes) return;
        CommitNote(key, false);
        FEditorFrame.SetModified(true);
    });
    return true;
}

// TEditorNoteManager ----------------------------------------------------------------------------

void TEditorNoteManager::CanClose(std::function<void(bool)> done) {
    if (FNoteEditor)
        FNoteEditor->CanClose(std::move(done));
    else
        TNoteManager::CanClose(std::move(done));
}

void TEditorNoteManager::WaitUntilReady(std::function<void()> continuation) {
    if (!FNoteEditor) {
        TNoteManager::WaitUntilReady(std::move(continuation));
        return;
    }
    FNoteEditor->WaitUntilReady([continuation = std::move(continuation)](bool) {
        if (continuation) continuation();
    });
}

void TEditorNoteManager::HasNote(uint32_t key, std::function<void(bool)> answer) {
    if (FNoteEditor)
        FNoteEditor->HasNote(key, std::move(answer));
    else
        TNoteManager::HasNote(key, std::move(answer));
}

void TEditorNoteManager::SetReader(std::shared_ptr<IBookReader> reader) {
    TNoteManager::SetReader(std::move(reader));
    FCurrentPosition = kNoPosition;
}

bool TEditorNoteManager::TakePosition(int32_t position) {
    if (position < 0 || position == FCurrentPosition) return false;
    FCurrentPosition = position;
    return true;
}

}  // namespace orinthe
