/*
 * Hosts the frame windows as child widgets and carries out what the window list decides. FList
 * knows the open windows, their states and the active one; the methods ask it for a change, then
 * bring the widgets and the window bar into line. The frame windows report back through the
 * callbacks set in OpenWindowWith, so a call can come in while another is still at work, and
 * FInStateChange and FArranging stop such repeats. Tab drops are handed to the current drag as a
 * callback instead of being done inside the event handler.
 */
#include "shell/Windowing/WindowManagers.h"

#include <QApplication>

#include <QDropEvent>
#include <QKeyEvent>

#include "shell/Content/ContentContainers.h"
#include "shell/Content/ContentFrames.h"
#include "shell/Content/DocumentDragging.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "shell/Windowing/Core/WindowGeometry.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowBars.h"
#include "shell/Windowing/WindowRects.h"

namespace orinthe {

namespace {
// Runs on scope exit, also when the body raises.
struct TResetFlag {
    // The flag is cleared on exit, not put back to its former value, so a nested guard on the same
    // flag would clear it too early. Arrange, ChangeWindowState and BarClick therefore return when
    // theirs is already set.
    bool& Flag;
    explicit TResetFlag(bool& f) : Flag(f) { Flag = true; }
    ~TResetFlag() { Flag = false; }
};
}  // namespace

TWindowManager::TWindowManager(QWidget* parent) : QWidget(parent) {
    setObjectName("WindowManager");
    setAccessibleName("Windows");
    setAcceptDrops(true);
    connect(&TDocumentDrag::Current(), &TDocumentDrag::Began, this,
            &TWindowManager::ShowDropTargets);
    connect(&TDocumentDrag::Current(), &TDocumentDrag::Ended, this,
            &TWindowManager::HideDropTargets);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(pal);
    setFocusPolicy(Qt::StrongFocus);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { FocusChanged(now); });
}

TWindowManager::~TWindowManager() {
    // The windows close after this body, moving the focus: by then this is no window manager.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

// Losing the focus altogether, or to a widget outside the manager, leaves the active window as it
// is.
void TWindowManager::FocusChanged(QWidget* now) {
    // A click or a key anywhere inside a window makes it the active one.
    if (!now || !isAncestorOf(now)) return;
    for (TFrameWindow* w : FList.Windows())
        if (w == now || w->isAncestorOf(now)) {
            w->SetActive(true);
            return;
        }
}

void TWindowManager::SetWindowBar(TWindowBar* bar) {
    FBar = bar;
    if (bar) bar->OnActivateWindow = [this](TFrameWindow* w) { BarClick(w); };
}

TFrameWindow* TWindowManager::OpenWindow(TContentFrame* frame) {
    return OpenWindowWith([frame](TFrameWindow* w) { return w->AddFrame(frame); });
}

TFrameWindow* TWindowManager::MoveToNewWindow(TContentContainer& source, TContentFrame* frame) {
    if (!source.Holds(frame)) return nullptr;
    // Carries the result out of the lambda, since OpenWindowWith returns its window whatever the
    // fill answers.
    bool moved = false;
    TFrameWindow* w = OpenWindowWith([&](TFrameWindow* win) {
        moved = source.MoveFrameTo(frame, win->Container());
        return moved;
    });
    // The source kept the frame: the empty window goes again.
    if (!moved) {
        w->CloseNow();
        return nullptr;
    }
    return w;
}

// Creates a window, enters it in the list, shows it and only then fills it. The callbacks are set
// before that, so whatever the window reports while it is shown or filled already reaches the
// manager. The answer of fill is not used here; a caller who needs it must keep it, as
// MoveToNewWindow does.
TFrameWindow* TWindowManager::OpenWindowWith(const std::function<bool(TFrameWindow*)>& fill) {
    auto* w = new TFrameWindow(this);
    w->hide();
    w->WorkArea = [this] { return rect(); };
    if (FList.AutoArrange) {
        // Parked just outside the visible area, at 801, 601 for an area of 800 by 600, so that it
        // does not show in a wrong place before it gets its tile.
        w->move(width() + 1, height() + 1);
    } else {
        std::vector<TRect> taken;
        // The normal bounds count, not the current ones: a maximised window still holds the place
        // it will return to.
        for (TFrameWindow* o : FList.Windows()) taken.push_back(ToTRect(o->NormalBounds()));
        w->setGeometry(ToQRect(CascadePlace(width(), height(), taken)));
        w->SetNormalBounds(w->geometry());
    }
    w->OnClose = [this](TFrameWindow* win) { WindowClosed(win); };
    w->OnActivate = [this](TFrameWindow* win) { BringWindowToFront(win); };
    w->OnStateChange = [this](TFrameWindow* win, TWindowState s) { ChangeWindowState(win, s); };
    w->OnUndock = [this](TFrameWindow* win, TContentFrame* f) {
        if (win->Container().FrameCount() < 2) return;  // nothing would be left behind
        MoveToNewWindow(win->Container(), f);
    };
    // The list's answer is kept until the window is shown and filled, and tiling waits for that.
    const bool arrange = FList.Open(w);
    w->show();
    fill(w);
    // A drag is under way and ShowDropTargets has already gone through the list, so a window
    // opened now needs its target added here.
    if (FDropTargetsShown) AddDropTarget(w);
    if (arrange && !FArranging) Arrange();
    if (FList.MaximisedMode) w->SetWindowState(TWindowState::wsMaximised);
    w->update();
    if (FBar) {
        // Before the activation below, so that BringWindowToFront finds a button to press.
        FBar->AddButton(w);
    }
    w->SetActive(true);
    BringWindowToFront(w);
    if (HasShell()) Shell().PostWindowOpened(w);
    return w;
}

void TWindowManager::BringWindowToFront(TFrameWindow* window) {
    // When the list answers false, no widget and no button is touched.
    if (!FList.Activate(window)) return;
    for (TFrameWindow* o : FList.Windows())
        if (o != window) o->SetActive(false);
    if (FBar) {
        FBar->SelectButton(window, true);
        FBar->raise();
    }
    if (window->isVisible()) {
        window->raise();
        // If the focus is already inside the window, it stays on the control that has it; moving
        // it would take the keys away from a field just clicked.
        if (!window->isAncestorOf(focusWidget())) window->setFocus();
    }
}

void TWindowManager::WindowClosed(TFrameWindow* window) {
    // A window that has already left the list is ignored, so a second report does nothing.
    if (!FList.Contains(window)) return;
    // Collected while the container is still in use, but sent at the end, when the closed window
    // has left the list and only the remaining ones are told.
    const auto codes = window->Container().CollectCloseCodes();
    if (FBar) FBar->RemoveButton(window);
    window->SetActive(false);
    const auto change = FList.Close(window);
    // While all windows are being closed no successor is activated, as its own turn to close is
    // coming.
    if (!FClosingAll) {
        if (change.Active)
            (*change.Active)->SetActive(true);
        else if (focusPolicy() != Qt::NoFocus)
            setFocus();
    }
    if (change.Arrange) Arrange();
    for (int32_t code : codes)
        for (TFrameWindow* w : FList.Windows()) w->Container().NotifyClose(code);
}

void TWindowManager::ApplyStates() {
    for (TFrameWindow* w : FList.Windows()) w->SetWindowState(FList.State(w));
}

// The order matters: the windows take their states first, are tiled next, and the active one is
// raised last, on top of the result.
void TWindowManager::Apply(const TWindowList<TFrameWindow*>::TChange& change) {
    ApplyStates();
    if (change.Arrange) Arrange();
    if (change.Active) (*change.Active)->SetActive(true), BringWindowToFront(*change.Active);
}

void TWindowManager::ChangeWindowState(TFrameWindow* window, TWindowState state) {
    // Applying the list's states can make windows report a change of their own. Such reports are
    // dropped, not queued, because the list already holds the new states. BarClick shares this
    // flag.
    if (FInStateChange) return;
    TResetFlag guard(FInStateChange);
    Apply(FList.ChangeState(window, state));
}

void TWindowManager::BarClick(TFrameWindow* window) {
    if (FInStateChange) return;
    TResetFlag guard(FInStateChange);
    Apply(FList.BarClick(window));
}

TFrameWindow* TWindowManager::CycleWindows(bool forward) {
    const std::optional<TFrameWindow*> next = FList.Cycle(forward);
    if (!next) return nullptr;
    (*next)->SetActive(true);
    BringWindowToFront(*next);
    return *next;
}

void TWindowManager::Arrange() {
    if (FArranging) return;
    TResetFlag guard(FArranging);
    ++FArrangeCount;
    std::vector<TFrameWindow*> windows = FList.BeginArrange();
    // Before the geometry is read below, the widgets take on the states the list holds after
    // BeginArrange.
    ApplyStates();
    std::vector<TRect> bounds;
    for (TFrameWindow* w : windows) bounds.push_back(ToTRect(w->geometry()));
    // Each entry is the index of the window that gets the tile at that position. An order of 2, 0,
    // 1 puts windows[2] in the first tile, windows[0] in the second and windows[1] in the third.
    const std::vector<int> order = ArrangeOrder(bounds);
    const auto rects =
        ArrangeRects(static_cast<int>(windows.size()), width(), height(), Orientation);
    for (size_t i = 0; i < order.size(); ++i) {
        TFrameWindow* w = windows[order[i]];
        w->setGeometry(ToQRect(rects[i]));
        // The tile becomes the normal place as well, replacing the one from before the arranging.
        w->SetNormalBounds(w->geometry());
    }
}

// Switching it off moves nothing; the windows keep the tiles they have.
void TWindowManager::SetAutoArrange(bool value) {
    if (value == FList.AutoArrange) return;
    FList.AutoArrange = value;
    if (value) Arrange();
}

void TWindowManager::CloseAllWindows() {
    TResetFlag guard(FClosingAll);
    // A copy, because each window that closes is taken out of FList during the loop.
    const auto windows = FList.Windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) (*it)->Close();
}

// The first window in list order with a matching frame wins, and that frame is then brought to the
// front of its container. False when no frame matches.
bool TWindowManager::ActivateWhere(const TFrameTest& test) {
    for (TFrameWindow* w : FList.Windows()) {
        const int index = w->Container().IndexWhere(test);
        if (index < 0) continue;
        if (FList.State(w) == TWindowState::wsMinimised) {
            // Goes the same way as a click on its bar button, so the list decides which state it
            // comes back in.
            BarClick(w);
        } else {
            w->SetActive(true);
            BringWindowToFront(w);
        }
        w->Container().BringFrameToFront(index);
        return true;
    }
    return false;
}

// One matching frame is enough to close its whole window, other tabs included. Closing one window
// may end another, hence the guarded pointers, and the test is run again just before each close.
void TWindowManager::CloseWindowsWhere(const TFrameTest& test) {
    std::vector<QPointer<TFrameWindow>> windows;
    for (TFrameWindow* w : FList.Windows()) windows.emplace_back(w);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (TFrameWindow* w = it->data();
            w && !w->IsClosing() && w->Container().IndexWhere(test) >= 0)
            w->Close();
}

TFrameWindow* TWindowManager::FindWindowByBook(TBookID id) const {
    for (TFrameWindow* w : FList.Windows())
        if (w->Container().HasBook(id)) return w;
    return nullptr;
}

void TWindowManager::CollectFrames(std::vector<TContentFrame*>& list) const {
    for (TFrameWindow* w : FList.Windows()) w->Container().CollectFrames(list);
}

void TWindowManager::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // In maximised mode the tiles are left alone. The maximised windows are stretched to the new
    // area instead, and their normal bounds stay untouched.
    if (FList.AutoArrange && !FList.MaximisedMode) Arrange();
    if (FList.MaximisedMode)
        for (TFrameWindow* w : FList.Windows())
            if (w->WindowState() == TWindowState::wsMaximised) w->setGeometry(rect());
}

void TWindowManager::keyPressEvent(QKeyEvent* event) {
    if (HasShell()) {
        TKeyShift key;
        key.Key = event->key();
        if (event->modifiers() & Qt::ShiftModifier) key.Shift |= ssShift;
        if (event->modifiers() & Qt::AltModifier) key.Shift |= ssAlt;
        if (event->modifiers() & Qt::ControlModifier) key.Shift |= ssCtrl;
        // A key the menu takes ends here; the rest go to the base class, as they all do when there
        // is no shell.
        if (Shell().MenuShortcut(key)) return;
    }
    QWidget::keyPressEvent(event);
}

// Tab drags ------------------------------------------------------------------------------------

void TWindowManager::AddDropTarget(TFrameWindow* window) {
    QPointer<TFrameWindow> target(window);
    auto decide = [target] {
        TFrameWindow* w = target.data();
        return w ? TDocumentDrag::Current().Decide(&w->Container(), w->IsClosing())
                 : TTabDropAction::tdRefuse;
    };
    // Source and frame are read now, while the drag is current, and held by guarded pointers. The
    // stored call checks them and the target window again, since any of them may be gone or
    // closing when it runs.
    auto drop = [this, target](TTabDropAction, const QPoint&) {
        QPointer<TContentContainer> source = TDocumentDrag::Current().Source();
        QPointer<TContentFrame> frame = TDocumentDrag::Current().Frame();
        TDocumentDrag::Current().SetDrop([this, target, source, frame] {
            TFrameWindow* w = target.data();
            TContentContainer* from = source.data();
            if (!w || !from || !frame || w->IsClosing()) return;
            if (from->MoveFrameTo(frame, w->Container())) {
                w->SetActive(true);
                BringWindowToFront(w);
            }
        });
    };
    FDropTargets.emplace_back(new TDropTarget(window, decide, drop));
}

void TWindowManager::ShowDropTargets() {
    FDropTargetsShown = true;
    for (TFrameWindow* w : FList.Windows()) AddDropTarget(w);
}

void TWindowManager::HideDropTargets() {
    FDropTargetsShown = false;
    // A target may already have been destroyed along with its window; its pointer then reads null
    // and the delete does nothing.
    for (const QPointer<TDropTarget>& t : FDropTargets) delete t.data();
    FDropTargets.clear();
}

TTabDropAction TWindowManager::AnswerDrag(QDropEvent* event) {
    // A drag that a window's drop target refused comes on to its parent, here: only the bare
    // area opens a window.
    const bool bare = childAt(event->position().toPoint()) == nullptr;
    return AnswerTabDrag(event, [bare] {
        return bare ? TDocumentDrag::Current().Decide(nullptr) : TTabDropAction::tdRefuse;
    });
}

void TWindowManager::dragEnterEvent(QDragEnterEvent* event) {
    AnswerDrag(event);
}

void TWindowManager::dragMoveEvent(QDragMoveEvent* event) {
    AnswerDrag(event);
}

void TWindowManager::dropEvent(QDropEvent* event) {
    // Decided anew at the drop point; anything but a new window ends here.
    if (AnswerDrag(event) != TTabDropAction::tdNewWindow) return;
    QPointer<TContentContainer> source = TDocumentDrag::Current().Source();
    QPointer<TContentFrame> frame = TDocumentDrag::Current().Frame();
    // Copied out, as the event does not outlive this handler but the stored call does.
    const QPoint at = event->position().toPoint();
    TDocumentDrag::Current().SetDrop([this, source, frame, at] {
        if (!source || !frame) return;
        TFrameWindow* w = MoveToNewWindow(*source, frame);
        // Where it was dropped, unless the windows are tiled or maximised.
        if (w && !FList.AutoArrange && !FList.MaximisedMode) {
            // The window keeps its size and asks for the drop point as its top left corner:
            // dropped at 300, 200 with a size of 400 by 250, it asks for that rectangle, which is
            // then fitted to the work area.
            const QRect r = ToQRect(ClampToWorkArea(
                ToTRect(w->geometry()), ToTRect(QRect(at, w->size())), ToTRect(rect())));
            w->setGeometry(r);
            w->SetNormalBounds(r);
        }
    });
}

}  // namespace orinthe
