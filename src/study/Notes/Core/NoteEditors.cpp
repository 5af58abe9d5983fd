#include "study/Notes/Core/NoteEditors.h"

#include "engine/UserPrompts.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "platform/Files.h"
#include "study/Notes/Core/NoteUtils.h"

namespace orinthe {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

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
    FEditorFrame.SetAllowEditing(false);
    FEditorFrame.NavigateTo(
        platform::FileExists(FFileName) ? FFileName : GetDataFile(dfData, kNoteTemplateFile));
    FEditorFrame.SetFileSaveHandler([this] { Save(); });
    FEditorFrame.SetLinkHandler([this](const TNoteLinkRequest& link) { return HandleLink(link); });
}

TNoteEditor::~TNoteEditor() {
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
    if (FCurrentKey) CommitNote(*FCurrentKey, true);
    const std::optional<uint32_t> current = FCurrentKey;
    if (FEditorFrame.GetModified()) {
        std::weak_ptr<int> life = FLife;
        // The file is written even when the editor is gone by the time the page answers.
        FEditorFrame.GetHTML(
            [this, life, fileName = FFileName, done = std::move(done)](const std::string& html) {
                // A page that did not answer hands over nothing; the file keeps what it has.
                if (html.empty()) {
                    AddAppLog("The notes of \"" + fileName + "\" could not be taken from the page");
                    if (done) done(false);
                    return;
                }
                const bool saved = WriteNoteFile(fileName, html);
                if (saved && !life.expired()) FEditorFrame.SetModified(false);
                if (done) done(saved);
            });
    } else if (done) {
        done(true);
    }
    // Asked after the document was taken, so the file holds the note without its shading.
    if (current) ShowNote(*current);
}

void TNoteEditor::CanClose(TDone done) {
    Save([done = std::move(done)](bool) {
        if (done) done(true);
    });
}

bool TNoteEditor::HandleLink(const TNoteLinkRequest& link) {
    const std::optional<uint32_t> key = DeleteLinkKey(link);
    if (!key) return false;
    if (UserPrompter().Ask(TPromptKind::pkConfirmation, kDeleteNotePrompt, TPromptButtons::pbYesNo,
                           TPromptAnswer::paNo) == TPromptAnswer::paYes) {
        CommitNote(*key, false);
        FEditorFrame.SetModified(true);
    }
    return true;
}

bool TNoteEditor::WriteNoteFile(const std::string& fileName, const std::string& html) {
    IUserPrompter& prompter = UserPrompter();
    if (platform::IsReadOnly(fileName)) {
        if (prompter.Ask(
                TPromptKind::pkConfirmation,
                fileName + " is a read-only file and cannot be saved over. Press OK to mark "
                           "the file as writable and retry.",
                TPromptButtons::pbOKCancel, TPromptAnswer::paCancel) != TPromptAnswer::paOK)
            return false;
        if (!platform::SetReadOnlyFlag(fileName, false)) {
            prompter.ShowMessage(TPromptKind::pkError,
                                 "Could not make the file writeable. Document did not save.");
            return false;
        }
    }
    std::string bytes(kUtf8Bom);
    bytes += html.starts_with(kUtf8Bom) ? std::string_view(html).substr(kUtf8Bom.size())
                                        : std::string_view(html);
    try {
        platform::WriteFileAtomic(fileName, bytes);
    } catch (const platform::EFileError& e) {
        prompter.ShowMessage(TPromptKind::pkError,
                             "The note file \"" + fileName + "\" could not be saved: " + e.what());
        return false;
    }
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
