#include "shell/Dialogs/HelpWindows.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <vector>

#include "foundation/Logs/AppLogs.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Desktops/Core/WindowLayouts.h"
#include "shell/Desktops/DesktopLayouts.h"
#include "shell/Windowing/WindowRects.h"
#include "ui/BrowserView.h"

namespace orinthe {

namespace {

constexpr const char* kPlaceKey = "FormPos";
constexpr int kFirstWidth = 760;
constexpr int kFirstHeight = 560;
constexpr int kGap = 8;

QPointer<THelpWindow>& TheHelpWindow() {
    static QPointer<THelpWindow> window;
    return window;
}

}  // namespace

THelpWindow::THelpWindow(QWidget* owner, QWidget* over) : QWidget(owner, Qt::Window) {
    setObjectName("HelpWindow");
    setWindowTitle(kHelpWindowTitle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FBrowser = new TBrowserView(this);
    FBrowser->setObjectName("Browser");
    FBrowser->SetLinkSchemes({"file", "http", "https"});
    FBrowser->SetLinkHandler([](const TLinkRequest&) { return TLinkAction::laFollow; });
    layout->addWidget(FBrowser, 1);
    setFocusProxy(FBrowser);
    // Window-wide, so that they act while the page has the keys.
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* close = new QAction(this);
        close->setShortcut(key);
        close->setShortcutContext(Qt::WindowShortcut);
        connect(close, &QAction::triggered, this, &QWidget::close);
        addAction(close);
    }
    RestorePlace(over);
}

THelpWindow::~THelpWindow() {
    if (isVisible()) SavePlace();
}

void THelpWindow::ShowPage(const std::string& file) {
    FPageFile = file;
    FBrowser->LoadUrl(QUrl::fromLocalFile(QString::fromStdString(file)), TPageTrust::ptContent);
}

void THelpWindow::closeEvent(QCloseEvent* event) {
    SavePlace();
    QWidget::closeEvent(event);
}

void THelpWindow::RestorePlace(QWidget* over) {
    TRect stored{};
    if (TDesktop* desktop = CurrentDesktop()) {
        try {
            stored = desktop->OpenCategory(kHelpWindowCategory)->ReadRect(kPlaceKey);
        } catch (const std::exception& e) {
            AppendLogLine(std::string("Help window: place not read: ") + e.what());
        }
    }
    const std::vector<TRect> screens = AvailableScreens();
    if (stored.Right > stored.Left && stored.Bottom > stored.Top) {
        setGeometry(ToQRect(MoveOntoScreens(stored, screens)));
        return;
    }
    // The first time beside the window that asks where the screen has room, else over it; mid-
    // screen while that one is hidden.
    const QRect screen =
        screens.empty() ? QRect(0, 0, kFirstWidth, kFirstHeight) : ToQRect(screens.front());
    QRect placed(0, 0, std::min(kFirstWidth, screen.width()),
                 std::min(kFirstHeight, screen.height()));
    placed.moveCenter(screen.center());
    if (over && over->isVisible()) {
        const QRect asking = over->frameGeometry();
        placed.moveCenter(asking.center());
        if (asking.right() + kGap + placed.width() <= screen.right())
            placed.moveLeft(asking.right() + kGap);
        else if (asking.left() - kGap - placed.width() >= screen.left())
            placed.moveRight(asking.left() - kGap);
        placed.moveTop(std::clamp(placed.top(), screen.top(),
                                  std::max(screen.top(), screen.bottom() - placed.height())));
    }
    setGeometry(placed);
}

void THelpWindow::SavePlace() {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop) return;
    try {
        desktop->OpenCategory(kHelpWindowCategory)->WriteRect(kPlaceKey, ToTRect(geometry()));
    } catch (const std::exception& e) {
        AppendLogLine(std::string("Help window: place not saved: ") + e.what());
    }
}

THelpWindow* ShowHelpWindow(QWidget* owner, const std::string& file) {
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* over = modal ? modal : (owner ? owner->window() : nullptr);
    QPointer<THelpWindow>& window = TheHelpWindow();
    if (!window) window = new THelpWindow(owner, over);
    window->ShowPage(file);
    window->show();
    if (over && over->windowHandle() && window->windowHandle())
        window->windowHandle()->setTransientParent(over->windowHandle());
    window->raise();
    window->activateWindow();
    window->Browser()->FocusPage();
    return window;
}

THelpWindow* OpenHelpWindow() {
    THelpWindow* window = TheHelpWindow();
    return window && window->isVisible() ? window : nullptr;
}

}  // namespace orinthe
