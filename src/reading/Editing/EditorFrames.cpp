/*
 * Wraps a browser view as an HTML editor: documents are loaded into the page, edited there, and
 * taken back out for saving. Loads go through StartLoad to AfterLoad, which sets editability,
 * scrolls to a waiting anchor and refreshes the toolbar. The page answers asynchronously, so
 * callbacks that touch the frame often hold a weak pointer to FLife and stop once it has expired.
 * User input arrives as ContentEdited, marks the document modified and may start a scan whose
 * planned links are sent back to the page. A save counts up FTaking, then FWriting, and the
 * receiver of the document has to call its Ended function to close the save.
 */
#include "reading/Editing/EditorFrames.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QDialog>
#include <QFile>
#include <QFontDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>
#include <QWebEngineProfile>

#include <algorithm>
#include <filesystem>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/CommandLines.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/MorvaPaths.h"
#include "platform/Files.h"
#include "reading/Editing/SpellCheckDialogs.h"
#include "reading/Frames/BookContentFrames.h"
#include "reading/Links/SmartLinks.h"
#include "reading/Pages/Core/DocUtils.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "shell/MainWindow/GuardedPosts.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"
#include "ui/BrowserView.h"
#include "ui/LiveSpellings.h"
#include "ui/MessageBoxes.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

// The order is tied to ShowFileMenu: its handler array and its switch use the same index, 0 for
// new up to 3 for save as. A change of order here has to be made in both.
const char* const kFileCommandNames[] = {"newcmd", "opencmd", "savecmd", "saveascmd"};
// Serves as the start document and as the stand-by when the template cannot be read.
constexpr const char* kBlankDocument = "<!DOCTYPE html><html><head></head><body></body></html>";
constexpr const char* kUnreadDocument =
    "The document could not be taken from the editor; nothing was saved.";

// std::string text is UTF-8 here and QString is UTF-16, so an offset counted in one does not fit
// the other; LinkScan converts between them.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

std::string S(const QString& s) {
    return s.toStdString();
}

// The page's savedDocument as it is saved: its charset declared UTF-8; empty for no answer.
std::string SavedHtml(const QJsonValue& v) {
    // Both a value that is no string and an empty string end as empty html, so a caller has one
    // failure to test for. TakeForSave refuses to write such a result.
    if (!v.isString() || v.toString().isEmpty()) return {};
    THTMLDocument document(S(v.toString()));
    ForceUTF8Charset(document);
    return document.Bytes();
}

// The UTF-8 byte offset of each UTF-16 unit of a text, and one more for its end.
std::vector<std::size_t> Utf8Offsets(const QString& text) {
    // For "aé😀", which is four UTF-16 units, the result is {0, 1, 3, 3, 7}: one byte for the first
    // letter, two for the second, four for the surrogate pair, then the end. The table has
    // text.size() + 1 entries even for an empty text, so it is never empty.
    std::vector<std::size_t> at;
    at.reserve(static_cast<std::size_t>(text.size()) + 1);
    std::size_t bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        at.push_back(bytes);
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            // The second half of a pair gets the same offset as the first. That keeps one entry
            // for each unit, so a unit number can be used directly as an index.
            at.push_back(bytes);
            bytes += 4;
            ++i;
        } else {
            // An unpaired surrogate is not below 0x800 and so counts as three bytes.
            bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        }
    }
    at.push_back(bytes);
    return at;
}

// Goes back from bytes to units by finding the first unit whose offset is not below the byte. With
// {0, 1, 3, 3, 7}, byte 3 gives unit 2, the first half of the pair, and byte 7 gives 4, the end. A
// byte within a character gives the unit after it. The byte must not exceed the last entry, and
// the offsets must be ascending for the binary search.
int32_t Utf16Offset(const std::vector<std::size_t>& offsets, std::size_t byte) {
    const auto it = std::lower_bound(offsets.begin(), offsets.end(), byte);
    return static_cast<int32_t>(it - offsets.begin());
}

// These words travel to the page in the "kind" field of each link that LinkScan sends, so the
// page's script has to know the same spelling.
const char* LinkKindName(TEditorLinkKind kind) {
    switch (kind) {
        case TEditorLinkKind::lkRenewHref:
            return "href";
        case TEditorLinkKind::lkStrongs:
            return "strongs";
        case TEditorLinkKind::lkWrap:
            break;
    }
    return "wrap";
}

}  // namespace

// A value holding none of the four types becomes JSON null, which keeps its place in an argument
// list.
QJsonValue BridgeValueToJson(const TBridgeValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) return *b;
    if (const double* d = std::get_if<double>(&value)) return *d;
    if (const std::string* s = std::get_if<std::string>(&value)) return Q(*s);
    if (const auto* texts = std::get_if<std::vector<std::string>>(&value)) {
        QJsonArray list;
        for (const std::string& text : *texts) list.append(Q(text));
        return list;
    }
    return QJsonValue();
}

// Not the full reverse of BridgeValueToJson: a list goes out as an array, but an array or object
// coming back is turned into the empty value, as null is. Numbers come back as double, whole ones
// too.
TBridgeValue BridgeValueFromJson(const QJsonValue& value) {
    if (value.isBool()) return value.toBool();
    if (value.isDouble()) return value.toDouble();
    if (value.isString()) return S(value.toString());
    return std::monostate();
}

QString EditorPageScript() {
    // Read and filled in once, at the first call. If the resource cannot be opened the exception
    // leaves the static uninitialised, so the next call tries again.
    static const QString source = [] {
        QFile file(QStringLiteral(":/orinthe/reading/Editing/EditorFrames.js"));
        if (!file.open(QIODevice::ReadOnly))
            throw EInternalException("EditorFrames: the editor module script is missing");
        // The page holds the pastes the program's rules decide on.
        return QString::fromUtf8(file.readAll())
            .replace(QStringLiteral("@ENGINE_PASTE_CHARS@"), QString::number(kEnginePasteChars))
            .replace(QStringLiteral("@PASTE_LIMIT_CHARS@"), QString::number(kPasteLimitChars));
    }();
    return source;
}

// Handlers and signals are connected before the blank page is loaded at the end, so that its
// events already find them. AskUser, ConfirmUser and TellUser get their message box versions here.
TEditorFrame::TEditorFrame(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FView = new TBrowserView(this);
    FView->setObjectName(QStringLiteral("Editor"));
    layout->addWidget(FView, 1);
    FView->AddBridgeModule(kEditorModuleName, EditorPageScript());
    FView->SetNativeContextMenu(GetSwitchFlag("iemenu", false));
    // The user's documents show pictures from anywhere in the documents folder.
    if (const std::string documents = GetMorvaPath(cpMyDocuments); !documents.empty())
        FView->SetPictureFolder(QUrl::fromLocalFile(Q(platform::WithTrailingSlash(documents))));
    FView->SetLinkHandler([this](const TLinkRequest& r) { return OnLink(r); });
    FView->SetKeyHandler([this](const QKeyEvent& e) { return OnKey(e); });
    // The engine's own copy, cut and paste; every paste reaches the page's gate (OnPasteHeld).
    FView->SetEditKeyHandler([](TEditKey) { return false; });
    connect(FView, &TBrowserView::ModuleEvent, this,
            [this](const QString& name, const QJsonObject& record) {
                if (name == QLatin1String("pasteHeld"))
                    RunGuarded("EditorPaste", [&] { OnPasteHeld(record); });
            });
    connect(FView, &TBrowserView::ContentEdited, this,
            [this](const QString& type) { RunGuarded("EditorInput", [&] { OnContentEdited(type); }); });
    connect(FView, &TBrowserView::CommandStatesChanged, this, [this] { UpdateCommandStates(); });
    // A link of the edited text shows the verse pop-up of no book's page, a titled one too.
    connect(FView, &TBrowserView::LinkHovered, this,
            [](const TLinkHover& hover) { ReportLinkHover(hover, TBookID{}, true); });
    connect(FView, &TBrowserView::ContextMenuRequested, this,
            [this](const TContextMenuRequest& r) {
                RunGuarded("EditorContextMenu", [&] { OnContextMenu(r); });
            });
    // Misspelt words are underlined as the user types when the profile checks spelling.
    FView->SetSpellingMenu(FView->page()->profile()->isSpellCheckEnabled());
    connect(FView, &TBrowserView::SpellingSuggested, this,
            [this](const TSpellingSuggestion& suggestion) {
                // The suggestion and the context menu for one click may arrive in either order.
                // Each side stores its part with a time and then calls AddSpellingSuggestions, so
                // whichever comes second completes the menu.
                FSpelling = suggestion;
                FSpellingAt = std::chrono::steady_clock::now();
                RunGuarded("EditorSpelling", [&] { AddSpellingSuggestions(); });
            });
    // Differs from ConfirmUser below only in the accepting button, OK in place of Yes. Both offer
    // Cancel, and the answer is true for the accepting button alone.
    AskUser = [this](const std::string& question, std::function<void(bool)> answer) {
        OpenQuestion(question, QMessageBox::Ok, std::move(answer));
    };
    ConfirmUser = [this](const std::string& question, std::function<void(bool)> answer) {
        OpenQuestion(question, QMessageBox::Yes, std::move(answer));
    };
    TellUser = [this](const std::string& message) {
        QMessageBox* box = NewMessageBox(QMessageBox::Warning, QApplication::applicationName(),
                                         message, QMessageBox::Ok, this);
        // A failed save is told before the program quits.
        auto hold = std::make_shared<TQuestionHold>();
        // The slot does nothing but own the hold: it lives as long as the connection, and so no
        // longer than the box.
        connect(box, &QMessageBox::finished, box, [hold] {});
        box->open();
    };
    // The blank start document; OnReady tells the owner when it is there.
    FView->LoadHtml(kBlankDocument, QUrl::fromLocalFile(Q(GetDataFolder(dfCache))),
                    TPageTrust::ptContent);
    // Comes after LoadHtml, as in LoadHTML and NavigateTo, so that the readiness waited for is
    // that of the page just handed over.
    StartLoad();
}

TEditorFrame::~TEditorFrame() {
    // The view is a child widget and is deleted by the base class, after this class's members are
    // gone. Both handlers capture this frame, so they are taken away while it is still whole.
    FView->SetLinkHandler({});
    FView->SetKeyHandler({});
}

// Replaces the current toolbar. Without a manager the old one stays; if the manager creates none
// for the name, the frame is left without a toolbar and the state updates do nothing.
void TEditorFrame::SetToolbar(const std::string& name) {
    TToolbarManager* manager = ToolbarManager();
    if (!manager) return;
    delete FToolbar;
    FToolbar = manager->CreateToolbar(name, this);
    if (!FToolbar) return;
    // Index 0 places the toolbar above the view, which the constructor has already put into the
    // layout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, FToolbar);
    FToolbar->OnButtonClick = [this](TImageButton* sender) {
        if (!sender) return;
        // The object name of a button is its command name, so a new button needs a name that
        // ExecuteCommand or the owner's OnCommand understands.
        const std::string command = S(sender->objectName());
        RunGuarded(command, [&] { ExecuteCommand(command); });
    };
    FToolbar->OnMenuClick = FToolbar->OnButtonClick;
    // Only a toolbar with a file button needs this command set; ShowFileMenu does nothing as long
    // as it is unset.
    if (FToolbar->FindButton("filebtn")) FFileCommands = manager->CreateCommandSet("WPFileCommands");
    UpdateCommandStates();
}

// ---- loading

void TEditorFrame::StartLoad() {
    // Each load takes the next number and its ready callback carries it. If load 5 starts while
    // load 4 is still pending, the callback with 4 finds FLoads at 5 in AfterLoad and returns, so
    // the steps after loading are done for the newest document.
    const uint64_t load = ++FLoads;
    std::weak_ptr<int> life = FLife;
    FView->WhenReady([this, life, load](bool ok) {
        if (!life.expired()) AfterLoad(load, ok);
    });
}

void TEditorFrame::AfterLoad(uint64_t load, bool ok) {
    // A later load wins: the one that overtook this one does the rest.
    if (load != FLoads) return;
    // A failed load is only logged: editability, toolbar and OnReady are still dealt with, so an
    // owner waiting for OnReady is not left hanging. The name is empty for a document given as
    // text, since LoadHTML clears FDocumentFile.
    if (!ok) AddAppLog("The editor could not show \"" + FDocumentFile + "\"");
    // A document that makes itself editable stays read-only while editing is not allowed.
    FView->SetContentEditable(FAllowEditing);
    // GoToAnchor keeps a name asked for before the page was ready, or one not found so far; this
    // is where it is tried again.
    if (!FPendingAnchor.empty()) GoToAnchor(FPendingAnchor);
    UpdateCommandStates();
    if (FStartDocument) {
        // Cleared before the call, so that a document loaded from within OnReady does not fire it
        // a second time.
        FStartDocument = false;
        if (OnReady) OnReady();
    }
}

// A template that cannot be read is no error for the user: the reason goes to the log and an empty
// document is opened.
void TEditorFrame::NewFromTemplate() {
    const std::string file = GetDataFile(dfData, kEditorTemplateFile);
    std::string html;
    try {
        html = platform::ReadWholeFile(file);
    } catch (const std::exception& e) {
        AddAppLog("The editor template \"" + file + "\" cannot be read: " + e.what());
        html = kBlankDocument;
    }
    LoadHTML(html);
}

void TEditorFrame::LoadHTML(const std::string& html, const std::string& baseFolder) {
    // An owner that loads its own document before the blank one is ready has overtaken the start,
    // and OnReady will not be called for it.
    FStartDocument = false;
    // Relative addresses in the text are resolved against this folder. The trailing slash matters:
    // without it, URL rules would treat the last folder name as a file and resolve beside it.
    const std::string folder =
        platform::WithTrailingSlash(baseFolder.empty() ? GetDataFolder(dfCache) : baseFolder);
    if (HasSwitch("savecache")) {
        // Kept for looking at: the page as it was handed to the view, for the user alone.
        try {
            namespace fs = std::filesystem;
            const fs::path cache = GetDataFolder(dfCache);
            // Errors from here on are caught and logged, so a full or locked cache does not keep
            // the document from being shown.
            fs::create_directories(cache);
            platform::WritePrivateFileAtomic(
                (cache / (QUuid::createUuid().toString().toStdString() + ".html")).string(), html);
        } catch (const std::exception& e) {
            AddAppLog(std::string("The editor's page could not be kept in the cache: ") + e.what());
        }
    }
    // Text has no file of its own. FDocumentUrl becomes the folder's address, which OnLink later
    // uses to recognise links into the document itself.
    FDocumentFile.clear();
    const QUrl base = QUrl::fromLocalFile(Q(folder));
    FDocumentUrl = S(base.toString());
    // The flag is set directly and not through SetModified, so a fresh document neither fires
    // OnChange nor starts the removal of hit marks. AfterLoad brings the toolbar up to date.
    FModified.Modified = false;
    FView->LoadHtml(html, base, TPageTrust::ptContent);
    StartLoad();
}

// Unlike LoadHTML, this remembers the file name, for the log, and the file's full address, so that
// OnLink can compare links with the document shown.
void TEditorFrame::NavigateTo(const std::string& fileName) {
    FStartDocument = false;
    FView->LoadFile(fileName, TPageTrust::ptContent);
    FDocumentFile = fileName;
    FDocumentUrl = S(QUrl::fromLocalFile(Q(fileName)).toString());
    FModified.Modified = false;
    StartLoad();
}

void TEditorFrame::WhenReady(std::function<void(bool ok)> continuation) {
    FView->WhenReady(std::move(continuation));
}

void TEditorFrame::GoToAnchor(const std::string& name) {
    // Stored before anything else, so a request made while loading is not lost. An empty name
    // cancels a waiting anchor.
    FPendingAnchor = name;
    if (!FView->IsReady() || name.empty()) return;
    std::weak_ptr<int> life = FLife;
    // The name is dropped only if it was found and is still the one wanted. When "a" is asked for
    // and then "b", the answer for "a" leaves "b" waiting. A name not found stays and is tried
    // again after the next load.
    FView->CenterElement(name, [this, life, name](const TScrollState& s) {
        if (!life.expired() && s.Found && FPendingAnchor == name) FPendingAnchor.clear();
    });
}

// ---- the document

void TEditorFrame::GetHTML(std::function<void(const std::string& html)> done) {
    // Empty html handed to the callback means the page gave no usable document, not that the
    // document is blank: even a blank one has its tags.
    FView->CallBridge("savedDocument", QJsonArray{Q(FView->ContentPolicy()), false},
                      [done = std::move(done)](const QJsonValue& v) {
                          if (done) done(SavedHtml(v));
                      });
}

// The body goes out as the view gives it, without the charset step that GetHTML applies.
void TEditorFrame::GetBodyHTML(std::function<void(const std::string& html)> done) {
    FView->GetBodyHtml(std::move(done));
}

void TEditorFrame::SaveToFile(const std::string& fileName, std::function<void(bool)> done) {
    // An empty callback is replaced by one that does nothing, so the steps below can call it
    // without a test.
    if (!done) done = [](bool) {};
    TakeForSave(fileName, {}, {}, [fileName, done](std::optional<TSaveHandOver> document) {
        if (!document) return done(false);
        RunEditorSave(fileName, document->Html, document->Prompts,
                      [ended = document->Ended, done](bool saved) {
                          // The save is closed first: when the caller's callback runs, the
                          // modified flag, the save stage and the wait cursor are already settled.
                          ended(saved);
                          done(saved);
                      });
    });
}

// Asks the page for its document and passes it to the receiver with the means to ask and tell the
// user. A receiver given a document must call Ended once with the outcome; given nullopt it has
// nothing to close, because ended(false) has run before. With a function name, the document and
// that function's answer come from one call to the page.
void TEditorFrame::TakeForSave(const std::string& fileName, const std::string& function,
                               const TBridgeArgs& args, TSaveTaken taken) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::weak_ptr<int> life = FLife;
    ++FTaking;
    auto ended = [this, life](bool saved) {
        // The override cursor is a stack belonging to the whole application, so it is popped even
        // when the frame is gone. The members below are touched only after the life test.
        QApplication::restoreOverrideCursor();
        if (life.expired()) return;
        // Matches the increment in handOver, which has run before any call that reaches this point
        // with a living frame.
        --FWriting;
        if (saved) {
            FModified.Saved();
            UpdateCommandStates();
        }
    };
    // Remembered at the start of the save; a different number at writing time means this save was
    // let go in the meantime.
    const uint64_t epoch = FSaveEpoch;
    auto handOver = [this, life, fileName, epoch, ended, taken = std::move(taken)](
                        const std::string& html, const TBridgeValue& answer) {
        if (life.expired()) {
            ended(false);
            return taken(std::nullopt);
        }
        // Handed over: from here on the save only writes.
        --FTaking;
        // Follows directly on the decrement of FTaking, so SaveStage has no moment in between
        // where a running save looks finished.
        ++FWriting;
        // Not inside the page's callback: the save may ask the user.
        Post([this, fileName, html, answer, epoch, ended, taken] {
            // Tested in the posted call and not on arrival, so a save let go while the post was
            // waiting is caught too.
            if (epoch != FSaveEpoch) {
                AddAppLog("The editor's document reached the save after it was let go; \"" +
                          fileName + "\" was not written.");
                ended(false);
                return taken(std::nullopt);
            }
            // Stops before anything is written, so a page that did not answer cannot replace a
            // good file with an empty one.
            if (html.empty()) {
                Tell(kUnreadDocument);
                ended(false);
                return taken(std::nullopt);
            }
            taken(TSaveHandOver{html, answer,
                                {AskUser, [this](const std::string& message) { Tell(message); }},
                                ended});
        });
    };
    // Without a function there is no answer to pass on, and the receiver gets the empty value.
    if (function.empty()) {
        GetHTML([handOver](const std::string& html) { handOver(html, {}); });
        return;
    }
    QJsonArray list;
    for (const TBridgeValue& arg : args) list.append(BridgeValueToJson(arg));
    FView->CallBridge("savedDocumentAfter",
                      QJsonArray{Q(FView->ContentPolicy()), false, Q(function), list},
                      [handOver](const QJsonValue& v) {
                          // If the page returns something other than an object, both lookups give
                          // undefined: the html becomes empty and the user is told that nothing
                          // was saved.
                          handOver(SavedHtml(v.toObject().value("document")),
                                   BridgeValueFromJson(v.toObject().value("answer")));
                      });
}

TEditorFrame::TSaveStage TEditorFrame::SaveStage() const {
    // These are counters and not flags because saves can overlap. Writing outranks taking: with
    // one save writing and another still waiting for the page, the stage is ssWriting.
    return FWriting > 0 ? TSaveStage::ssWriting
           : FTaking > 0 ? TSaveStage::ssTaking
                         : TSaveStage::ssNone;
}

bool TEditorFrame::InputPending() const {
    return FView->InputPending();
}

void TEditorFrame::AfterPendingInput(std::function<void()> done) {
    FView->AfterPendingInput(std::move(done));
}

void TEditorFrame::SetModified(bool modified) {
    // OnChange below is called each time, also for false and when the flag already had that value;
    // the toolbar is refreshed here only for true.
    if (FModified.SetModified(modified)) RemoveHitMarks();
    if (modified) UpdateCommandStates();
    if (OnChange) OnChange();
}

void TEditorFrame::SetForceModified(bool value) {
    // Kept apart from the Modified flag: a new document resets that one and leaves this one in
    // force. Both go into the toolbar state.
    FModified.ForceModified = value;
    UpdateCommandStates();
}

void TEditorFrame::SetAllowEditing(bool allow) {
    // Remembered as well as applied, because AfterLoad has to set it again on each new document
    // and the context menu reads it for Paste.
    FAllowEditing = allow;
    FView->SetContentEditable(allow);
}

void TEditorFrame::FocusEditor() {
    FView->FocusPage();
    // The view's focus alone leaves the document without a caret: its body takes it, and an
    // empty document's first paragraph gets the caret (a line break holds it there). Blank is
    // told by the first text that is not, never by the whole text of a long document.
    FView->RunScript(QStringLiteral(
        "(function () { var b = document.body; if (!b) return false; b.focus();"
        " var p = b.querySelector('p'), w = document.createTreeWalker(b, NodeFilter.SHOW_TEXT);"
        " var blank = true; for (var n = w.nextNode(); n && blank; n = w.nextNode())"
        " blank = !/\\S/.test(n.data);"
        " if (p && blank) {"
        " if (!p.firstChild) p.appendChild(document.createElement('br'));"
        " var r = document.createRange(); r.setStart(p, 0); r.collapse(true);"
        " var s = getSelection(); s.removeAllRanges(); s.addRange(r); } return true; })()"));
}

void TEditorFrame::RemoveHitMarks(std::function<void()> done) {
    // The hits shown in the editor first, then the search hits; each becomes its own text.
    FView->UnwrapElements("[name=\"fssa\"],[id=\"fssa\"]", true);
    // The caller's completion is tied to this second request; the first one reports nothing back.
    FView->UnwrapElements("[name=\"fssh\"],[id=\"fssh\"]", true,
                          [done = std::move(done)](int32_t) {
                              if (done) done();
                          });
}

// ---- input

void TEditorFrame::OnContentEdited(const QString& inputType) {
    // Undo and redo take the document back or forth; they are no change of the user's.
    if (inputType == QLatin1String("historyUndo") || inputType == QLatin1String("historyRedo")) {
        UpdateCommandStates();
        return;
    }
    // Every remaining kind of input counts as a change, but only typed text, new paragraphs, line
    // breaks and pastes start a scan for references. A deletion, for one, just marks the document.
    SetModified(true);
    if (inputType == QLatin1String("insertText") ||
        inputType == QLatin1String("insertParagraph") ||
        inputType == QLatin1String("insertLineBreak") ||
        inputType == QLatin1String("insertFromPaste"))
        TakeScan();
}

// Returns true when the key has been dealt with here and false when it is left to the engine.
// Saving and spell checking are posted, so they run after the key event has returned; deleting a
// row only sends a request to the page and is done at once.
bool TEditorFrame::OnKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers m = event.modifiers();
    const bool ctrl = m & Qt::ControlModifier, shift = m & Qt::ShiftModifier,
               alt = m & Qt::AltModifier;
    bool taken = false;
    RunGuarded("EditorKey", [&] {
        switch (ClassifyEditorKey(WindowsKeyCode(event.key()), ctrl, shift, alt)) {
            case TEditorKeyAction::ekEngine:
                break;
            case TEditorKeyAction::ekSwallow:
                taken = true;
                break;
            case TEditorKeyAction::ekSave:
                Post([this] { FileSaveExecute(); });
                taken = true;
                break;
            case TEditorKeyAction::ekDeleteRow:
                DeleteTableRow();
                taken = true;
                break;
            case TEditorKeyAction::ekSpellCheck:
                Post([this] { SpellCheck(); });
                taken = true;
                break;
            case TEditorKeyAction::ekMainMenu: {
                TKeyShift key;
                key.Key = event.key();
                // The modifiers are packed as bits, so Ctrl+Shift becomes ssCtrl | ssShift. They
                // have to match the form in which the shell looks up its menu shortcuts.
                key.Shift = static_cast<uint8_t>((ctrl ? ssCtrl : 0) | (shift ? ssShift : 0) |
                                                 (alt ? ssAlt : 0));
                // Without a shell, or with no menu item for the key, the engine still gets it.
                taken = HasShell() && Shell().MenuShortcut(key);
                break;
            }
        }
    });
    return taken;
}

// Decides on each link in a fixed order, and no path lets the view follow the link itself: the
// result is either refused or handled. The note filter has to come first, because it accepts
// script addresses that the scheme test further down refuses.
TLinkAction TEditorFrame::OnLink(const TLinkRequest& request) {
    if (FNoteLinkFilter) {
        if (std::optional<TNoteLinkRequest> note = FNoteLinkFilter(request)) {
            // The note editor may ask the user: after the click has been answered.
            Post([this, note = *note] {
                if (FNoteLinks) FNoteLinks(note);
            });
            return TLinkAction::laHandled;
        }
    }
    if (request.Kind == TLinkKind::lkForm) return TLinkAction::laRefuse;
    // Href is the fallback for a request without a resolved address, so the tests below still have
    // something to judge.
    const std::string url = request.Url.empty() ? request.Href : request.Url;
    const std::string scheme = LowerCaseAsciiText(S(QUrl(Q(url)).scheme()));
    if (scheme == "javascript" || scheme == "vbscript" || scheme == "data")
        return TLinkAction::laRefuse;
    if (request.Kind == TLinkKind::lkAnchor) {
        GoToAnchor(request.Anchor);
        return TLinkAction::laHandled;
    }
    // The owner can veto any link that leads past this point; a true answer ends the click here.
    // Plain anchors were dealt with above and are not asked about.
    if (OnBeforeNavigate && OnBeforeNavigate(url)) return TLinkAction::laRefuse;
    // A link may spell out the full address of the document being shown. Compared with
    // FDocumentUrl it turns out to be an anchor, and is answered by scrolling.
    const TEditorNavigation nav = LinkNavigation(url, {FDocumentUrl, {}});
    if (nav.Kind == TEditorNavKind::enAnchor) {
        // Anchors in an address are percent-encoded while element names are not: "v%201" has to be
        // looked up as "v 1".
        GoToAnchor(S(QUrl::fromPercentEncoding(QByteArray::fromStdString(nav.Anchor))));
        return TLinkAction::laHandled;
    }
    // Posted, so that an owner which loads another document in answer does not do so while the
    // view is still waiting for this decision.
    Post([this, url] {
        if (OnLinkClick) OnLinkClick(url);
    });
    return TLinkAction::laHandled;
}

void TEditorFrame::SetNoteLinkFilter(
    std::function<std::optional<TNoteLinkRequest>(const TLinkRequest&)> f) {
    FNoteLinkFilter = std::move(f);
    // A note's Delete link is a script address; the filter takes it, and no other one runs.
    FView->SetLinkSchemes({"http", "https", "file", "mailto", "bkmk", "javascript"});
}

void TEditorFrame::AddBridgeModule(const std::string& name, const QString& source) {
    FView->AddBridgeModule(name, source);
}

void TEditorFrame::CallBridge(const std::string& function, const TBridgeArgs& args,
                              TBridgeCallback done) {
    QJsonArray list;
    for (const TBridgeValue& arg : args) list.append(BridgeValueToJson(arg));
    // Calling an empty std::function would throw, so a caller that wants no answer gets a call
    // without a callback.
    if (!done) {
        FView->CallBridge(Q(function), list);
        return;
    }
    FView->CallBridge(Q(function), list,
                      [done = std::move(done)](const QJsonValue& v) { done(BridgeValueFromJson(v)); });
}

// ---- linking

void TEditorFrame::TakeScan() {
    // Asks the page for the text around the latest input. An answer that is no object means there
    // is nothing to link. The scan is run with markModified false because OnContentEdited has
    // already marked the document.
    std::weak_ptr<int> life = FLife;
    FView->CallBridge("editorTakeScan", {}, [this, life](const QJsonValue& v) {
        if (!life.expired() && v.isObject())
            RunGuarded("EditorLinking", [&] { LinkScan(v.toObject(), false); });
    });
}

void TEditorFrame::ReparseSelection() {
    // The user's own request and not the result of typing, so no input has marked the document;
    // markModified is true to make added links count as a change.
    std::weak_ptr<int> life = FLife;
    FView->CallBridge("editorScanSelection", {}, [this, life](const QJsonValue& v) {
        if (!life.expired() && v.isObject())
            RunGuarded("EditorReparse", [&] { LinkScan(v.toObject(), true); });
    });
}

// Turns a scan from the page into links. The page counts in UTF-16 units and PlanEditorLinks in
// UTF-8 bytes, so positions are converted on the way in and back on the way out. OnLinked is told
// the number of links applied, or 0 when the plan is empty.
void TEditorFrame::LinkScan(const QJsonObject& scan, bool markModified) {
    const QString text = scan.value("text").toString();
    const std::vector<std::size_t> bytes = Utf8Offsets(text);
    // Positions from the page are clamped to the table, so a negative one counts as the start of
    // the text and one too large as its end.
    const auto byteAt = [&](int32_t unit) {
        return bytes[static_cast<std::size_t>(std::clamp<int32_t>(
            unit, 0, static_cast<int32_t>(bytes.size()) - 1))];
    };
    // The text outside every link, and the stretches in links the page told of.
    std::vector<TScannedNode> nodes = {{0, false, {}, false}};
    // Each entry is start, length, address and a nested flag. For "See John 3:16 now" with a link
    // at 4 of length 9, the nodes start at 0 outside, 4 inside and 13 outside. The links are
    // expected in text order, since only the last node is compared.
    for (const QJsonValue& l : scan.value("links").toArray()) {
        const QJsonArray a = l.toArray();
        const int32_t start = a.at(0).toInt();
        TScannedNode node;
        node.Start = byteAt(start);
        node.InLink = true;
        node.LinkHref = S(a.at(2).toString());
        node.NestedLink = a.at(3).toBool();
        // Removes an outside stretch of no length, so that each start occurs once. With links at 0
        // to 4 and 4 to 7, the node at 0 and later the one at 4 are replaced, leaving starts 0, 4
        // and 7.
        if (!nodes.empty() && nodes.back().Start == node.Start) nodes.pop_back();
        nodes.push_back(std::move(node));
        nodes.push_back({byteAt(start + a.at(1).toInt()), false, {}, false});
    }
    const TLinkScan kind = scan.value("kind").toString() == QLatin1String("caret")
                               ? TLinkScan::lsCaret
                               : TLinkScan::lsText;
    const std::vector<TEditorLink> links =
        PlanEditorLinks(S(text), nodes, S(scan.value("context").toString()), kind);
    if (links.empty()) {
        if (OnLinked) OnLinked(0);
        return;
    }
    QJsonArray list;
    for (const TEditorLink& l : links)
        list.append(QJsonObject{{"start", Utf16Offset(bytes, l.Start)},
                                {"end", Utf16Offset(bytes, l.Start + l.Length)},
                                {"kind", LinkKindName(l.Kind)},
                                {"url", Q(l.Url)},
                                {"html", Q(l.Html)}});
    // Above this count the page is told to put the links straight into the text. That raises no
    // input event, which is why the callback then marks the document even for a scan caused by
    // typing.
    const bool fast = static_cast<int32_t>(links.size()) > kFastLinkCount;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::weak_ptr<int> life = FLife;
    // The page's own "scan" value is handed back unchanged with the links, so the page can match
    // them to the scan they were planned for.
    FView->CallBridge("editorApplyLinks", QJsonArray{scan.value("scan"), list, fast},
                      [this, life, markModified, fast](const QJsonValue& v) {
                          QApplication::restoreOverrideCursor();
                          if (life.expired()) return;
                          // An answer that is no number counts as no links applied, and the
                          // document is not marked.
                          const int32_t count = v.toInt(0);
                          // Links put straight into the text make no input of the page's.
                          if (count > 0 && (markModified || fast)) SetModified(true);
                          if (OnLinked) OnLinked(count);
                      });
}

// The page holds a large paste back under an id until it is answered with true or false. Both
// outcomes below send that answer, so the paste does not stay pending.
void TEditorFrame::OnPasteHeld(const QJsonObject& record) {
    const auto id = record.value("id").toInteger();
    const int64_t largest = record.value("largest").toInteger();
    const int64_t text = record.value("text").toInteger();
    const QString kind = record.value("kind").toString();
    // A kind other than "drop" or "selection" is treated as the clipboard; the source only shapes
    // the message to the user.
    const TPasteSource source = kind == QLatin1String("drop")        ? TPasteSource::psDrop
                                : kind == QLatin1String("selection") ? TPasteSource::psSelection
                                                                     : TPasteSource::psClipboard;
    // A paste is let through from here only as plain text. Any other verdict refuses it and names
    // the larger of the two sizes in the message.
    if (ClassifyPaste(largest, text) != TPasteWay::pwPlainText) {
        FView->CallBridge("editorPasteHeld", QJsonArray{id, false});
        Tell(PasteTooLargeText(std::max(largest, text), source));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The callback shares ownership of the token, so the busy message lasts until the page has
    // answered. The size is divided as a whole number: 300000 shows as 292 KB.
    auto busy =
        std::make_shared<TBusyToken>("Pasting " + std::to_string(text / 1024) + " KB of text...");
    std::weak_ptr<int> life = FLife;
    FView->CallBridge("editorPasteHeld", QJsonArray{id, true},
                      [this, life, busy](const QJsonValue& v) {
                          QApplication::restoreOverrideCursor();
                          if (life.expired()) return;
                          // Only a positive number means that something went in; a missing answer
                          // reads as -1 and leaves the document unmarked.
                          if (v.toInt(-1) > 0) SetModified(true);
                      });
}

// ---- commands

void TEditorFrame::ExecuteCommand(const std::string& name) {
    // The owner sees each command first and can take it over. A handled one returns at once, so
    // the refresh of the toolbar at the end is then skipped as well.
    if (OnCommand) {
        bool handled = false;
        OnCommand(name, handled);
        if (handled) return;
    }
    switch (ClassifyEditorCommand(name)) {
        case TEditorAction::eaExec: {
            // The name the toolbar uses and the name the engine knows may differ; the table entry
            // supplies the engine's and tells whether the command changes the document.
            const TEditorCommand* command = FindEditorCommand(name);
            FView->ExecCommand(command->ExecName);
            // A paste may be refused, or go in later as lines: its input or its lines tell.
            if (command->MarksModified && std::string_view(command->ExecName) != "paste")
                SetModified(true);
            break;
        }
        case TEditorAction::eaFontDialog:
            ShowFontDialog();
            break;
        case TEditorAction::eaFileMenu:
            ShowFileMenu();
            break;
        case TEditorAction::eaSpellCheck:
            // Posted, so that the dialog opens after the click that asked for it has been handled.
            Post([this] { SpellCheck(); });
            break;
        case TEditorAction::eaDocInfo:
            DocInfoExecute();
            break;
        case TEditorAction::eaPublish:
            PublishExecute();
            break;
        case TEditorAction::eaSave:
            FileSaveExecute();
            break;
        case TEditorAction::eaNone:
            break;
    }
    UpdateCommandStates();
}

// Copies the view's command states into the plain form that EditorToolbarState works on and adds
// the two modified flags. Toolbar, file menu and context menu all read this result, so they agree
// on what is enabled.
TEditorToolbarState TEditorFrame::ToolbarState() const {
    TEditorCommandStates states;
    for (const auto& [name, state] : FView->CommandStates())
        states[name] = {state.Enabled, state.State};
    return EditorToolbarState(states, FModified.Modified, FModified.ForceModified);
}

void TEditorFrame::UpdateCommandStates() {
    if (!FToolbar) return;
    const TEditorToolbarState state = ToolbarState();
    // The state covers more buttons than a given toolbar may have, so missing ones are passed
    // over. These buttons show pressed or released, while undo and redo below are enabled or
    // greyed.
    for (const auto& [button, down] : state.Buttons)
        if (FToolbar->FindButton(button)) FToolbar->SetButtonState(button, down ? bsDown : bsUp);
    FToolbar->SetItemEnabled("undobtn", state.UndoEnabled);
    FToolbar->SetItemEnabled("redobtn", state.RedoEnabled);
}

// Copy and Paste go through ExecuteCommand and not straight to the view, so the owner's OnCommand
// can take them over as well.
void TEditorFrame::Copy() {
    ExecuteCommand("copy");
}

void TEditorFrame::Paste() {
    ExecuteCommand("paste");
}

void TEditorFrame::Print(bool preview) {
    const QString title = windowTitle();
    if (preview) {
        FView->ShowPrintPreview(title);
        return;
    }
    FView->PrintWithDialog(title);
}

void TEditorFrame::DeleteTableRow() {
    std::weak_ptr<int> life = FLife;
    // The page answers whether a row was removed. With the caret outside a table nothing is, and
    // the modified state stays as it was.
    FView->CallBridge("editorDeleteTableRow", {}, [this, life](const QJsonValue& v) {
        if (life.expired() || !v.toBool()) return;
        // Removed outside the engine's undo: changed, without the change's other steps.
        FModified.Modified = true;
        UpdateCommandStates();
    });
}

// The dialog is opened without blocking and deletes itself on closing; the changes are made only
// if a font is chosen.
void TEditorFrame::ShowFontDialog() {
    auto* dialog = new QFontDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFontDialog::fontSelected, this, [this](const QFont& font) {
        FView->ExecCommand("fontName", S(font.family()));
        // The document's font sizes are the seven steps of HTML.
        const int points = font.pointSize() > 0 ? font.pointSize() : 12;
        // Each step covers the sizes up to its limit: 11 points gives step 3, 13 gives 4, and
        // anything above 24 gives 7.
        const int step = points <= 8 ? 1 : points <= 10 ? 2 : points <= 12 ? 3 : points <= 14 ? 4
                         : points <= 18 ? 5 : points <= 24 ? 6 : 7;
        FView->ExecCommand("fontSize", std::to_string(step));
        if (font.bold()) FView->ExecCommand("bold");
        if (font.italic()) FView->ExecCommand("italic");
        // The commands above went straight to the view and passed by the marking in
        // ExecuteCommand, so the change is marked once here.
        SetModified(true);
    });
    dialog->open();
}

void TEditorFrame::ShowFileMenu() {
    // The command set is created in SetToolbar only for a toolbar with a file button, so without
    // one there is nothing to show.
    if (!FToolbar || !FFileCommands) return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const TEditorToolbarState state = ToolbarState();
    for (int32_t i = 0; i < 4; ++i) {
        const TCommandItem* command = FFileCommands->FindCommand(kFileCommandNames[i]);
        if (!command)
            throw EInternalException(std::string("EditorFrames: the file command \"") +
                                     kFileCommandNames[i] + "\" is missing");
        QAction* action = menu->addAction(FFileCommands->Image(*command), Q(command->Hint()));
        // An owner that answers no such command gets it greyed, not a silent item.
        const std::function<void()>* handlers[] = {&OnFileNew, &OnFileOpen, &OnFileSave,
                                                   &OnFileSaveAs};
        // Index 2 is Save, which also needs something to save; the other three depend on their
        // handler alone.
        action->setEnabled(*handlers[i] && (i != 2 || state.SaveEnabled));
        connect(action, &QAction::triggered, this, [this, i] {
            RunGuarded("EditorFileMenu", [&] {
                switch (i) {
                    case 0:
                        FileNewExecute();
                        break;
                    case 1:
                        FileOpenExecute();
                        break;
                    case 2:
                        FileSaveExecute();
                        break;
                    default:
                        FileSaveAsExecute();
                        break;
                }
            });
        });
    }
    // The frame's top left corner is the starting value, which GetDropDownPoint can move to the
    // file button.
    QPoint at = mapToGlobal(QPoint(0, 0));
    FToolbar->GetDropDownPoint("filebtn", at);
    menu->popup(at);
}

// Shows the menu at once with what is already known. Three questions to the page then correct
// Delete Table Row, Paste, and Cut with Copy while the menu is open.
void TEditorFrame::OnContextMenu(const TContextMenuRequest& request) {
    if (FContextMenu) FContextMenu->deleteLater();
    FContextMenu = new QMenu(this);
    FContextMenu->setAttribute(Qt::WA_DeleteOnClose);
    const TEditorToolbarState state = ToolbarState();
    const auto add = [this](const char* caption, const QKeySequence& keys, auto handler) {
        QAction* action = FContextMenu->addAction(tr(caption));
        if (!keys.isEmpty()) action->setShortcut(keys);
        connect(action, &QAction::triggered, this,
                [this, handler, caption] { RunGuarded(caption, [&] { handler(); }); });
        return action;
    };
    QAction* cut =
        add("Cut", QKeySequence(QStringLiteral("Ctrl+X")), [this] { ExecuteCommand("cut"); });
    // The command states may lag behind the click, so a selection reported with the request is
    // enough to enable Cut, and Copy below.
    cut->setEnabled(state.CutEnabled || !request.SelectionText.empty());
    QAction* copy = add("Copy", QKeySequence(QStringLiteral("Ctrl+C")), [this] { Copy(); });
    copy->setEnabled(state.CopyEnabled || !request.SelectionText.empty());
    // The engine cannot read the clipboard for the menu: its forms that hold anything decide.
    std::vector<std::string> formats;
    if (const QMimeData* clip = QGuiApplication::clipboard()->mimeData())
        for (const QString& f : clip->formats())
            if (!clip->data(f).isEmpty()) formats.push_back(S(f));
    const bool offered = PasteOffered(formats);
    QAction* paste = add("Paste", QKeySequence(QStringLiteral("Ctrl+V")), [this] { Paste(); });
    paste->setEnabled(FAllowEditing && offered);
    QAction* row = add("Delete Table Row", QKeySequence(QStringLiteral("Ctrl+D")),
                       [this] { DeleteTableRow(); });
    row->setStatusTip(tr("Use to delete the current table row"));
    // Stays grey until the page has confirmed that the caret is in a table row.
    row->setEnabled(false);
    FContextMenu->addSeparator();
    add("Print", QKeySequence(), [this] { Print(false); });
    FContextMenu->addSeparator();
    add("&Reparse", QKeySequence(), [this] { ReparseSelection(); })
        ->setStatusTip(tr("Reparse selection for Bible refs"));
    // The menu deletes itself on closing and its actions go with it, so each callback tests this
    // pointer before it touches an action.
    QPointer<QMenu> menu(FContextMenu);
    FView->CallBridge("editorInTableRow", {}, [menu, row](const QJsonValue& v) {
        if (menu) row->setEnabled(v.toBool());
    });
    // A page of editable parts (the notes) pastes where the caret is in one.
    FView->CallBridge("editorCaretEditable", {}, [menu, paste, offered](const QJsonValue& v) {
        if (menu) paste->setEnabled(offered && v.toBool());
    });
    // The engine selects a misspelt word under the click after it asked for the menu.
    FView->RunScript(QStringLiteral("!getSelection().isCollapsed"),
                     [menu, cut, copy](const QJsonValue& v) {
                         if (!menu || !v.toBool()) return;
                         cut->setEnabled(true);
                         copy->setEnabled(true);
                     });
    // Set before the call below, which compares this time with that of the last suggestion.
    FContextMenuAt = std::chrono::steady_clock::now();
    AddSpellingSuggestions();
    FContextMenu->popup(request.ScreenPos);
}

// Called when the menu opens and when a suggestion arrives, and does nothing until both are there.
// The new entries go on top: suggestions, a separator, the two ways to accept the word, a
// separator, then the ordinary commands.
void TEditorFrame::AddSpellingSuggestions() {
    constexpr auto kSameClick = std::chrono::seconds(2);
    constexpr size_t kMaxSuggestions = 8;
    if (!FContextMenu || !FSpelling) return;
    // Either time may be the later one, so the smaller is subtracted from the larger. A suggestion
    // 0.3 seconds from the menu belongs to the same click; one 5 seconds away is from an earlier
    // click and is left out.
    const auto apart = FSpellingAt > FContextMenuAt ? FSpellingAt - FContextMenuAt
                                                    : FContextMenuAt - FSpellingAt;
    if (apart > kSameClick) return;
    const TSpellingSuggestion spelling = std::move(*FSpelling);
    // A suggestion is used up by the menu it was added to, so a second call cannot add the same
    // entries again.
    FSpelling.reset();
    QAction* first = FContextMenu->actions().value(0);
    // All later entries are inserted before this separator, which keeps them in the order of their
    // insertion.
    QAction* separator = FContextMenu->insertSeparator(first);
    // Beside the suggestions: the word spelt right for good, or for this session.
    const std::string misspelt = spelling.Word;
    const auto accept = [this, separator, misspelt](const char* caption, bool forGood) {
        QAction* action = new QAction(tr(caption), FContextMenu);
        connect(action, &QAction::triggered, this, [misspelt, forGood] {
            RunGuarded("EditorSpellingAccept",
                       [&] { AcceptLiveSpellingWord(misspelt, forGood); });
        });
        FContextMenu->insertAction(separator, action);
    };
    // The menu still says that the word was checked, with a greyed line, and offers to accept it.
    if (spelling.Suggestions.empty()) {
        QAction* none = new QAction(tr("(no suggestions)"), FContextMenu);
        none->setEnabled(false);
        FContextMenu->insertAction(separator, none);
        FContextMenu->insertSeparator(separator);
        accept("&Add to Dictionary", true);
        accept("&Ignore All", false);
        return;
    }
    QFont bold = FContextMenu->font();
    bold.setBold(true);
    // Twelve suggestions are cut to the first eight; three are all shown.
    const size_t count = std::min(spelling.Suggestions.size(), kMaxSuggestions);
    for (size_t i = 0; i < count; ++i) {
        const std::string word = spelling.Suggestions[i];
        QAction* action = new QAction(QString::fromStdString(word), FContextMenu);
        action->setFont(bold);
        connect(action, &QAction::triggered, this, [this, word] {
            RunGuarded("EditorSpellingReplace", [&] { FView->ReplaceMisspelledWord(word); });
        });
        FContextMenu->insertAction(separator, action);
    }
    FContextMenu->insertSeparator(separator);
    accept("&Add to Dictionary", true);
    accept("&Ignore All", false);
}

void TEditorFrame::SpellCheck() {
    // A check runs until its dialog closes; a second request only raises the dialog.
    if (FSpellDialog) {
        FSpellDialog->raise();
        FSpellDialog->activateWindow();
        return;
    }
    // Paired with OnAfterSpellCheck: that follows at once if no dialog could be opened, and
    // otherwise when the dialog has finished.
    if (OnBeforeSpellCheck) OnBeforeSpellCheck();
    QDialog* dialog = OpenSpellCheckDialog(*this);
    FSpellDialog = dialog;
    if (!dialog) {
        if (OnAfterSpellCheck) OnAfterSpellCheck();
        return;
    }
    connect(dialog, &QDialog::finished, this, [this] {
        // Cleared before the owner is told, so that a check started from OnAfterSpellCheck opens a
        // new dialog instead of raising the finished one.
        FSpellDialog = nullptr;
        RunGuarded("SpellCheckOver", [this] {
            FocusEditor();
            if (OnAfterSpellCheck) OnAfterSpellCheck();
        });
    });
}

void TEditorFrame::FileNewExecute() {
    // The owner's handlers are optional, here and in the methods below: without one the command
    // does nothing. ShowFileMenu greys its items for the same reason.
    if (OnFileNew) OnFileNew();
}

void TEditorFrame::FileOpenExecute() {
    if (OnFileOpen) OnFileOpen();
}

void TEditorFrame::FileSaveExecute() {
    if (OnFileSave) OnFileSave();
}

void TEditorFrame::FileSaveAsExecute() {
    if (OnFileSaveAs) OnFileSaveAs();
}

void TEditorFrame::PublishExecute() {
    if (OnPublish) OnPublish();
}

void TEditorFrame::DocInfoExecute() {
    bool changed = false;
    if (OnDocInfo) OnDocInfo(changed);
}

void TEditorFrame::Confirm(const std::string& question, std::function<void(bool yes)> answer) {
    // The answer comes later, through the callback, and not before this method returns. With
    // ConfirmUser empty the callback is not called at all.
    if (ConfirmUser) ConfirmUser(question, std::move(answer));
}

// Shows the question without blocking. The button is the accepting one, passed as a number and
// cast back; Cancel is always offered beside it.
void TEditorFrame::OpenQuestion(const std::string& question, int button,
                                std::function<void(bool)> answer) {
    const auto accept = static_cast<QMessageBox::StandardButton>(button);
    QMessageBox* box = NewMessageBox(QMessageBox::Question, QApplication::applicationName(),
                                     question, accept | QMessageBox::Cancel, this);
    // Pressing Enter without reading declines, so accepting takes a deliberate choice.
    box->setDefaultButton(QMessageBox::Cancel);
    // The program does not quit under an open question.
    auto hold = std::make_shared<TQuestionHold>();
    // The frame is the receiver, so if it is destroyed first the connection goes with it and no
    // answer is given. The slot also shares ownership of the hold.
    connect(box, &QMessageBox::finished, this,
            [box, accept, hold, answer = std::move(answer)](int) {
                // Compared by button and not by result code; closing the box with Escape counts as
                // Cancel and gives false.
                const bool yes = box->clickedButton() == box->button(accept);
                RunGuarded("Question", [&] { answer(yes); });
            });
    box->open();
}

void TEditorFrame::Tell(const std::string& message) {
    if (TellUser) TellUser(message);
}

// Runs the work later from the event loop, outside the callback or key event that asked for it.
// The life test inside drops the work if the frame has gone by then, so work passed here may use
// the frame freely.
void TEditorFrame::Post(std::function<void()> work) {
    std::weak_ptr<int> life = FLife;
    PostGuarded(this, "Editor", [life, work = std::move(work)] {
        if (!life.expired()) work();
    });
}

}  // namespace orinthe
