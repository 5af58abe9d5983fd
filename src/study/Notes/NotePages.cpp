/*
 * Carries the note editor's requests to a browser view and brings the page's answers, edits and
 * link clicks back. Calls go out as JSON arrays and return through callbacks. Work that may open a
 * question is posted, so that it runs after the page or the click has been answered. The modified
 * flag is set by edits and cleared by loading a file or by a successful save.
 */
#include "study/Notes/NotePages.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>

#include "engine/UserPrompts.h"
#include "foundation/Containers/GlobalTypes.h"
#include "reading/Editing/EditorFrames.h"
#include "study/Notes/Core/NoteEditors.h"
#include "ui/BrowserView.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

constexpr const char* kJavascriptScheme = "javascript";
constexpr const char* kNoteKeyContext = "noteKey";

}  // namespace

QString NotePageScript() {
    // The script is read once and shared by later calls. If reading throws, the static stays
    // uninitialised and the next call tries again.
    static const QString source = [] {
        QFile file(QStringLiteral(":/orinthe/study/Notes/NotePages.js"));
        if (!file.open(QIODevice::ReadOnly))
            throw EInternalException("NotePages: the note module script is missing");
        return QString::fromUtf8(file.readAll());
    }();
    return source;
}

TNoteLinkRequest NoteLinkRequest(const TLinkRequest& request) {
    TNoteLinkRequest link;
    link.Url = request.Href;
    link.ElementId = request.ElementId;
    if (const auto it = request.Context.find(kNoteKeyContext); it != request.Context.end())
        link.NoteKey = it->second;
    return link;
}

TNotePageHost::TNotePageHost(TBrowserView& view) : FView(view) {
    FView.AddBridgeModule(kNoteModuleName, NotePageScript());
    // The javascript scheme must be listed because a note's Delete link uses it; OnLink refuses
    // the other links of that scheme.
    std::set<std::string> schemes = {"http", "https", "file", "mailto", kJavascriptScheme};
    FView.SetLinkSchemes(std::move(schemes));
    FView.SetLinkHandler([this](const TLinkRequest& request) { return OnLink(request); });
    connect(&FView, &TBrowserView::ContentEdited, this, [this] { FModified = true; });
}

TNotePageHost::~TNotePageHost() {
    // The view outlives this host and its handler captures this, so the handler has to be removed
    // here.
    FView.SetLinkHandler({});
}

void TNotePageHost::CallBridge(const std::string& function, const TBridgeArgs& args,
                               TBridgeCallback done) {
    QJsonArray list;
    for (const TBridgeValue& arg : args) list.append(BridgeValueToJson(arg));
    if (!done) {
        FView.CallBridge(QString::fromStdString(function), list);
        return;
    }
    FView.CallBridge(QString::fromStdString(function), list,
                     [done = std::move(done)](const QJsonValue& v) { done(BridgeValueFromJson(v)); });
}

void TNotePageHost::SetAllowEditing(bool allow) {
    FAllowEditing = allow;
    FView.SetContentEditable(allow);
}

void TNotePageHost::NavigateTo(const std::string& fileName) {
    // Loading comes first: if it throws, the modified flag keeps its value.
    FView.LoadFile(fileName, TPageTrust::ptContent);
    FModified = false;
    if (FAllowEditing) FView.SetContentEditable(true);
}

void TNotePageHost::WhenReady(std::function<void(bool ok)> continuation) {
    FView.WhenReady(std::move(continuation));
}

void TNotePageHost::TakeForSave(const std::string&, const std::string& function,
                                const TBridgeArgs& args, TSaveTaken taken) {
    QJsonArray list;
    for (const TBridgeValue& arg : args) list.append(BridgeValueToJson(arg));
    // The page answers later, when the host may already be gone, so the callbacks hold a guarded
    // pointer instead of this.
    QPointer<TNotePageHost> self(this);
    // The page runs the named function first and then returns its document along with the
    // function's answer, so one call yields both in a matching state.
    FView.CallBridge(
        "savedDocumentAfter",
        QJsonArray{QString::fromStdString(FView.ContentPolicy()), true,
                   QString::fromStdString(function), list},
        [self, taken = std::move(taken)](const QJsonValue& v) {
            const std::string html = v.toObject().value("document").toString().toStdString();
            const TBridgeValue answer = BridgeValueFromJson(v.toObject().value("answer"));
            // Not inside the page's answer: the save may ask.
            PostCall(qApp, "SaveNote", [self, html, answer, taken] {
                // An empty document means there is nothing to save, and the caller learns this
                // through nullopt.
                if (html.empty()) return taken(std::nullopt);
                taken(TSaveHandOver{html, answer, PrompterSavePrompts(UserPrompter()),
                                    [self](bool saved) {
                                        // A failed save leaves the document marked as modified.
                                        if (saved && self) self->FModified = false;
                                    }});
            });
        });
}

void TNotePageHost::Confirm(const std::string& question, std::function<void(bool yes)> answer) {
    // The handler runs before Confirm returns, and No is the default answer.
    answer(UserPrompter().Ask(TPromptKind::pkConfirmation, question, TPromptButtons::pbYesNo,
                              TPromptAnswer::paNo) == TPromptAnswer::paYes);
}

void TNotePageHost::FileSave() {
    if (FFileSave) FFileSave();
}

// The order matters: Delete links are picked out before the scheme test, which would otherwise
// refuse them. Without a handler for other links, only anchors within the page are followed.
TLinkAction TNotePageHost::OnLink(const TLinkRequest& request) {
    if (request.Kind == TLinkKind::lkLink) {
        const TNoteLinkRequest link = NoteLinkRequest(request);
        if (DeleteLinkKey(link)) {
            // The editor asks the user; that waits for the click's answer.
            PostCall(this, "NoteLink", [this, link] {
                if (FNoteLinks) FNoteLinks(link);
            });
            return TLinkAction::laHandled;
        }
        if (QUrl(QString::fromStdString(request.Url)).scheme().toLower() == kJavascriptScheme)
            return TLinkAction::laRefuse;
    }
    if (FOtherLinks) return FOtherLinks(request);
    return request.Kind == TLinkKind::lkAnchor ? TLinkAction::laFollow : TLinkAction::laRefuse;
}

void PrepareNoteEditorFrame(TEditorFrame& frame) {
    frame.AddBridgeModule(kNoteModuleName, NotePageScript());
    // Returning nullopt says that the link is not a note's Delete link.
    frame.SetNoteLinkFilter([](const TLinkRequest& request) -> std::optional<TNoteLinkRequest> {
        if (request.Kind != TLinkKind::lkLink) return std::nullopt;
        TNoteLinkRequest link = NoteLinkRequest(request);
        if (!DeleteLinkKey(link)) return std::nullopt;
        return link;
    });
}

}  // namespace orinthe
