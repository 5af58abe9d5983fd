/*
 * Shows a document from the library as one HTML page in a browser view, with search hits marked.
 * OwnLoadBook stores the book, then LoadDocument builds the page through TDocReader and
 * ApplyParams acts on the window parameters; ParamsChanged later repeats only the last step, which
 * reloads when the plan asks for it. FHits holds what is known of the hits between those calls.
 * Links clicked in the page come back through PageLink, which decides whether the view, the frame
 * or nobody follows them.
 */
#include "reading/Frames/DocContentFrames.h"

#include <QPointer>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>

#include "engine/Books/FileOpeners.h"
#include "engine/Documents/DocReaders.h"
#include "engine/Index/IDXUtils.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Logs/AppLogs.h"
#include "reading/Links/SmartLinks.h"
#include "shell/Content/ContentMakers.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/GuardedPosts.h"
#include "ui/BrowserEncoding.h"
#include "ui/BrowserView.h"

namespace orinthe {

namespace {

// The document's folder, as the base of its relative addresses.
QUrl FolderUrl(const std::string& fileName) {
    const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    // The closing slash matters: against "/home/docs" the address "a.png" would resolve to
    // "/home/a.png", against "/home/docs/" to "/home/docs/a.png".
    return QUrl::fromLocalFile(QString::fromStdString(folder.string() + "/"));
}

}  // namespace

TDocContentFrame::TDocContentFrame(const TContentMakers* makers, QWidget* parent)
    : TContentFrame(parent), FMakers(makers) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FToolBar = new QToolBar(this);
    FToolBar->setObjectName("ToolBar1");
    FToolBar->setIconSize(QSize(16, 16));
    FToolBar->addSeparator();
    FInfoButton = new QToolButton(FToolBar);
    FInfoButton->setObjectName("InfoBtn");
    FInfoButton->setAutoRaise(true);
    FInfoButton->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    FInfoButton->setToolTip(DocInfoHint);
    FToolBar->addWidget(FInfoButton);
    connect(FInfoButton, &QToolButton::clicked, this,
            [this] { RunGuarded("DocumentInfo", [this] { InfoBtnClick(); }); });
    layout->addWidget(FToolBar);

    FBrowser = new TBrowserView(this);
    FBrowser->setObjectName("Browser");
    FBrowser->SetLinkHandler([this](const TLinkRequest& r) { return PageLink(r); });
    connect(FBrowser, &TBrowserView::PageReady, this, [this](bool) { PageReady(); });
    // The hover is reported with an empty TBookID, not with the document's own.
    connect(FBrowser, &TBrowserView::LinkHovered, this,
            [](const TLinkHover& hover) { ReportLinkHover(hover, TBookID{}); });
    layout->addWidget(FBrowser, 1);
}

TDocContentFrame::~TDocContentFrame() {
    ResetSmartLinks();
    FBrowser->hide();
}

void TDocContentFrame::OwnLoadBook(const TLibraryBookPtr& book) {
    if (!book) throw EInternalException("OwnLoadBook needs a library book (DocContentFrames)");
    // FBook and BookID must be set before LoadDocument, which reads the file name, the title and
    // the ID from them.
    FBook = book;
    BookID = book->GetBookID();
    LoadDocument();
    ApplyParams();
}

void TDocContentFrame::ParamsChanged() {
    // The document may have gone since it was shown.
    if (FBook) RunGuarded("DocumentParams", [this] { ApplyParams(); });
}

std::string TDocContentFrame::GetCaption() {
    return FBook ? DocumentCaption(FBook->Title) : std::string();
}

// Builds the page in two guarded steps, so that bad hits cost only the marking: hits that cannot
// be parsed give an empty list, and hits that do not fit the text give a page without them. An
// error in opening the file is not caught here and reaches the caller.
void TDocContentFrame::LoadDocument() {
    const std::string hits = FHits.StartLoad(Params);
    TOccurrenceList list(BookID);
    try {
        TextToOccurrenceList(hits, list);
    } catch (const std::exception& e) {
        AddAppLog("The search hits of " + FBook->Title + " could not be read: " + e.what());
        // Parsing may have added some hits before it failed; a fresh list drops them.
        list = TOccurrenceList(BookID);
    }
    TDocReader reader(0);
    reader.Open(FBook->FileName, NewFileOpener(), BookID);
    reader.SetSearchTermHiLiteOn(DocHitStartMarkup);
    reader.SetSearchTermHiLiteOff(DocHitEndMarkup);
    std::string page;
    try {
        // The reader gets the address of list, which is declared before it and so is destroyed
        // after it.
        reader.SetHitList(&list);
        // page is assigned only when both calls succeed, so the handler builds it anew, head
        // included, without leftovers.
        page = reader.GetPageHead(0, "", "") + reader.GetHitsText(list, true, false);
    } catch (const std::exception& e) {
        // Hits of an older copy of the document: it shows without them.
        AddAppLog("The search hits of " + FBook->Title + " do not fit the document: " + e.what());
        const TOccurrenceList none(BookID);
        page = reader.GetPageHead(0, "", "") + reader.GetHitsText(none, true, false);
    }
    reader.Close();
    ++FLoads;
    FBrowser->LoadHtml(DocumentToUtf8(page), FolderUrl(FBook->FileName), TPageTrust::ptContent);
}

void TDocContentFrame::ApplyParams() {
    const TDocParamsPlan plan = FHits.ApplyParams(Params);
    // Reloading comes first because the elements named by the plan belong to the document as the
    // new parameters show it.
    if (plan.Reload) LoadDocument();
    for (const std::string& name : plan.Elements) GoToElement(name);
}

void TDocContentFrame::GoToElement(const std::string& name) {
    FPending.clear();
    QPointer<TDocContentFrame> self(this);
    // The answer may arrive after the frame is gone: the QPointer is then null and nothing is
    // touched. The name is captured by value for the same reason.
    FBrowser->CenterElement(name, [self, name](const TScrollState& state) {
        if (self && !state.Found) self->FPending = name;
    });
}

void TDocContentFrame::PageReady() {
    if (!FPending.empty()) GoToElement(FPending);
    // A frame in the background must not take the keyboard focus when its page finishes loading.
    if (isVisible()) FBrowser->FocusPage();
}

// Forms are refused and anchors are left to the view, which can scroll by itself. Empty addresses
// and "about:blank" lead nowhere and are refused too; the rest is reported as handled and followed
// later by FollowLink. The address is copied into the posted call because the request is only a
// reference.
TLinkAction TDocContentFrame::PageLink(const TLinkRequest& request) {
    if (request.Kind == TLinkKind::lkForm) return TLinkAction::laRefuse;
    if (request.Kind == TLinkKind::lkAnchor) return TLinkAction::laFollow;
    if (request.Url.empty() || request.Url == "about:blank") return TLinkAction::laRefuse;
    // Not from inside the engine's navigation callback: the link may open a window.
    PostGuarded(this, "DocumentLink", [this, url = request.Url] { FollowLink(url); });
    return TLinkAction::laHandled;
}

void TDocContentFrame::InfoBtnClick() {
    // The constructor accepts null makers; the button then does nothing, as it does before a book
    // is loaded.
    if (FBook && FMakers) FMakers->BookProperties(FBook);
}

void InstallDocumentView(TBookOpener& opener, const TContentMakers& makers) {
    // The factory keeps a reference to makers and hands its address to each frame, so makers must
    // outlive both the opener's use of the factory and the frames.
    opener.SetFactory(TFrameKind::fkDocument,
                      [&makers] { return std::make_unique<TDocContentFrame>(&makers); });
}

}  // namespace orinthe
