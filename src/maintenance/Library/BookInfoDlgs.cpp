/*
 * Shows a book's properties as an HTML page in a browser view inside a dialog. ShowInfo builds the
 * first page; a click on a link comes back through the link handler to FollowLink, which turns the
 * URL into the next page for the same view. Both callbacks of the view post their work instead of
 * doing it on the spot, so the view has returned from its own event before its page is replaced or
 * the dialog closes.
 */
#include "maintenance/Library/BookInfoDlgs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSizeGrip>
#include <QVBoxLayout>

#include "engine/UserPrompts.h"
#include "maintenance/Library/Core/BookInfos.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "ui/BrowserView.h"
#include "ui/PostedCalls.h"

namespace orinthe {

TBookInfoDlg::TBookInfoDlg(const TLibraryManager& library, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      FLibrary(library) {
    setProperty(kHelpContextProperty, kBookPropertiesHelpContext);
    setWindowTitle(QString::fromUtf8(kBookInfoCaption));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FBrowser = new TBrowserView(this);
    FBrowser->setObjectName("Browser");
    FBrowser->SetLinkSchemes({kBookInfoLinkScheme});
    FBrowser->SetLinkHandler([this](const TLinkRequest& request) {
        // Jumps within the page are left to the view, real links go to FollowLink, and other kinds
        // of request are refused.
        if (request.Kind == TLinkKind::lkAnchor) return TLinkAction::laFollow;
        if (request.Kind != TLinkKind::lkLink) return TLinkAction::laRefuse;
        // Not inside the engine's callback: the next page loads from a posted call.
        PostCall(this, "FollowLink", [this, url = request.Url] { FollowLink(url); });
        // Tells the view not to load the URL itself. The posted call carries its own copy of the
        // URL, as the request may be gone when it runs.
        return TLinkAction::laHandled;
    });
    // The page has the focus: its Esc closes the window as the button's does.
    FBrowser->SetKeyHandler([this](const QKeyEvent& event) {
        // Only Esc without modifiers is taken; other keys return false and stay with the page.
        if (event.key() != Qt::Key_Escape || event.modifiers() != Qt::NoModifier) return false;
        PostCall(this, "reject", [this] { reject(); });
        return true;
    });
    layout->addWidget(FBrowser, 1);

    auto* panel = new QWidget(this);
    panel->setObjectName("ButtonPanel");
    panel->setFixedHeight(33);
    auto* row = new QHBoxLayout(panel);
    // No margin at the right and bottom, so that the size grip sits in the window's corner.
    row->setContentsMargins(6, 4, 0, 0);
    row->addStretch();
    FClose = new QPushButton("Close", panel);
    FClose->setObjectName("CloseButton");
    FClose->setDefault(true);
    connect(FClose, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(FClose, 0, Qt::AlignTop);
    FGrip = new QSizeGrip(panel);
    FGrip->setObjectName("Grip");
    row->addWidget(FGrip, 0, Qt::AlignRight | Qt::AlignBottom);
    layout->addWidget(panel);

    resize(463, 269);
}

void TBookInfoDlg::ShowInfo(const TLibraryBook& book) {
    ShowPage(MakeBookInfoPage(book, FLibrary));
}

void TBookInfoDlg::ShowPage(const std::string& html) {
    FBrowser->LoadHtml(html, QUrl(), TPageTrust::ptContent);
}

void TBookInfoDlg::FollowLink(const std::string& url) {
    try {
        // When the link yields no page, the current one stays. It also stays after an
        // EBookInfoError, whose text is shown to the user.
        if (const auto page = FollowBookInfoLink(url, FLibrary)) ShowPage(*page);
    } catch (const EBookInfoError& e) {
        UserPrompter().ShowMessage(TPromptKind::pkError, e.what());
    }
}

// Blocks until the window is closed and returns false however that happens.
bool ShowBookProperties(const TLibraryBook& book, const TLibraryManager& library, QWidget* parent) {
    TBookInfoDlg dialog(library, parent);
    dialog.ShowInfo(book);
    dialog.exec();
    return false;
}

}  // namespace orinthe
