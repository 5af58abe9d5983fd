/*
 * Shows a category's search page in a browser view and runs the downloads its links ask for.
 * PageLink sorts each link and posts document links to StartDownload, which prepares a plan,
 * settles a name clash through a dialog and passes the plan to Transfer. Transfer runs it on
 * FRunner and files the result with copies of the frame's services. One download at a time is kept
 * by two flags together: FAsking covers the open question, FRunner->Busy() the transfer.
 */
#include "community/Library/CLibContentFrames.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

#include <utility>

#include "community/Library/CLOverwriteDlgs.h"
#include "community/Library/DocDownloaders.h"
#include "community/Tasks/Core/CommunityTasks.h"
#include "community/Tasks/QtCommunityHosts.h"
#include "foundation/GlobalUtils.h"
#include "platform/Clock.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/GuardedPosts.h"
#include "ui/BrowserView.h"
#include "ui/StatusBrowsers.h"

namespace orinthe {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

std::string SchemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || url.find_first_of("/?#") < colon) return {};
    return LowerCaseAsciiText(url.substr(0, colon));
}

}  // namespace

TCLibContentFrame::TCLibContentFrame(int32_t setID, int32_t categoryID,
                                     const std::string& categoryName, QWidget* parent)
    : TContentFrame(parent),
      FCaptionText(CommunityLibraryCaptionText(categoryID, categoryName)),
      FSetID(setID),
      FCategoryID(categoryID),
      // Results of a transfer still reach the download dialog's closing steps.
      FRunner(std::make_unique<TCommunityTaskRunner>(GuiPoster(QCoreApplication::instance()))),
      FInfo(std::make_shared<TMetaTagsInfoFiles>()),
      FLibrary(std::make_shared<TProgramDownloadLibrary>()) {
    setObjectName("CLibContentFrame");
    const TStatusBrowser view = AddStatusBrowser(*this);
    FBrowser = view.Browser;
    FStatusBar = view.StatusBar;
    FBrowser->SetLinkSchemes({"or3"});
    FBrowser->SetNativeContextMenu(false);
    FBrowser->SetLinkHandler([this](const TLinkRequest& r) { return PageLink(r); });
    // The handler is set before loading, so the page's first link already passes through PageLink.
    FBrowser->LoadUrl(QUrl(Q(CommunityLibraryPageURL(categoryID))), TPageTrust::ptContent);
}

TCLibContentFrame::~TCLibContentFrame() = default;

std::string TCLibContentFrame::GetCaption() {
    return CommunityLibraryFrameCaption(FCaptionText);
}

void TCLibContentFrame::SetDownloadServices(
    std::shared_ptr<IDocumentInfoFiles> info, std::shared_ptr<IDownloadLibrary> library,
    std::shared_ptr<const TCommunityLibrarySources> sources) {
    // Transfer dereferences info and library, so neither may be null; sources may be. A running
    // transfer keeps the services it started with.
    FInfo = std::move(info);
    FLibrary = std::move(library);
    FSources = std::move(sources);
}

TLinkAction TCLibContentFrame::PageLink(const TLinkRequest& request) {
    if (request.Kind == TLinkKind::lkAnchor) return TLinkAction::laFollow;
    const std::string url = request.Url.empty() ? request.Href : request.Url;
    const TNavigationDecision decision = ParseDocumentLink(url, platform::Clock().Now());
    // A cancelled navigation without a link counts as handled too: the page stays and nothing is
    // downloaded.
    if (decision.Cancel) {
        if (decision.Link) {
            // The dialogs open once the engine's callback has returned.
            PostGuarded(this, "CommunityDownload",
                        [this, link = *decision.Link] { StartDownload(link); });
        }
        return TLinkAction::laHandled;
    }
    const std::string scheme = SchemeOf(url);
    if (scheme == "http" || scheme == "https") return TLinkAction::laFollow;
    if (scheme == "mailto") {
        QDesktopServices::openUrl(QUrl(Q(url)));
        return TLinkAction::laHandled;
    }
    return TLinkAction::laRefuse;
}

void TCLibContentFrame::StartDownload(const TDocumentLink& link) {
    // PageLink posts its calls, so two quick clicks can queue two of them; the later one is
    // dropped here, not kept for afterwards.
    if (FAsking || FRunner->Busy()) return;
    // Shared, because open() below returns at once and the finished handler needs the plan after
    // this method has ended.
    auto plan = std::make_shared<TDocDownloadPlan>(PrepareDocumentDownload(link));
    if (plan->Outcome != TDocDownloadOutcome::Done) return;
    if (!plan->Clash) {
        Transfer(*plan);
        return;
    }
    auto* question = new TCLOverwriteDlg(window());
    question->setAttribute(Qt::WA_DeleteOnClose);
    FAsking = true;
    QPointer<TCLibContentFrame> self(this);
    connect(question, &QDialog::finished, this, [self, question, plan](int) {
        if (!self) return;
        // Cleared before the clash is resolved, so a failure there cannot leave the frame refusing
        // further downloads. The dialog is deleted through the event loop, so Choice() can still
        // be read.
        self->FAsking = false;
        RunGuarded("CommunityDownloadClash", [&] {
            if (ResolveDownloadClash(*plan, question->Choice())) self->Transfer(*plan);
        });
    });
    question->open();
}

void TCLibContentFrame::Transfer(const TDocDownloadPlan& plan) {
    auto* dialog = new TDocDownloader(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The closing steps need nothing of the frame: a closed frame still files its download.
    const int32_t setID = FSetID;
    const int32_t categoryID = FCategoryID;
    const std::shared_ptr<IDocumentInfoFiles> info = FInfo;
    const std::shared_ptr<IDownloadLibrary> library = FLibrary;
    const std::shared_ptr<const TCommunityLibrarySources> sources = FSources;
    // The capture copies the plan itself, not the reference, so the closing steps do not depend on
    // the caller's plan. Naming a member in this lambda would capture the frame and break its
    // independence.
    const bool started = dialog->Execute(*FRunner, plan, [=](const TDocTransfer& transfer) {
        const TDocDownloadContext context{setID, categoryID, *info, *library, sources.get()};
        FinishDocumentDownload(plan, transfer, context);
    });
    // A dialog that did not start is never closed, so WA_DeleteOnClose would not free it.
    if (!started) delete dialog;
}

}  // namespace orinthe
