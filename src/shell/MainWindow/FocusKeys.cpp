/*
 * Watches the key events of the whole application and turns F1, F6 and Ctrl+Tab into help and
 * focus moves. A key can arrive first as a ShortcutOverride, which is claimed without running
 * anything, and then as the KeyPress that runs it; Handle decides in both cases, so the answers
 * agree. The step methods choose a pane, window or tab and leave the choice of control to
 * FocusPane, unless the frame places the focus itself. No position is kept between keys: the
 * current pane is worked out from the focus widget each time.
 */
#include "shell/MainWindow/FocusKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include "shell/Content/ContentContainers.h"
#include "shell/Content/ContentFrames.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/Dialogs/HelpWindows.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/FocusCycles.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/Toolbars/ImageButtons.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowManagers.h"
#include "ui/BrowserView.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

// Tests the Tab bit of the policy, so StrongFocus passes as well, while ClickFocus and NoFocus do
// not.
bool Takes(const QWidget* w) {
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// The widget that gets the keys when W is given them.
QWidget* FocusTarget(QWidget* w) {
    while (w->focusProxy()) w = w->focusProxy();
    return w;
}

bool Inside(const QWidget* pane, const QWidget* w) {
    return w && (pane == w || pane->isAncestorOf(w));
}

// The walk does not stop at a window's border, so a dialog parented inside a frame would give that
// frame. HelpContextOfKeys therefore checks the window before it asks.
TContentFrame* FrameOf(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* frame = qobject_cast<TContentFrame*>(w)) return frame;
    return nullptr;
}

}  // namespace

void FocusPane(QWidget* pane) {
    if (auto* edit = qobject_cast<QLineEdit*>(pane)) {
        edit->setFocus(Qt::ShortcutFocusReason);
        edit->selectAll();
        return;
    }
    if (auto* view = qobject_cast<TBrowserView*>(pane)) {
        view->FocusPage();
        return;
    }
    // Qt remembers the child that last had the focus in the pane. It may have been hidden or
    // disabled since, and then the search below picks another.
    QWidget* last = pane->focusWidget();
    if (last && last != pane && pane->isAncestorOf(last) && Takes(last)) {
        last->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    // The pane's content (a tree, a list, a box, a page) before its buttons.
    for (const bool buttons : {false, true})
        for (QWidget* w = pane->nextInFocusChain(); w && w != pane; w = w->nextInFocusChain()) {
            // The focus chain is a ring through the whole window, hence the ancestor test. The end
            // of the proxy chain is tested too, because setFocus hands the keys on to it.
            if (!pane->isAncestorOf(w) || !Takes(w) || !Takes(FocusTarget(w))) continue;
            if (!buttons && (qobject_cast<QAbstractButton*>(w) || qobject_cast<TImageButton*>(w)))
                continue;
            if (auto* view = qobject_cast<TBrowserView*>(w))
                view->FocusPage();
            else
                w->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    // Reached when no child takes Tab, so that the keys still go to the pane.
    pane->setFocus(Qt::ShortcutFocusReason);
}

TFocusKeys::TFocusKeys(TMainForm& form) : QObject(&form), FForm(form) {
    setObjectName("FocusKeys");
    qApp->installEventFilter(this);
}

int32_t TFocusKeys::HelpContextOfKeys(QWidget* focus) const {
    QWidget* window = focus ? focus->window() : QApplication::activeWindow();
    if (window != &FForm) return HelpContextOf(focus ? focus : window);
    if (TContentFrame* frame = FrameOf(focus)) return HelpContextOf(frame);
    if (TContentFrame* frame = FForm.ActiveFrame()) return HelpContextOf(frame);
    return HelpContextOf(focus);
}

std::vector<QWidget*> TFocusKeys::Panes() const {
    // The library pane has to stay at index 0: StepPane counts on the active frame's first pane
    // being at index 1.
    std::vector<QWidget*> panes{FForm.NavigatorPane()};
    if (TContentFrame* frame = FForm.ActiveFrame())
        for (QWidget* pane : frame->KeyPanes()) panes.push_back(pane);
    return panes;
}

void TFocusKeys::StepPane(bool forward) {
    const std::vector<QWidget*> panes = Panes();
    QWidget* focus = QApplication::focusWidget();
    std::vector<bool> shown;
    int current = -1;
    for (size_t i = 0; i < panes.size(); ++i) {
        // A null pane is kept as not shown, so that the indexes of both lists agree: {library,
        // null, page} gives {true, false, true} when both are visible.
        shown.push_back(panes[i] && panes[i]->isVisible());
        if (current < 0 && panes[i] && Inside(panes[i], focus)) current = static_cast<int>(i);
    }
    // A control of the frame in no pane (a toolbar button) counts as the frame's first pane.
    TContentFrame* frame = FForm.ActiveFrame();
    if (current < 0 && panes.size() > 1 && frame && Inside(frame, focus)) current = 1;
    const int next = NextPane(shown, current, forward);
    if (next < 0) return;
    // The frame may place the focus in its own way; FocusPane is the fallback when it declines.
    if (!frame || !frame->FocusKeyPane(panes[next])) FocusPane(panes[next]);
}

void TFocusKeys::StepWindow(bool forward) {
    if (TFrameWindow* window = FForm.WindowManager()->CycleWindows(forward))
        if (TContentFrame* frame = window->Container().Current()) FocusPane(frame);
}

void TFocusKeys::StepTab(bool forward) {
    TWindowManager& windows = *FForm.WindowManager();
    if (windows.GetWindowCount() == 0) return;
    TContentContainer& tabs = windows.GetWindow(0)->Container();
    // With three tabs and tab 2 selected, a step forward gives 3, which is out of range, so the
    // next window opens at tab 0. A step back from tab 0 gives -1 and leads to the previous
    // window's last tab. When there is no window to cycle to, the step wraps round within this
    // one.
    const int next = tabs.SelectedTab() + (forward ? 1 : -1);
    if (next >= 0 && next < tabs.FrameCount()) {
        tabs.SelectTab(next);
    } else if (TFrameWindow* window = windows.CycleWindows(forward)) {
        TContentContainer& other = window->Container();
        other.SelectTab(forward ? 0 : other.FrameCount() - 1);
    } else if (tabs.FrameCount() > 1) {
        tabs.SelectTab(forward ? 0 : tabs.FrameCount() - 1);
    }
    if (TContentFrame* frame = FForm.ActiveFrame()) FocusPane(frame);
}

void TFocusKeys::Help(QWidget* target) {
    if (OpenHelpWindow() && target->window() == OpenHelpWindow()) return;
    // The context is worked out now, while the target exists. The posted call carries just the
    // number.
    const int32_t context = HelpContextOfKeys(target);
    // Shown from the event loop: a missing help file asks a question.
    PostCall(&FForm, "HelpKey", [context] { ShowHelpContext(context); });
}

bool TFocusKeys::Handle(QWidget* target, const QKeyEvent& key, bool run) {
    const Qt::KeyboardModifiers mods =
        key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    if (mods & Qt::AltModifier) return false;
    // Stands before the main-window test so that F1 works in dialogs too. F1 with Shift or Ctrl is
    // not taken.
    if (key.key() == Qt::Key_F1 && !mods) {
        if (run) Help(target);
        return true;
    }
    if (target->window() != &FForm) return false;
    switch (key.key()) {
        case Qt::Key_F6:
            if (run) ctrl ? StepWindow(!shift) : StepPane(!shift);
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            if (!ctrl) return false;
            // Qt reports Shift+Tab as Key_Backtab, so either the Shift bit or that key code means
            // a step back.
            if (run) StepTab(!shift && key.key() == Qt::Key_Tab);
            return true;
        }
        default:
            return false;
    }
}

bool TFocusKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    // Qt delivers a key to the native window object before the widget. Passing over what is not a
    // widget keeps one key from running twice.
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target) return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    // The override keeps any shortcut of the same key from taking it; the press runs it.
    const bool run = type == QEvent::KeyPress;
    bool handled = false;
    RunGuarded("FocusKeys", [&] { handled = Handle(target, key, run); });
    if (handled) event->accept();
    return handled;
}

}  // namespace orinthe
