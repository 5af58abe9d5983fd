/*
 * Keeps a row of buttons in step with the open frame windows: their captions, which one is
 * pressed, and their order. FButtons is the shared state, and its order is the order on screen, so
 * adding, removing and reordering end in LayoutButtons. Caption changes come in through each
 * window's CaptionEvent, subscribed in AddButton and dropped in RemoveButton or the destructor. A
 * right click stores its button in FPopupButton before the popup opens, which is how the Close
 * action finds its window later.
 */
#include "shell/Windowing/WindowBars.h"

#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionFrame>

#include <algorithm>

#include "shell/Windowing/Core/WindowGeometry.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowButtons.h"
#include "ui/PostedCalls.h"

namespace orinthe {

TWindowBar::TWindowBar(QWidget* parent) : QWidget(parent) {
    setObjectName("WindowBar");
    setFixedHeight(kWindowBarHeight);
    setAutoFillBackground(true);
    FWindowPopup = new QMenu(this);
    FWindowPopup->setObjectName("WindowPopup");
    QAction* close = FWindowPopup->addAction("Close");
    close->setObjectName("CloseWindowAction");
    // Shown for information; the frame window and the main window handle the key.
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    // The widget context keeps this key from competing with the one handled elsewhere.
    close->setShortcutContext(Qt::WidgetShortcut);
    connect(close, &QAction::triggered, this, [this] {
        if (TFrameWindow* w = PopupWindow()) w->Close();
    });
}

// A window that outlives the bar would otherwise call CaptionChanged on a destroyed object. Window
// is a QPointer, so one already gone reads null and is skipped.
TWindowBar::~TWindowBar() {
    for (TWindowButton* b : FButtons)
        if (b->Window) b->Window->CaptionEvent.Remove(this, &TWindowBar::CaptionChanged);
}

QSize TWindowBar::sizeHint() const {
    return QSize(200, kWindowBarHeight);
}

TWindowButton* TWindowBar::AddButton(TFrameWindow* window) {
    auto* b = new TWindowButton(window, this);
    b->SetCaption(QString::fromStdString(window->ShortCaption()));
    b->setToolTip(QString::fromStdString(window->Caption()));
    b->OnClick = [this](TWindowButton* button) {
        if (button->Window && OnActivateWindow) OnActivateWindow(button->Window);
    };
    b->OnRightClick = [this](TWindowButton* button, const QPoint& pos) {
        // Not exec: the menu's own loop would run the posted free of this very button.
        FPopupButton = button;
        FWindowPopup->popup(pos);
    };
    window->CaptionEvent.Add(this, &TWindowBar::CaptionChanged);
    FButtons.push_back(b);
    LayoutButtons();
    b->show();
    if (OnChange) OnChange();
    return b;
}

// A new button starts pressed, and one already there keeps its state. The other buttons are not
// released here; SelectButton does that.
void TWindowBar::EnsureButton(TFrameWindow* window) {
    if (FindButton(window)) return;
    AddButton(window)->Down = true;
}

void TWindowBar::RemoveButton(TFrameWindow* window) {
    auto it = std::find_if(FButtons.begin(), FButtons.end(),
                           [&](TWindowButton* b) { return b->Window == window; });
    if (it == FButtons.end()) return;
    TWindowButton* b = *it;
    // Out of the list first: lookups, indexes and the layout ignore the button from here on,
    // although the widget lives until the posted call runs.
    FButtons.erase(it);
    if (FPopupButton == b) FPopupButton = nullptr;
    b->hide();
    window->CaptionEvent.Remove(this, &TWindowBar::CaptionChanged);
    LayoutButtons();
    // Either may be gone when the call runs, as the bar deletes its child buttons with itself.
    // Deleting a null pointer does nothing, and OnChange is told only after the button is really
    // freed.
    QPointer<TWindowButton> button(b);
    QPointer<TWindowBar> self(this);
    PostCall(this, "FreeWindowButton", [button, self] {
        delete button.data();
        if (self && self->OnChange) self->OnChange();
    });
}

// Pressing one button releases all the others; releasing one leaves the others as they are.
void TWindowBar::SelectButton(TFrameWindow* window, bool down) {
    for (TWindowButton* b : FButtons) {
        if (b->Window == window)
            b->Down = down;
        else if (down)
            b->Down = false;
        b->update();
    }
}

TWindowButton* TWindowBar::FindButton(const TFrameWindow* window) const {
    for (TWindowButton* b : FButtons)
        if (b->Window == window) return b;
    return nullptr;
}

int TWindowBar::ButtonIndex(const TFrameWindow* window) const {
    for (size_t i = 0; i < FButtons.size(); ++i)
        if (FButtons[i]->Window == window) return static_cast<int>(i);
    return -1;
}

// Also null for a negative index, and for a button whose window has been destroyed.
TFrameWindow* TWindowBar::ButtonWindow(int index) const {
    if (index < 0 || index >= ButtonCount()) return nullptr;
    return FButtons[static_cast<size_t>(index)]->Window.data();
}

// Windows without a button are skipped and repeated ones count once. With buttons A B C D, the
// windows C, A, C give the order C A B D.
void TWindowBar::OrderButtons(const std::vector<TFrameWindow*>& windows) {
    std::vector<TWindowButton*> ordered;
    for (TFrameWindow* window : windows)
        if (TWindowButton* b = FindButton(window);
            b && std::find(ordered.begin(), ordered.end(), b) == ordered.end())
            ordered.push_back(b);
    for (TWindowButton* b : FButtons)
        if (std::find(ordered.begin(), ordered.end(), b) == ordered.end()) ordered.push_back(b);
    FButtons = std::move(ordered);
    // Tab goes along the bar as it stands.
    for (size_t i = 1; i < FButtons.size(); ++i) setTabOrder(FButtons[i - 1], FButtons[i]);
    LayoutButtons();
    if (OnChange) OnChange();
}

TFrameWindow* TWindowBar::PopupWindow() const {
    return FPopupButton ? FPopupButton->Window.data() : nullptr;
}

void TWindowBar::CaptionChanged(TFrameWindow* window) {
    if (TWindowButton* b = FindButton(window)) {
        b->SetCaption(QString::fromStdString(window->ShortCaption()));
        b->setToolTip(QString::fromStdString(window->Caption()));
    }
}

void TWindowBar::LayoutButtons() {
    const auto rects = WindowButtonRects(width(), height(), ButtonCount());
    for (int i = 0; i < ButtonCount(); ++i) {
        const TRect& r = rects[i];
        // The right and bottom edges are exclusive: Left 10 and Right 110 give a width of 100.
        FButtons[i]->setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    }
}

void TWindowBar::resizeEvent(QResizeEvent* event) {
    LayoutButtons();
    QWidget::resizeEvent(event);
}

void TWindowBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, 0, width(), 0);
}

}  // namespace orinthe
