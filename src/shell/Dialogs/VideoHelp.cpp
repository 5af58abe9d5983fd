/*
 * Runs two modal windows, each built around a browser view. Prepare fills the tutorial window from
 * two files of the help folder; links the view reports go to FollowLink, which shows the player
 * page, rebuilds the list, closes the window or leaves the link to the view. The mini browser
 * loads the address it is given and shows the address of a hovered link in its status text. Both
 * windows get their page before exec, which returns only when they close.
 */
#include "shell/Dialogs/VideoHelp.h"

#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <filesystem>

#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/PageProducers.h"
#include "foundation/Settings/DataPaths.h"
#include "platform/Files.h"
#include "shell/Dialogs/Core/HelpVideosModels.h"
#include "ui/BrowserView.h"

namespace orinthe {

namespace {

// Width kept free beside the status text: 20 more than the close panel's minimum of 100.
constexpr int kStatusSpare = 120;
constexpr int kClosePanelWidth = 100;

// The slash at the end matters: a relative address replaces whatever follows the last slash of its
// base, so without it "a.html" would be looked for beside the help folder instead of in it.
QUrl FolderUrl(const std::string& folder) {
    return QUrl::fromLocalFile(QString::fromStdString(platform::WithTrailingSlash(folder)));
}

}  // namespace

TVideoHelpDlg::TVideoHelpDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Tutorial Videos");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    FBrowser = new TBrowserView(this);
    FBrowser->setObjectName("Browser");
    FBrowser->setMinimumSize(807, 553);
    FBrowser->SetLinkSchemes({"play", "exit", "videolist", "http", "https", "file"});
    // FollowLink's true means the link has been dealt with here; false lets the view follow it as
    // an ordinary one.
    FBrowser->SetLinkHandler([this](const TLinkRequest& r) {
        return FollowLink(r.Href) ? TLinkAction::laHandled : TLinkAction::laFollow;
    });
    layout->addWidget(FBrowser, 1);
    auto* close = new QPushButton("Close", this);
    close->setObjectName("CloseButton");
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    layout->addLayout(row);
}

// Both files are checked before either is read. On a failure nothing is loaded, so a page already
// shown stays; this matters when FollowLink calls it again for the list.
bool TVideoHelpDlg::Prepare() {
    const std::string folder = GetDataFolder(dfHelp);
    const std::string list = folder + kHelpVideosFile;
    const std::string page = folder + kVideoListTemplate;
    if (!std::filesystem::exists(list)) {
        UserPrompter().ShowMessage(TPromptKind::pkInformation, kVideoListMissing);
        return false;
    }
    if (!std::filesystem::exists(page)) {
        UserPrompter().ShowMessage(TPromptKind::pkInformation, kVideoTemplateMissing);
        return false;
    }
    const THelpVideos videos = ParseHelpVideos(LoadFileString(list), list);
    const std::string html =
        ProduceVideoPage(LoadFileString(page), videos, [&folder](const std::string& name) {
            return std::filesystem::is_regular_file(folder + name);
        });
    FBrowser->LoadHtml(html, FolderUrl(folder), TPageTrust::ptContent);
    return true;
}

bool TVideoHelpDlg::FollowLink(const std::string& href) {
    const TVideoLink link = ClassifyVideoLink(href);
    switch (link.Kind) {
        case TVideoLinkKind::vlPlay: {
            // The player page is made in memory too: the file name goes in as a relative address.
            const std::string folder = GetDataFolder(dfHelp);
            const std::string player = folder + kPlayVideoPage;
            // Without the player page the click counts as handled and the list stays on the
            // screen.
            if (!std::filesystem::exists(player)) return true;
            const std::string src =
                QUrl::toPercentEncoding(QString::fromStdString(link.File)).toStdString();
            const std::string html = ProducePage(
                LoadFileString(player), [&src](const std::string& tag, const TTagParams&) {
                    // A tag with another name yields empty text.
                    return SameTextNoCase(tag, "VideoFile") ? EscapeHTML(src) : std::string();
                });
            FBrowser->LoadHtml(html, FolderUrl(folder), TPageTrust::ptContent);
            return true;
        }
        case TVideoLinkKind::vlExit:
            accept();
            return true;
        case TVideoLinkKind::vlList:
            // The result can be dropped: Prepare has told the user what is missing, and the window
            // keeps its present page.
            Prepare();
            return true;
        case TVideoLinkKind::vlFollow:
            break;
    }
    return false;
}

TMiniBrowser::TMiniBrowser(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString("%1 Browser").arg("Orinthe"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FBrowser = new TBrowserView(this);
    FBrowser->setObjectName("Browser");
    FBrowser->SetLinkSchemes({"http", "https", "file"});
    FBrowser->SetLinkHandler([](const TLinkRequest&) { return TLinkAction::laFollow; });
    layout->addWidget(FBrowser, 1);
    auto* bar = new QHBoxLayout;
    FStatus = new QLabel(this);
    FStatus->setObjectName("StatusPanel");
    FClose = new QLabel("<u>Click here to close</u>", this);
    FClose->setObjectName("ClosePanel");
    FClose->setStyleSheet("QLabel { color: blue } QLabel:focus { border: 1px dotted blue }");
    FClose->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    FClose->setMinimumWidth(kClosePanelWidth);
    FClose->setCursor(Qt::PointingHandCursor);
    // A label takes no focus by default; with this, Tab and a click reach it, and the focus rule
    // of the style sheet shows where the keys go.
    FClose->setFocusPolicy(Qt::StrongFocus);
    // QLabel has no clicked signal, so the mouse and key events of the panel are caught in
    // eventFilter.
    FClose->installEventFilter(this);
    bar->addWidget(FStatus);
    bar->addWidget(FClose);
    bar->addStretch();
    layout->addLayout(bar);
    connect(FBrowser, &TBrowserView::LinkHovered, this, [this](const TLinkHover& hover) {
        FStatus->setText(QString::fromStdString(hover.Url));
    });
    // The page gets the focus whichever value the signal carries.
    connect(FBrowser, &TBrowserView::PageReady, this, [this](bool) { FBrowser->FocusPage(); });
    // Window-wide, so that it acts while the page has the keys.
    auto* escape = new QAction(this);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    escape->setShortcutContext(Qt::WindowShortcut);
    connect(escape, &QAction::triggered, this, &QDialog::reject);
    addAction(escape);
    resize(478, 317);
}

// fromUserInput adds a scheme to a bare host name and turns an absolute local path into a file
// URL, so either may be passed.
void TMiniBrowser::Navigate(const std::string& address) {
    const QUrl url = QUrl::fromUserInput(QString::fromStdString(address));
    FBrowser->LoadUrl(url, TPageTrust::ptContent);
}

void TMiniBrowser::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The first size of 478 gives 478 - 120 = 358. Below 120 the width stops at 0, as a negative
    // one is not valid.
    FStatus->setFixedWidth(std::max(0, width() - kStatusSpare));
}

// Makes the label act as a button: a released mouse button, Enter, Return or Space closes the
// window and the event ends here. Other keys and events go on to QDialog.
bool TMiniBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FClose && event->type() == QEvent::MouseButtonRelease) {
        reject();
        return true;
    }
    if (watched == FClose && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ShowVideoHelp(QWidget* parent) {
    TVideoHelpDlg dialog(parent);
    // Prepare has already shown its message, so no empty window opens after it.
    if (!dialog.Prepare()) return;
    dialog.exec();
}

void ShowMiniBrowser(QWidget* parent, const std::string& address) {
    // Lives on the stack, so the window and its page are gone when exec returns; the parent must
    // not delete it meanwhile.
    TMiniBrowser browser(parent);
    browser.Navigate(address);
    browser.exec();
}

}  // namespace orinthe
