/*
 * Shows a page of product offers in a browser view and reports one answer. The buttons and the
 * offer links only record the answer and close the dialog; the finished signal then runs
 * Finished(), which gives the answer to the showing and the resulting product number to the
 * callback. ShowSpecialOffersDialog() prepares the catalogue, the showing and the page. It calls
 * the callback itself with -1 when there is no catalogue or showing, and with 0 when the page's
 * template is not found.
 */
#include "maintenance/Shop/SpecialOffersDlgs.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Shop/CatalogUpdateRuns.h"
#include "maintenance/Shop/Core/CatalogUpdates.h"
#include "platform/Files.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/GuardedPosts.h"
#include "shell/MainWindow/MainForms.h"
#include "ui/BrowserView.h"

namespace orinthe {

TSpecialOffersDlg::TSpecialOffersDlg(std::unique_ptr<TOfferShowing> showing,
                                     const std::string& pageHtml, TOffersDone done, QWidget* parent)
    : QDialog(parent), FShowing(std::move(showing)), FDone(std::move(done)) {
    setProperty(kHelpContextProperty, kShopHelpContext);
    setWindowTitle(SpecialOffersCaption);
    setObjectName("SpecialOffersDlg");
    resize(632, 453);
    auto* layout = new QVBoxLayout(this);
    FBrowser = new TBrowserView(this);
    FBrowser->setObjectName("Browser");
    // The offers come from catalogue files; their pictures are inside the page (Products files).
    FBrowser->SetContentPolicy(TBrowserView::kLocalOnlyPolicy);
    layout->addWidget(FBrowser, 1);
    auto* buttons = new QHBoxLayout;
    FNoThanks = new QPushButton(OffersNoThanksText, this);
    FNoThanks->setObjectName("NoThanksButton");
    FLater = new QPushButton(OffersLaterText, this);
    FLater->setObjectName("LaterButton");
    // When all offers are shown, the first button becomes a Close button that answers odrCancel
    // instead of odrNoThanks, and Later is hidden. The click handler captures the flag by value,
    // so it does not need FShowing.
    const bool showAll = FShowing && FShowing->ShowAll();
    if (showAll) {
        FNoThanks->setText(OffersCloseText);
        FLater->hide();
        buttons->addStretch(1);
        buttons->addWidget(FNoThanks);
        buttons->addStretch(1);
    } else {
        buttons->addStretch(1);
        buttons->addWidget(FNoThanks);
        buttons->addWidget(FLater);
    }
    layout->addLayout(buttons);

    connect(FNoThanks, &QPushButton::clicked, this, [this, showAll] {
        // FResult must be set before reject() or accept(), since finished is emitted inside those
        // calls and Finished() reads it.
        FResult = showAll ? TOfferDialogResult::odrCancel : TOfferDialogResult::odrNoThanks;
        reject();
    });
    connect(FLater, &QPushButton::clicked, this, [this] {
        FResult = TOfferDialogResult::odrLater;
        accept();
    });
    connect(this, &QDialog::finished, this, &TSpecialOffersDlg::Finished);

    FBrowser->SetLinkSchemes({"show"});
    FBrowser->SetNativeContextMenu(false);
    FBrowser->SetLinkHandler([this](const TLinkRequest& request) {
        if (request.Kind == TLinkKind::lkAnchor) return TLinkAction::laFollow;
        // Parses the full address if the request has one, otherwise the href as written in the
        // page.
        const TOfferLink link = ParseOfferLink(request.Url.empty() ? request.Href : request.Url);
        switch (link.Kind) {
            case TOfferLink::lkContent:
                return TLinkAction::laFollow;
            case TOfferLink::lkDesktop:
                QDesktopServices::openUrl(QUrl(QString::fromStdString(request.Url)));
                return TLinkAction::laHandled;
            case TOfferLink::lkRefused:
                return TLinkAction::laRefuse;
            case TOfferLink::lkChoose:
                break;
        }
        // Closing the dialog waits until the engine's callback has returned.
        PostGuarded(this, "OfferLink", [this, link] { FollowLink(link); });
        return TLinkAction::laHandled;
    });
    // Loaded last, so that the content policy, the link schemes and the link handler already apply
    // to this page.
    FBrowser->LoadHtml(pageHtml, QUrl(), TPageTrust::ptContent);
    FNoThanks->setFocus();
}

TSpecialOffersDlg::~TSpecialOffersDlg() = default;

// Runs later than the click that posted it, so the dialog may have been closed in between; the
// visibility check drops such a late choice. Product numbers of 0 or less are ignored.
void TSpecialOffersDlg::FollowLink(const TOfferLink& link) {
    if (link.Kind != TOfferLink::lkChoose || link.Product <= 0 || !isVisible()) return;
    FChosen = link.Product;
    FResult = TOfferDialogResult::odrChosen;
    accept();
}

void TSpecialOffersDlg::Finished(int /*code*/) {
    if (!FShowing) return;
    // Moving both members out first makes a second call return at the check above, so the answer
    // is given once. The product stays 0 unless Finish() delivers a number.
    const std::unique_ptr<TOfferShowing> showing = std::move(FShowing);
    TOffersDone done = std::move(FDone);
    int32_t product = 0;
    RunGuarded("SpecialOffersAnswer", [&] { product = showing->Finish(FResult, FChosen); });
    if (done) RunGuarded("SpecialOffersDone", [&] { done(product); });
}

void ShowSpecialOffersDialog(QWidget* parent, bool ask, bool showAll, TOffersDone done) {
    if (!platform::FileExists(SharedFolderPath("Products") + ProductCatalogFileName)) {
        // The automatic check fetched a missing catalogue already, when it ran.
        if (!ask) {
            done(-1);
            return;
        }
        // Asked by open(): the offers may be opened from a page link or a task's end.
        QPointer<QWidget> owner(parent);
        FetchMissingCatalog(
            parent,
            [owner, showAll, done] {
                // The second round passes ask as false: a catalogue still missing after the fetch
                // then ends with -1 instead of another question.
                if (owner) ShowSpecialOffersDialog(owner, false, showAll, done);
            },
            [done] { done(-1); });
        return;
    }
    std::unique_ptr<TOfferShowing> showing = TOfferShowing::Open(showAll);
    if (!showing) {
        done(-1);
        return;
    }
    const TOffersPage page = ProduceOffersPage(showing->Folder(), showing->Offers());
    if (!page.Found) {
        // No dialog will run Finished() for this showing, so it is ended here as cancelled,
        // without a product.
        showing->Finish(TOfferDialogResult::odrCancel, 0);
        UserPrompter().OpenMessage(TPromptKind::pkInformation,
                                   FormatText(OffersTemplateMissingText, page.TemplateFile));
        done(0);
        return;
    }
    // The showing and the callback now belong to the dialog, and both locals are moved from; from
    // here on the answer comes from Finished().
    auto* dialog = new TSpecialOffersDlg(std::move(showing), page.Html, std::move(done), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

}  // namespace orinthe
