/*
 * Runs the document window: an editor frame bound to one file, with loading, saving, search hits,
 * properties, publishing and closing. Nearly all work is asynchronous, so steps are passed on as
 * continuations that check a life token or a QPointer before they touch the window.
 * QuerySaveChanges stands in front of the actions that would replace or close a changed document,
 * and SetFile ends each load and successful save by setting the name and clearing the changed
 * flags. A file from the library is compiled first and loaded afterwards. A list of all live
 * windows lets opening and Save As refuse a file that another window holds.
 */
#include "community/Documents/EditorContentFrames.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <vector>

#include "community/Accounts/CommunityLoginDlgs.h"
#include "community/Documents/Core/DocumentWindowRules.h"
#include "community/Documents/DocumentCompileRuns.h"
#include "community/Documents/MetaDataDlg.h"
#include "community/Publishing/DocumentPublishing.h"
#include "engine/Books/FileTypes.h"
#include "engine/Documents/DocCompiler.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/Library/TreeMonitors.h"
#include "foundation/Settings/MorvaPaths.h"
#include "platform/Files.h"
#include "reading/Editing/EditorFrames.h"
#include "reading/Frames/BookContentFrames.h"
#include "shell/Content/ContentOpeners.h"
#include "shell/Content/Core/ContentLinks.h"
#include "shell/Desktops/DesktopLayouts.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/CurrentUsers.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/Windowing/FrameWindows.h"
#include "ui/BrowserView.h"
#include "ui/MessageBoxes.h"

namespace orinthe {

namespace {

// The save dialog's own name field, taken whole: the dialog would read a name with double
// quotes as its list of names ("a" "b") and save under one of them.
class TSaveAsDialog : public QFileDialog {
  public:
    using QFileDialog::QFileDialog;

    // Names without a double quote take the normal route. For the others the path is built here:
    // my "best" typed in /docs gives /docs/my "best".html.
    void accept() override {
        // This is the name field inside Qt's own dialog and does not exist in a native one, which
        // is why SaveDocumentAs turns native dialogs off. If it is not found, the typed text is
        // empty and the normal route runs.
        const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = edit ? edit->text() : QString();
        if (!typed.contains(u'"')) {
            QFileDialog::accept();
            return;
        }
        const QString file = QString::fromStdString(SaveAsFileName(
            directory().absolutePath().toStdString(), typed.toStdString(),
            defaultSuffix().toStdString()));
        // A folder name opens that folder and keeps the dialog up.
        if (QFileInfo(file).isDir()) {
            setDirectory(file);
            return;
        }
        // QFileDialog::accept is bypassed here, so its signal has to be sent by hand;
        // SaveDocumentAs does the saving in response to it.
        emit fileSelected(file);
        QDialog::accept();
    }
};

// Lets the window work with the editor through the IDocumentEditor interface. It holds a plain
// pointer and does not own the frame, which is a child widget of the window and must live as long
// as this object is used.
class TEditorFrameDocument : public IDocumentEditor {
  public:
    explicit TEditorFrameDocument(TEditorFrame* editor) : FEditor(editor) {}
    QWidget* Widget() override { return FEditor; }
    void NewFromTemplate() override { FEditor->NewFromTemplate(); }
    void LoadHTML(const std::string& html, const std::string& baseFolder) override {
        FEditor->LoadHTML(html, baseFolder);
    }
    void WhenReady(std::function<void(bool)> continuation) override {
        FEditor->WhenReady(std::move(continuation));
    }
    void GetHTML(std::function<void(const std::string&)> done) override {
        FEditor->GetHTML(std::move(done));
    }
    void SaveToFile(const std::string& fileName, std::function<void(bool)> done) override {
        // Removing the marks finishes later, and the editor may be gone by then. In that case
        // nothing is written and done is not called.
        QPointer<TEditorFrame> editor = FEditor;
        // The hit markup never reaches the user's file, whatever marked the document changed.
        FEditor->RemoveHitMarks([editor, fileName, done = std::move(done)] {
            if (editor) editor->SaveToFile(fileName, done);
        });
    }
    bool Modified() override { return FEditor->GetModified(); }
    bool ForceModified() override { return FEditor->ForceModified(); }
    // Both flags have to go, since either of them alone makes HasChanges true.
    void ClearModified() override {
        FEditor->SetModified(false);
        FEditor->SetForceModified(false);
    }
    void SetForceModified() override { FEditor->SetForceModified(true); }

  private:
    TEditorFrame* FEditor;
};

// The library's book of the file, none when the library does not hold it.
TBookID LibraryBookOf(const std::string& fileName) {
    const TLibraryManager* library = LibraryManager();
    const TLibraryBookPtr book = library ? library->Books().FindByFileName(fileName) : nullptr;
    // The empty ID is the "no book" value that LoadDocument tests for.
    return book ? book->GetBookID() : TBookID{};
}

// A compile that failed, or a file without a body, has nothing to publish.
bool PublishMayGoOn(const TCompileResult& result) {
    // Other results pass, csDeclined among them, so a user who cancels the read-only question
    // still gets to the next check.
    return result.Status != TCompileStatus::csFailed && result.Status != TCompileStatus::csNoBody;
}

// The publish checks against this window and the program around it. A window closed while a
// save or the log-in runs counts as a declined one.
class TFramePublishHost : public IPublishCheckHost {
  public:
    explicit TFramePublishHost(TEditorContentFrame& frame) : FFrame(&frame) {}
    std::string FileName() override { return FFrame ? FFrame->FileName() : std::string(); }
    // A closed window reports changes, which makes the check after a save fail and ends the chain
    // there.
    bool HasChanges() override { return !FFrame || FFrame->HasChanges(); }
    void SaveDocument(std::function<void(bool)> done) override {
        if (!FFrame) return done(false);
        FFrame->SaveDocument(Guarded(std::move(done)));
    }
    void IndexDocument(const std::string& fileName, std::function<void(bool)> done) override {
        // Without a window the callback is dropped and the checks simply end. The same happens
        // inside CompileDocumentLater when the window is freed during the compile.
        if (!FFrame) return;
        CompileDocumentLater(FFrame, fileName, -1, 0,
                             [done = std::move(done)](const TCompileResult& result) {
                                 done(PublishMayGoOn(result));
                             });
    }
    void ShowIndexFailure(const std::string& fileName) override {
        UserPrompter().OpenMessage(TPromptKind::pkError, IndexFailureMessage(fileName));
    }
    // With no current user the result is -1, which makes the checks offer a log-in instead of
    // refusing as for the guest.
    int32_t UserID() override { return CurrentUser() ? CurrentUser()->UserID() : -1; }
    std::string UserFullName() override {
        if (!CurrentUser()) return {};
        return CurrentUser()->FirstName() + " " + CurrentUser()->LastName();
    }
    void ExecuteLogin(std::function<void(bool)> done) override {
        if (!FFrame) return done(false);
        ExecuteCommunityLoginDialog(false, Guarded(std::move(done)), FFrame, FFrame->ServerState());
    }
    TDocumentInfo ReadDocumentInfo() override {
        // Reads the file, not the editor. The checks come here only after they have found the
        // document without unsaved changes.
        return ReadDocumentInfoFile(FFrame ? FFrame->FileName() : std::string());
    }

  private:
    // The checks go on from a dialog's answer: through the command guard, and only while the
    // window lives.
    std::function<void(bool)> Guarded(std::function<void(bool)> done) {
        // The window is tested when the answer arrives, not when the request was made, so a
        // successful save or log-in still counts as false once the window has closed.
        return [frame = FFrame, done = std::move(done)](bool ok) {
            RunGuarded("Publish", [&] { done(ok && frame); });
        };
    }

    QPointer<TEditorContentFrame> FFrame;
};

}  // namespace

namespace {

// Every document window, so that two of them never hold one file.
std::vector<TEditorContentFrame*>& LiveDocumentWindows() {
    // Holds plain pointers. The constructor adds a window and the destructor removes it, so no
    // entry outlives its window.
    static std::vector<TEditorContentFrame*> windows;
    return windows;
}

}  // namespace

std::unique_ptr<IDocumentEditor> MakeDocumentEditor(TEditorFrame* editor) {
    return std::make_unique<TEditorFrameDocument>(editor);
}

// Starts as an untitled document with no content loaded; the caller follows with NewDocument,
// LoadDocument or a library book. The windows object may be null, which leaves the frame without a
// server state and without a way to hand a file to another window.
TEditorContentFrame::TEditorContentFrame(TDocumentWindows* windows, QWidget* parent)
    : TContentFrame(parent), FWindows(windows) {
    setProperty(kHelpContextProperty, kDocumentHelpContext);
    LiveDocumentWindows().push_back(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FEditorFrame = new TEditorFrame(this);
    FEditorFrame->SetToolbar("WordProcToolbar");
    FEditorFrame->SetAutoSave(false);
    layout->addWidget(FEditorFrame);
    FEditor = MakeDocumentEditor(FEditorFrame);
    FFileName = FShortName = UntitledDocument;
    FZoom = kDefaultZoomLevel;
    // Wraps a toolbar action so that it runs through the command guard under the given name.
    auto guarded = [this](const char* what, std::function<void()> call) {
        return [what, call = std::move(call)] { RunGuarded(what, call); };
    };
    FEditorFrame->OnFileSave = guarded("Save", [this] { SaveDocument(); });
    FEditorFrame->OnFileSaveAs = guarded("Save As", [this] { SaveDocumentAs(); });
    FEditorFrame->OnFileNew = guarded("New Document", [this] {
        // The inner guard is needed because the continuation may run from the answer to the save
        // question, long after the outer guard has returned.
        QuerySaveChanges([this] { RunGuarded("New Document", [this] { NewDocument(); }); });
    });
    FEditorFrame->OnFileOpen = [this] {
        ChooseDocumentToOpen(this, [this](const std::string& file) {
            RunGuarded("Open Document", [&] { OpenDocumentFile(file); });
        });
    };
    FEditorFrame->OnPublish = guarded("Publish", [this] { Publish(); });
    FEditorFrame->OnDocInfo = [this](bool& changed) {
        // The dialog is merely opened here and returns at once, so nothing has changed yet.
        // EditDocumentInfo marks the document itself when the user accepts.
        changed = false;
        RunGuarded("Document Properties", [this] { EditDocumentInfo(); });
    };
    FEditorFrame->OnLinkClick = [this](const std::string& url) { FollowLink(url); };
    FEditorFrame->OnReady = [this] { FocusWhenReady(); };
}

TEditorContentFrame::~TEditorContentFrame() {
    std::erase(LiveDocumentWindows(), this);
}

TDiscussionServerState* TEditorContentFrame::ServerState() const {
    return FWindows ? &FWindows->ServerState() : nullptr;
}

QFileDialog* TEditorContentFrame::SaveDialog() const {
    return FSaveDialog;
}

std::string OpenElsewhereMessage(const std::string& fileName) {
    return std::filesystem::path(fileName).filename().string() + " is open in another window.";
}

// Compares content links, so a window counts for the file it has loaded. The asking window is
// skipped, which lets it save onto its own file.
TEditorContentFrame* TEditorContentFrame::OtherWindowOf(const std::string& fileName) const {
    for (TEditorContentFrame* frame : LiveDocumentWindows())
        if (frame != this && IsEditContentOf(frame->GetContentURL(), fileName)) return frame;
    return nullptr;
}

void TEditorContentFrame::OpenDocumentFile(const std::string& fileName) {
    if (OtherWindowOf(fileName)) {
        // The file is handed to the program's opener and this window keeps its document, so no
        // save question is needed.
        if (FWindows) FWindows->OpenDocument(fileName);
        return;
    }
    QuerySaveChanges([this, fileName] {
        RunGuarded("Open Document", [&] {
            // LoadDocument sets the ID only for a file the library holds. Without this reset, a
            // file from elsewhere would keep the ID of the previous book.
            BookID = TBookID{};
            LoadDocument(fileName);
        });
    });
}

// Declares the current content saved under this name. Call it only after a load or a successful
// save, since unsaved edits would otherwise no longer be asked about.
void TEditorContentFrame::SetFile(const std::string& fileName) {
    FEditor->ClearModified();
    FFileName = fileName;
    FShortName = fileName == UntitledDocument ? std::string(UntitledDocument)
                                              : DocumentShortName(fileName);
    CaptionChanged();
}

void TEditorContentFrame::NewDocument() {
    BookID = TBookID{};
    FEditor->NewFromTemplate();
    // The editor may become ready after the window has been destroyed. The token expires with the
    // window, so the callback must test it before using this.
    std::weak_ptr<int> life = FLife;
    FEditor->WhenReady([this, life](bool) {
        if (!life.expired()) SetFile(UntitledDocument);
    });
    // Sets name and caption at once; the call in the callback above repeats it when the editor is
    // ready, so changed flags raised during the load are cleared too.
    SetFile(UntitledDocument);
    FocusWhenReady();
}

void TEditorContentFrame::AfterShow() {
    FocusWhenReady();
}

// Called after loading, on showing and when the editor reports ready, because these come in no
// fixed order. A hidden window does not take the focus.
void TEditorContentFrame::FocusWhenReady() {
    std::weak_ptr<int> life = FLife;
    FEditor->WhenReady([this, life](bool) {
        if (life.expired() || !isVisible()) return;
        FEditorFrame->FocusEditor();
    });
}

void TEditorContentFrame::LoadDocument(const std::string& fileName) {
    // A document of the library: its links find this window.
    if (const TBookID book = LibraryBookOf(fileName); !(book == TBookID{})) BookID = book;
    // Remembers which highlights this load applies. ApplyParams compares later links with this
    // value to decide whether a reload is needed.
    FLastHighlights = HighlightsParam(Params);
    // The byte-order mark goes in memory only: opening never writes the file.
    const std::string text = DocumentTextWithHits(fileName, BookID, FLastHighlights);
    // An unreadable file has already raised its error above, so the editor still shows the former
    // document under its former name.
    FEditor->LoadHTML(text, platform::ParentPathOf(fileName));
    std::weak_ptr<int> life = FLife;
    // As in NewDocument, the name is set twice: now for the caption, and once ready to clear flags
    // raised by the load.
    FEditor->WhenReady([this, life, fileName](bool) {
        if (!life.expired()) SetFile(fileName);
    });
    SetFile(fileName);
    FocusWhenReady();
}

// The window shows the new file's name while the compile runs, but FFileName keeps the old one
// until LoadDocument. No life token is needed in the callback, since CompileDocumentLater drops it
// when this window is freed.
void TEditorContentFrame::OwnLoadBook(const TLibraryBookPtr& book) {
    BookID = book->GetBookID();
    const std::string fileName = book->FileName;
    // Loaded once compiled, so the window shows the links the compile made; a failure is told
    // and the document loads all the same.
    FPendingFile = fileName;
    CaptionChanged();
    CompileDocumentLater(
        this, fileName, -1, BookID.Book, [this, fileName](const TCompileResult& r) {
            // Cleared before the load, so that the caption comes from FFileName again even if
            // LoadDocument raises an error.
            FPendingFile.clear();
            CaptionChanged();
            if (r.Status == TCompileStatus::csFailed)
                UserPrompter().OpenMessage(TPromptKind::pkError, IndexFailureMessage(fileName));
            LoadDocument(fileName);
            // Has to follow LoadDocument, which has just stored the "hl" of the same parameters.
            // The comparison therefore finds no difference, and "idview" jumps without loading a
            // second time.
            ApplyParams();
        });
}

// For example, with highlights A applied, a link with "idview" and highlights B goes through the
// save question, reloads the file and then jumps; the same link with A jumps at once. A section
// anchor is followed first and does not depend on the reload.
void TEditorContentFrame::ApplyParams() {
    const TDocumentParamActions actions = DocumentParamActions(Params, FLastHighlights);
    if (!actions.SectionAnchor.empty()) FEditorFrame->GoToAnchor(actions.SectionAnchor);
    if (actions.ViewAnchor.empty()) return;
    // An untitled document has no file to read again, so it can only jump.
    if (!actions.Reload || FFileName == UntitledDocument) {
        FEditorFrame->GoToAnchor(actions.ViewAnchor);
        return;
    }
    // Other hits: the document again, once its changes are saved or given up.
    QuerySaveChanges([this, view = actions.ViewAnchor] {
        RunGuarded("Document", [&] {
            LoadDocument(FFileName);
            FEditorFrame->GoToAnchor(view);
        });
    });
}

void TEditorContentFrame::ParamsChanged() {
    RunGuarded("Document", [this] { ApplyParams(); });
}

int32_t TEditorContentFrame::GetZoom() {
    return FZoom;
}

void TEditorContentFrame::SetZoom(int32_t level) {
    // The level is an index into kZoomPercents, so it is forced into 0 to 4: a request for 9
    // becomes 4.
    FZoom = std::clamp(level, 0, 4);
    FEditorFrame->Editor().SetZoomPercent(kZoomPercents[FZoom]);
}

void TEditorContentFrame::CloseNotify(int32_t code) {
    TContentFrame::CloseNotify(code);
    // The marks are removed below, so the remembered highlights go too. A later link with the same
    // "hl" then differs from the empty value and brings the marks back by a reload.
    FLastHighlights.clear();
    FEditorFrame->RemoveHitMarks();
}

bool TEditorContentFrame::HasChanges() {
    return FEditor->Modified() || FEditor->ForceModified();
}

// Returns before the user has answered; callers must put everything that depends on the answer
// into the callback. A function set in Ask takes the place of the message box.
void TEditorContentFrame::AskQuestion(const std::string& question, bool withCancel,
                                      std::function<void(TPromptAnswer)> answer) {
    if (Ask) {
        Ask(question, withCancel, std::move(answer));
        return;
    }
    QMessageBox* box =
        NewMessageBox(QMessageBox::Warning, "Orinthe", question,
                      QMessageBox::Yes | QMessageBox::No |
                          (withCancel ? QMessageBox::Cancel : QMessageBox::NoButton),
                      this);
    // With this as the context, the connection ends with the window. A result other than Yes or
    // No, such as a closed box, is passed on as Cancel.
    connect(box, &QMessageBox::finished, this, [answer = std::move(answer)](int result) {
        RunGuarded("Question", [&] {
            answer(result == QMessageBox::Yes  ? TPromptAnswer::paYes
                   : result == QMessageBox::No ? TPromptAnswer::paNo
                                               : TPromptAnswer::paCancel);
        });
    });
    box->open();
}

void TEditorContentFrame::WriteTo(const std::string& fileName, std::function<void(bool)> done) {
    std::weak_ptr<int> life = FLife;
    FEditor->SaveToFile(fileName, [this, life, fileName, done = std::move(done)](bool saved) {
        // After the window is gone, done is not called at all, so callers cannot count on an
        // answer.
        if (life.expired()) return;
        // The name changes only when the write succeeded. After a failure the window keeps its old
        // file name and its changed flags.
        if (saved) SetFile(fileName);
        if (done) done(saved);
    });
}

// The done callback may be empty, as it is from the toolbar. An untitled document has no place to
// go, so it takes the Save As route.
void TEditorContentFrame::SaveDocument(std::function<void(bool)> done) {
    if (FFileName == UntitledDocument) {
        SaveDocumentAs(std::move(done));
        return;
    }
    WriteTo(FFileName, std::move(done));
}

void TEditorContentFrame::SaveAsTo(const std::string& fileName, std::function<void(bool)> done) {
    const std::string myDocuments = GetMorvaPath(cpMyDocuments);
    WriteTo(fileName, [this, myDocuments, done = std::move(done)](bool saved) {
        if (saved && !myDocuments.empty()) {
            TLibraryManager* library = LibraryManager();
            // Brings the library up to date with the folder first; a newly written file could not
            // be found in it by LibraryBookOf below.
            SyncFolderWithLibrary(
                myDocuments, [](const std::string& name) { return IsHTMLFileName(name); },
                TBookOrigin::boMyDocument, "", library ? &library->Books() : nullptr);
        }
        // A file the library does not hold yields the empty ID, so the window does not stay tied
        // to the book it was saved from.
        if (saved) BookID = LibraryBookOf(FFileName);
        FEditorFrame->UpdateCommandStates();
        if (done) done(saved);
    });
}

void TEditorContentFrame::SaveDocumentAs(std::function<void(bool)> done) {
    const std::string myDocuments = GetMorvaPath(cpMyDocuments);
    const bool untitled = FFileName == UntitledDocument;
    // A new document starts in My Documents, a saved one in the folder it came from.
    const std::string folder = untitled ? myDocuments : platform::ParentPathOf(FFileName);
    auto* dialog = new TSaveAsDialog(this, "Save As", QString::fromStdString(folder),
                                   "HTML files (*.html *.htm);;All files (*)");
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // The window asks about replacing a file itself.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix("html");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The proposed name always ends in ".html": a document opened as "notes.htm" is offered as
    // "notes.html".
    if (!untitled) dialog->selectFile(QString::fromStdString(FShortName + ".html"));
    connect(dialog, &QFileDialog::directoryEntered, this, [this, myDocuments](const QString& dir) {
        if (!IsInsideFolder(dir.toStdString(), myDocuments))
            ShowReminder(TReminderMessage::rmDocWontBeIndexed, this);
    });
    // Several handlers may have to report the result, so they share one callback. It may be empty
    // and is tested before each call.
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(done));
    connect(dialog, &QFileDialog::fileSelected, this, [this, shared](const QString& file) {
        const std::string fileName = file.toStdString();
        // Checked before the question about replacing, because two windows on one file would
        // overwrite each other's work. The dialog has ended by now, so the save is reported as
        // failed.
        if (OtherWindowOf(fileName)) {
            UserPrompter().ShowMessage(TPromptKind::pkError, OpenElsewhereMessage(fileName));
            if (*shared) (*shared)(false);
            return;
        }
        if (!std::filesystem::exists(fileName)) {
            SaveAsTo(fileName, *shared);
            return;
        }
        // No and Cancel have the same effect: nothing is written, done gets false and the dialog
        // does not come back.
        AskQuestion(ReplaceFileQuestion(fileName), true,
                    [this, fileName, shared](TPromptAnswer answer) {
                        if (answer == TPromptAnswer::paYes)
                            SaveAsTo(fileName, *shared);
                        else if (*shared)
                            (*shared)(false);
                    });
    });
    connect(dialog, &QFileDialog::rejected, this, [shared] {
        if (*shared) (*shared)(false);
    });
    FSaveDialog = dialog;
    dialog->open();
}

// Works on the HTML in the editor, not on the file, so unsaved edits to author and title are seen.
// The information read here is also the base for the comparison when the dialog is accepted.
void TEditorContentFrame::EditDocumentInfo() {
    std::weak_ptr<int> life = FLife;
    FEditor->GetHTML([this, life](const std::string& html) {
        if (life.expired() || html.empty()) return;
        const TDocumentInfo info = ReadDocumentInfo(THTMLDocument(html));
        auto* dialog = new TfrmMetaDlg(this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->SetTexts(info.Author, info.Title);
        connect(dialog, &QDialog::accepted, this, [this, dialog, info] {
            RunGuarded("Document Properties", [&] {
                if (!DocumentInfoChanged(info, dialog->Author(), dialog->Title())) return;
                TDocumentInfo changed = info;
                changed.Author = dialog->Author();
                changed.Title = dialog->Title();
                // Set in the shown document: its undo, caret and keyboard stay.
                TBridgeArgs values;
                // The bridge function takes one flat list: name, value, name, value.
                for (auto& [name, value] : DocumentInfoMetaValues(changed)) {
                    values.emplace_back(std::move(name));
                    values.emplace_back(std::move(value));
                }
                std::weak_ptr<int> alive = FLife;
                FEditorFrame->CallBridge("editorSetDocumentInfo", values,
                                         [this, alive](const TBridgeValue&) {
                                             if (alive.expired()) return;
                                             // Raised only when the editor has answered. This flag
                                             // makes the save question and the publish checks
                                             // count the new properties as a change.
                                             FEditor->SetForceModified();
                                             FEditorFrame->UpdateCommandStates();
                                             FEditorFrame->FocusEditor();
                                         });
            });
        });
        FInfoDialog = dialog;
        dialog->open();
    });
}

void TEditorContentFrame::Publish() {
    QPointer<TEditorContentFrame> self = this;
    RunPublishChecks(std::make_shared<TFramePublishHost>(*this),
                     [self](const TDocumentInfo& info) {
                         // The file name is read when the checks have passed, not when they start,
                         // since a save among them may have given an untitled document its name.
                         if (self) PublishDocument(self->FFileName, info, self, [] {});
                     });
}

std::string TEditorContentFrame::GetShortCaption() {
    // While a compile runs, the caption already names the file about to appear.
    return FPendingFile.empty() ? FShortName : DocumentShortName(FPendingFile);
}

std::string TEditorContentFrame::GetCaption() {
    const std::string& file = FPendingFile.empty() ? FFileName : FPendingFile;
    if (file == UntitledDocument) return file;
    return DocumentCaption(file, GetMorvaPath(cpMyDocuments));
}

std::string TEditorContentFrame::GetContentURL() {
    return DocumentContentURL(FFileName == UntitledDocument ? std::string() : FFileName);
}

void TEditorContentFrame::CloseAgain() {
    CloseFrameAgain(this);
}

// Runs goOn at once for an unchanged document, otherwise after the answer, and not at all if the
// user stays or the save fails. Callers must therefore put everything that replaces or closes the
// document into goOn.
void TEditorContentFrame::QuerySaveChanges(std::function<void()> goOn) {
    if (SaveChangesStep(FEditor->Modified(), FEditor->ForceModified()) ==
        TSaveChangesStep::scsGoOn) {
        goOn();
        return;
    }
    // A second request while the question is open is dropped together with its goOn, so boxes do
    // not pile up.
    if (FAsking) return;
    FAsking = true;
    AskQuestion(SaveChangesQuestion(FShortName), true,
                [this, goOn = std::move(goOn)](TPromptAnswer answer) {
                    // Reset before the answer is acted on, so that goOn or a later action can ask
                    // again.
                    FAsking = false;
                    switch (SaveChangesAction(answer)) {
                        case TSaveChangesAction::scaSave:
                            // Going on waits for the result of the save. A failed or cancelled
                            // save also calls off a program quit that was waiting for this window.
                            SaveDocument([goOn](bool saved) {
                                if (saved)
                                    goOn();
                                else
                                    DropQuit();
                            });
                            break;
                        case TSaveChangesAction::scaDiscard:
                            // Without this, a close started by goOn would find the same changes
                            // and ask again.
                            FEditor->ClearModified();
                            goOn();
                            break;
                        case TSaveChangesAction::scaStay:
                            DropQuit();
                            break;
                    }
                });
}

// With changes, the first call returns false and opens the question. Once the user allows it,
// FClosing is set and the window is closed again; that second call returns true at the first test
// without asking.
bool TEditorContentFrame::CanClose() {
    if (FClosing || SaveChangesStep(FEditor->Modified(), FEditor->ForceModified()) ==
                        TSaveChangesStep::scsGoOn)
        return true;
    // The answer comes later; the window is closed again once it allows.
    QuerySaveChanges([this] {
        FClosing = true;
        // At a quit the window closes with the others, kept in the desktop.
        if (!GoOnWithQuit()) CloseAgain();
    });
    return false;
}

void TEditorContentFrame::Print(bool preview) {
    FEditorFrame->Print(preview);
}

void TEditorContentFrame::Copy() {
    FEditorFrame->Copy();
}

void TEditorContentFrame::Paste() {
    FEditorFrame->Paste();
}

TContentFrame* MakeDocumentView(TDocumentWindows& windows, const std::string& fileName) {
    // Owned here until release, so the frame is freed if loading raises an error. After that the
    // caller owns it.
    auto frame = std::make_unique<TEditorContentFrame>(&windows);
    if (fileName.empty())
        frame->NewDocument();
    else
        frame->LoadDocument(fileName);
    return frame.release();
}

TDocumentWindows::TDocumentWindows(TMainForm& form, TBookOpener& opener,
                                   TDiscussionServerState& state)
    : FForm(form), FState(state) {
    // The factory captures this object, which must therefore exist as long as the opener may
    // create document windows. Each frame gets a pointer back to it for the server state and for
    // opening files elsewhere.
    opener.SetFactory(TFrameKind::fkUserDocument,
                      [this] { return std::make_unique<TEditorContentFrame>(this); });
}

void TDocumentWindows::OpenDocument(const std::string& fileName) {
    FForm.Opener().OpenDocument(fileName);
}

}  // namespace orinthe
