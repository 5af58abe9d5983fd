// The HTML editor frame: the one rich-text editor of the program (the notes pane, the user's own
// documents, the message editor). A frame holds an optional toolbar and a browser view named
// "Editor" that shows the document at content trust (its own scripts never run) with the body
// made editable. The frame tracks changes, saves the document as 7-bit HTML behind a UTF-8
// byte-order mark, links scripture references and Strong's tags as the user types, pastes or
// asks ("&Reparse"), and hands file, link, publishing and document-information requests to its
// owner through the On... handlers below.
//
// Embedding it:
//   - make the frame, SetToolbar ("WordProcToolbar", "NotesToolbar", "MessageToolbar") when it
//     should have one, and set the handlers the owner answers (OnLinkClick, OnFileSave, ...);
//   - show a document with NewFromTemplate, LoadHTML (a text) or NavigateTo (a file); calls made
//     while one loads wait for it, and of two loads the last one wins;
//   - save with SaveToFile, which answers by callback; GetHTML gives the document as it would
//     be saved (before the character references);
//   - Modified turns true with every edit of the user (and with Reparse, pastes, deleted rows);
//     OnChange hears of each change of it.
// Every paste and drop, whatever brings it (keys, menus, the middle button, a drag), passes the
// page's gate: one longer than the engine pastes quickly goes in as plain lines under the busy
// box, one past the bound is refused and told (ClassifyPaste).
// A link of the document never replaces the document: "#name" (or the document's own address
// with "#") scrolls there, every other address goes to OnLinkClick, and script addresses never
// run. No temporary page file is written, except with the switch "savecache" (owner-only, in
// the Cache folder, for looking at).
//
// Thread-safety: GUI thread only. Callbacks run on the GUI thread, never after the frame is gone.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "reading/BookReading/Core/NoteEditorIntf.h"
#include "reading/Editing/Core/EditorCommands.h"
#include "reading/Editing/Core/EditorRules.h"
#include "reading/Editing/Core/ScriptureLinking.h"
#include "ui/BrowserPageState.h"

class QJsonObject;
class QJsonValue;
class QKeyEvent;

namespace orinthe {

class TBrowserView;
class TUIToolbar;
class TUICommandSet;

// Bridge values as the page's JSON and back.
QJsonValue BridgeValueToJson(const TBridgeValue& value);
TBridgeValue BridgeValueFromJson(const QJsonValue& value);

// The editor module's source (compiled in as a resource).
QString EditorPageScript();
inline constexpr const char* kEditorModuleName = "editor";
inline constexpr const char* kEditorTemplateFile = "editortemplate.html";
// Above this many links a scan's links go straight into the text, outside the editor's undo:
// the engine lays the page out again for every undoable link.
inline constexpr int32_t kFastLinkCount = 50;

class TEditorFrame : public QWidget, public INoteEditorHost {
    Q_OBJECT
  public:
    explicit TEditorFrame(QWidget* parent = nullptr);
    ~TEditorFrame() override;

    // The browser view ("Editor").
    TBrowserView& Editor() const { return *FView; }
    // Puts the named toolbar of the toolbar manager at the top; a toolbar with "filebtn" gets
    // the file menu of the command set "WPFileCommands". Nothing without a toolbar manager.
    void SetToolbar(const std::string& name);
    TUIToolbar* Toolbar() const { return FToolbar; }

    // ---- loading
    // A new document from the data file "editortemplate.html".
    void NewFromTemplate();
    // Shows a text; its relative links and pictures resolve against baseFolder (the Cache
    // folder when empty).
    void LoadHTML(const std::string& html, const std::string& baseFolder = {});
    // Shows a file. Raises std::runtime_error naming the file when it cannot be read.
    void NavigateTo(const std::string& fileName) override;
    // The file or address shown; empty for a text.
    const std::string& DocumentFile() const { return FDocumentFile; }
    // Runs once the document loaded last is ready (at once when it is); ok tells whether it
    // loaded.
    void WhenReady(std::function<void(bool ok)> continuation) override;
    // Scrolls the element of that name (id or name) to the middle of the view, now or, when
    // the document shown has no such element yet, after the next load.
    void GoToAnchor(const std::string& name);

    // ---- the document
    // The whole document as UTF-8 HTML, as it is saved: without the view's own markup and the
    // body's editing switch, its charset declared UTF-8. Empty when the page did not answer.
    void GetHTML(std::function<void(const std::string& html)> done);
    void GetBodyHTML(std::function<void(const std::string& html)> done);
    // Writes the document: EF BB BF and 7-bit HTML (character references), by temporary file and
    // rename. A file the user may not write is asked about first (OK gives the write permission
    // back, Cancel saves nothing); errors are shown and logged. Done gets true when the file was
    // written; Modified and ForceModified are then false.
    void SaveToFile(const std::string& fileName, std::function<void(bool saved)> done = {});
    // A save whose owner writes the file (the note editor): the document with the answer of the
    // page function run in the same call (INoteEditorHost), counted in SaveStage as SaveToFile.
    void TakeForSave(const std::string& fileName, const std::string& function,
                     const TBridgeArgs& args, TSaveTaken taken) override;
    // Whether keys went to the page whose edits may not have been counted yet.
    bool InputPending() const;
    void AfterPendingInput(std::function<void()> done) override;
    // How far the saves under way are: the page is still to hand its document over, or it has
    // and the file is being written (the latter wins when both).
    enum class TSaveStage { ssNone, ssTaking, ssWriting };
    TSaveStage SaveStage() const;
    // The saves under way write nothing from now on (the user let their notes go): they answer
    // false when the page hands the document over.
    void AbandonSaves() { ++FSaveEpoch; }
    bool GetModified() const override { return FModified.Modified; }
    // True after a change: the search-hit markup comes out first (its text stays).
    void SetModified(bool modified) override;
    bool ForceModified() const { return FModified.ForceModified; }
    void SetForceModified(bool value);
    bool AutoSave() const { return FAutoSave; }
    void SetAutoSave(bool value) { FAutoSave = value; }
    bool AllowEditing() const { return FAllowEditing; }
    void SetAllowEditing(bool allow) override;
    bool CanClose() const { return true; }
    void FocusEditor();
    // Takes the search-hit markup ("fssa", "fssh") out, putting the hits' text in their place.
    void RemoveHitMarks(std::function<void()> done = {});

    // ---- commands
    // A toolbar, menu or owner's command by name; OnCommand may take it first.
    void ExecuteCommand(const std::string& name);
    void UpdateCommandStates();
    TEditorToolbarState ToolbarState() const;
    void Copy();
    void Paste();
    void Print(bool preview);
    void DeleteTableRow();
    // Links the references of the selection, or of the whole document when nothing is
    // selected; marks the document modified when links went in.
    void ReparseSelection();
    // The spelling check dialog (non-modal); a second request raises the open one.
    void SpellCheck();
    void ShowFileMenu();
    void FileNewExecute();
    void FileOpenExecute();
    void FileSaveExecute();
    void FileSaveAsExecute();
    void PublishExecute();
    void DocInfoExecute();
    // The context menu of the last right click (for tests).
    QMenu* ContextMenu() const { return FContextMenu; }

    // ---- the note editor's reach into the page (INoteEditorHost)
    void CallBridge(const std::string& function, const TBridgeArgs& args,
                    TBridgeCallback done) override;
    void Confirm(const std::string& question, std::function<void(bool yes)> answer) override;
    void SetFileSaveHandler(std::function<void()> handler) override {
        OnFileSave = std::move(handler);
    }
    void SetLinkHandler(std::function<bool(const TNoteLinkRequest&)> handler) override {
        FNoteLinks = std::move(handler);
    }
    // A module of the bridge for every document loaded from now on.
    void AddBridgeModule(const std::string& name, const QString& source);
    // Tells the links that belong to the note handler (a note's Delete link) from others; the
    // note handler gets those after the click has been answered.
    void SetNoteLinkFilter(std::function<std::optional<TNoteLinkRequest>(const TLinkRequest&)> f);

    // ---- the owner's handlers; each is called only when set
    std::function<void(const std::string& command, bool& handled)> OnCommand;
    std::function<void()> OnFileNew, OnFileOpen, OnFileSave, OnFileSaveAs, OnPublish;
    std::function<void()> OnChange;
    // The blank start document is ready; owners may load from then on (or earlier).
    std::function<void()> OnReady;
    // A link before the frame decides about it; true cancels it.
    std::function<bool(const std::string& url)> OnBeforeNavigate;
    // A link out of the document was followed (called after the click was answered).
    std::function<void(const std::string& url)> OnLinkClick;
    std::function<void(bool& changed)> OnDocInfo;
    std::function<void()> OnBeforeSpellCheck, OnAfterSpellCheck;
    // How a save asks and tells the user; by default message boxes opened with open().
    std::function<void(const std::string& question, std::function<void(bool ok)> answer)> AskUser;
    std::function<void(const std::string& message)> TellUser;
    // How a note's Delete asks (Yes, Cancel); by default a message box opened with open().
    std::function<void(const std::string& question, std::function<void(bool yes)> answer)>
        ConfirmUser;
    // Called after each linking step with the number of links that went in (for tests).
    std::function<void(int32_t count)> OnLinked;

  private:
    void StartLoad();
    void AfterLoad(uint64_t load, bool ok);
    TLinkAction OnLink(const TLinkRequest& request);
    bool OnKey(const QKeyEvent& event);
    void OnContentEdited(const QString& inputType);
    void OnContextMenu(const TContextMenuRequest& request);
    // The engine's suggestions for the right-clicked word, atop the open context menu, once both
    // halves of the click are in.
    void AddSpellingSuggestions();
    void LinkScan(const QJsonObject& scan, bool markModified);
    // A paste or drop the page held, too long for the engine's paste: refused past the limit,
    // else put in as plain lines under the busy box.
    void OnPasteHeld(const QJsonObject& record);
    void TakeScan();
    void ShowFontDialog();
    void Tell(const std::string& message);
    // A box of Button (a QMessageBox::StandardButton) and Cancel, opened with open().
    void OpenQuestion(const std::string& question, int button, std::function<void(bool)> answer);
    void Post(std::function<void()> work);

    TBrowserView* FView = nullptr;
    TUIToolbar* FToolbar = nullptr;
    std::unique_ptr<TUICommandSet> FFileCommands;
    QPointer<QMenu> FContextMenu;
    // The spelling half of the last right click, and when each half came.
    std::optional<TSpellingSuggestion> FSpelling;
    std::chrono::steady_clock::time_point FSpellingAt;
    std::chrono::steady_clock::time_point FContextMenuAt;
    QPointer<QWidget> FSpellDialog;
    TEditorModified FModified;
    bool FAutoSave = false;
    bool FAllowEditing = true;
    // The loads asked for; only the last one's completion counts.
    uint64_t FLoads = 0;
    bool FStartDocument = true;
    std::string FDocumentFile;
    std::string FDocumentUrl;
    std::string FPendingAnchor;
    std::function<bool(const TNoteLinkRequest&)> FNoteLinks;
    std::function<std::optional<TNoteLinkRequest>(const TLinkRequest&)> FNoteLinkFilter;
    int32_t FTaking = 0, FWriting = 0;
    uint64_t FSaveEpoch = 0;
    // Callbacks of the page hold a weak reference to this.
    std::shared_ptr<int> FLife = std::make_shared<int>(0);
};

// The search-hit markup the first change of a document takes out.
inline constexpr const char* kHitMarkSelector =
    "[name=\"fssa\"],[id=\"fssa\"],[name=\"fssh\"],[id=\"fssh\"]";

}  // namespace orinthe
