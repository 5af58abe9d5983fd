/*
 * Shows help pages in a single reusable window and decides where on the screen it goes.
 * ShowHelpWindow is the way in: it makes the window on first use, loads the page, places it, and
 * only then shows it and ties it to the window it must stay usable over. Page changes by link,
 * button or shortcut end in Load, which follows the history but never changes it. The place is
 * read from the current desktop before the first showing and written back on closing.
 */
#include "shell/Dialogs/HelpWindows.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <exception>
#include <filesystem>
#include <vector>

#include "foundation/Logs/AppLogs.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Desktops/Core/WindowLayouts.h"
#include "shell/Desktops/DesktopLayouts.h"
#include "shell/MainWindow/Core/MainCommands.h"
#include "shell/Windowing/WindowRects.h"
#include "ui/BrowserPageState.h"
#include "ui/BrowserView.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

constexpr const char* kPlaceKey = "FormPos";

// The QPointer turns null by itself when the owner deletes the window, so the next request makes a
// new one instead of using a dead pointer.
QPointer<THelpWindow>& TheHelpWindow() {
    static QPointer<THelpWindow> window;
    return window;
}

QPushButton* ToolButton(const char* caption, QWidget* parent, QHBoxLayout* row) {
    auto* button = new QPushButton(caption, parent);
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

// What the window manager's frame adds round the window on each side.
QMargins FrameMargins(const QWidget& w) {
    // Both rectangles are in screen coordinates. An inner left of 108 and an outer left of 100
    // give a left margin of 8; a window without a frame gives zeros.
    const QRect inner = w.geometry();
    const QRect outer = w.frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// The work area the rectangle's centre lies on, else the first.
TRect ScreenOf(const TRect& r) {
    const std::vector<TRect> screens = AvailableScreens();
    // Right and bottom edges are exclusive, so a centre on the border of two adjoining screens
    // belongs to one only: x = 1920 is outside 0..1920 and inside 1920..3840.
    const int32_t x = (r.Left + r.Right) / 2;
    const int32_t y = (r.Top + r.Bottom) / 2;
    for (const TRect& s : screens)
        if (x >= s.Left && x < s.Right && y >= s.Top && y < s.Bottom) return s;
    // A centre between or off the screens takes the first one; with no screens at all a rectangle
    // of the first window size stands in, so that callers have an area to work with.
    return screens.empty() ? TRect{0, 0, kHelpFirstWidth, kHelpFirstHeight} : screens.front();
}

}  // namespace

THelpWindow::THelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName("HelpWindow");
    setWindowTitle(kHelpWindowTitle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 4, 6, 4);
    FContents = ToolButton("&Contents", this, row);
    FBack = ToolButton("&Back", this, row);
    FForward = ToolButton("&Forward", this, row);
    row->addStretch(1);
    layout->addLayout(row);
    FContents->setObjectName("ContentsButton");
    FBack->setObjectName("BackButton");
    FForward->setObjectName("ForwardButton");
    FContents->setToolTip("The contents of the help (Alt+Home)");
    FBack->setToolTip("The page shown before (Alt+Left)");
    FForward->setToolTip("The page shown after (Alt+Right)");
    connect(FContents, &QPushButton::clicked, this, [this] { ShowContents(); });
    connect(FBack, &QPushButton::clicked, this, [this] { GoBack(); });
    connect(FForward, &QPushButton::clicked, this, [this] { GoForward(); });
    FBrowser = new TBrowserView(this);
    FBrowser->setObjectName("Browser");
    FBrowser->SetLinkSchemes({"file", "http", "https"});
    FBrowser->SetLinkHandler([this](const TLinkRequest& link) {
        if (link.Kind == TLinkKind::lkAnchor) return TLinkAction::laFollow;
        const QUrl url(QString::fromStdString(link.Url));
        if (!url.isLocalFile()) return TLinkAction::laFollow;
        // Pages of the help folder become pages of the window's history; no other file opens.
        const std::filesystem::path file = url.toLocalFile().toStdString();
        // The folders are compared as written, not resolved. From /help/a.html a link to
        // /help/b.html passes, while /help/sub/c.html and /help/b.txt are refused.
        if (file.parent_path() != std::filesystem::path(FPageFile).parent_path() ||
            file.extension() != ".html")
            return TLinkAction::laRefuse;
        // The page is loaded by a posted call, not inside the browser's own link callback. The
        // window may be deleted before the call runs, and the QPointer then reads null.
        QPointer<THelpWindow> self(this);
        PostCall(this, "HelpLink", [self, file] {
            if (self) self->ShowPage(file.string());
        });
        return TLinkAction::laHandled;
    });
    layout->addWidget(FBrowser, 1);
    // Focus given to the window goes to the browser, so that the keys scroll the page.
    setFocusProxy(FBrowser);
    // Window-wide, so that they act while the page has the keys.
    const struct {
        QKeySequence Key;
        void (THelpWindow::*Act)();
    } keys[] = {
        {QKeySequence(Qt::Key_Escape), &THelpWindow::CloseWindow},
        {QKeySequence(Qt::CTRL | Qt::Key_W), &THelpWindow::CloseWindow},
        {QKeySequence(Qt::ALT | Qt::Key_Left), &THelpWindow::GoBack},
        {QKeySequence(Qt::ALT | Qt::Key_Right), &THelpWindow::GoForward},
        {QKeySequence(Qt::ALT | Qt::Key_Home), &THelpWindow::ShowContents},
    };
    for (const auto& k : keys) {
        auto* action = new QAction(this);
        action->setShortcut(k.Key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, k.Act);
        // Being the action's parent is not enough: a shortcut works only once the action is added
        // to the widget.
        addAction(action);
    }
    resize(kHelpFirstWidth, kHelpFirstHeight);
}

THelpWindow::~THelpWindow() {
    // A window deleted while still shown, as with its owner, gets no close event, so its place is
    // saved here. One that was closed has saved it already.
    if (isVisible()) SavePlace();
}

void THelpWindow::ShowPage(const std::string& file) {
    // The history moves before Load, which sets Back and Forward from it; the other order would
    // leave the buttons one step behind.
    FHistory.Visit(file);
    Load(file);
}

void THelpWindow::GoBack() {
    // GoBack moves the history and returns the file before Load runs, so the buttons match the new
    // position. Going through ShowPage would record a new visit instead.
    if (FHistory.CanGoBack()) Load(FHistory.GoBack());
}

void THelpWindow::GoForward() {
    if (FHistory.CanGoForward()) Load(FHistory.GoForward());
}

void THelpWindow::ShowContents() {
    if (FPageFile.empty()) return;
    // The contents page is taken from the folder of the current page and counts as a new visit, so
    // Back returns to the page left.
    ShowPage((std::filesystem::path(FPageFile).parent_path() / HelpPageName(0)).string());
}

void THelpWindow::CloseWindow() {
    close();
}

void THelpWindow::Load(const std::string& file) {
    // Also the base for the link check and for ShowContents, so it must name the page being
    // loaded.
    FPageFile = file;
    FBack->setEnabled(FHistory.CanGoBack());
    FForward->setEnabled(FHistory.CanGoForward());
    FBrowser->LoadUrl(QUrl::fromLocalFile(QString::fromStdString(file)), TPageTrust::ptContent);
}

void THelpWindow::closeEvent(QCloseEvent* event) {
    SavePlace();
    QWidget::closeEvent(event);
}

// Gives the outer rectangle, frame included, that the window has or should have. Once placed, it
// is the live one; before that, the stored one moved onto the present screens; an empty rectangle
// means that nothing usable was stored.
TRect THelpWindow::KeptPlace(const QMargins& frame) {
    if (FPlaced) return ToTRect(frameGeometry());
    TRect stored{};
    if (TDesktop* desktop = CurrentDesktop()) {
        try {
            stored = desktop->OpenCategory(kHelpWindowCategory)->ReadRect(kPlaceKey);
        } catch (const std::exception& e) {
            AppendLogLine(std::string("Help window: place not read: ") + e.what());
        }
    }
    // Also catches a missing desktop and a failed read, which both leave the zeros.
    if (stored.Right <= stored.Left || stored.Bottom <= stored.Top) return {};
    // SavePlace stores the inner rectangle, so the frame is added here and taken off again in
    // PlaceBeside. A stored left of 100 with a margin of 8 becomes 92 and then 100 again; without
    // this pairing the window would drift at each opening.
    return ToTRect(ToQRect(MoveOntoScreens(stored, AvailableScreens())).marginsAdded(frame));
}

void THelpWindow::PlaceBeside(QWidget* asking) {
    const bool shown = asking && asking->isVisible();
    // The frames the window manager puts round this window are taken to be those of the asking
    // window until it has one of its own.
    const QMargins frame = FPlaced ? FrameMargins(*this)
                           : shown ? FrameMargins(*asking)
                                   : QMargins();
    const TRect askingRect = shown ? ToTRect(asking->frameGeometry()) : TRect{};
    const TRect kept = KeptPlace(frame);
    const TRect screen = ScreenOf(shown ? askingRect : kept);
    const TRect placed = PlaceHelpWindow(kept, askingRect, screen);
    // A placed window that need not move is left alone, so asking for help again keeps the user's
    // own position and size.
    if (!(FPlaced && placed == kept)) setGeometry(ToQRect(placed).marginsRemoved(frame));
    FPlaced = true;
}

// Logs a failure instead of passing it on: the destructor calls this too, and an exception leaving
// a destructor ends the program.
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
    if (!window) window = new THelpWindow(owner);
    QWidget* asking = modal ? modal : QApplication::activeWindow();
    // F1 pressed in the help window makes that window the active one; it cannot be placed beside
    // itself, so the owner's window is used.
    if (!asking || asking == window) asking = over;
    window->ShowPage(file);
    window->PlaceBeside(asking);
    window->show();
    // Native handles exist only once a window has been created, hence after show(). This is set at
    // each request, so that help first opened under a modal dialog goes back to the owner's window
    // when next asked for without one.
    if (over && over->windowHandle() && window->windowHandle())
        window->windowHandle()->setTransientParent(over->windowHandle());
    window->raise();
    window->activateWindow();
    window->Browser()->FocusPage();
    return window;
}

THelpWindow* OpenHelpWindow() {
    THelpWindow* window = TheHelpWindow();
    // Closing only hides the window, so a pointer that is not null does not yet mean that help is
    // open.
    return window && window->isVisible() ? window : nullptr;
}

}  // namespace orinthe
