/*
 * Links a navigator's edit box, its drop button and its pop-up. The pop-up sends keys and
 * input-method events on to the edit, and PressedOutside sorts an outside press by the widget
 * under the mouse. Edit and button are held as QPointers, which turn null if either is destroyed
 * first. The button reports a click by Clicked, and two free functions position the button and the
 * pop-up.
 */
#include "shell/Controls/ComboPopups.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>

#include "shell/Controls/Core/PopupPlacements.h"
#include "ui/PostedCalls.h"

namespace orinthe {

void TNavigatorEdit::focusInEvent(QFocusEvent* Event) {
    QLineEdit::focusInEvent(Event);
    // Posted, because a mouse press that gives the focus sets the cursor afterwards and would drop
    // a selection made now. Focus coming back from a pop-up leaves the cursor and selection alone.
    if (Event->reason() != Qt::PopupFocusReason)
        PostCall(this, "SelectAll", [this] { selectAll(); });
}

// The base class is not called, as it would select only the word under the mouse.
void TNavigatorEdit::mouseDoubleClickEvent(QMouseEvent*) {
    setFocus();
    selectAll();
}

TComboPopup::TComboPopup(QWidget* Edit)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), Edit_(Edit) {
    if (Edit) setFont(Edit->font());
}

void TComboPopup::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    if (Edit_) QCoreApplication::sendEvent(Edit_, Event);
}

void TComboPopup::keyReleaseEvent(QKeyEvent* Event) {
    if (Edit_) QCoreApplication::sendEvent(Edit_, Event);
}

void TComboPopup::inputMethodEvent(QInputMethodEvent* Event) {
    if (Edit_) QCoreApplication::sendEvent(Edit_, Event);
}

bool TComboPopup::PressedOutside(QMouseEvent* Event) {
    if (rect().contains(Event->position().toPoint())) return false;
    const QPoint global = Event->globalPosition().toPoint();
    if (Button_ && Button_->rect().contains(Button_->mapFromGlobal(global))) {
        // Qt can replay the press that closes a pop-up to the widget beneath; this attribute stops
        // that.
        setAttribute(Qt::WA_NoMouseReplay);
        hide();
    } else if (!(Edit_ && Edit_->rect().contains(Edit_->mapFromGlobal(global)))) {
        hide();
    }
    // Also reached for a press in the edit box, which hides nothing but still counts as dealt
    // with.
    return true;
}

TComboDropButton::TComboDropButton(QWidget* Parent) : QWidget(Parent) {
    setCursor(Qt::ArrowCursor);
}

void TComboDropButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionButton button;
    button.initFrom(this);
    button.state |= Pressed_ ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonTool, &button, &p, this);
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = rect().adjusted(2, 2, -2, -2);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
}

void TComboDropButton::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton) return;
    // Tracking_ lasts until the release, while Pressed_ follows the mouse out of the button and
    // back in.
    Tracking_ = Pressed_ = true;
    update();
}

void TComboDropButton::mouseMoveEvent(QMouseEvent* Event) {
    if (!Tracking_) return;
    const bool inside = rect().contains(Event->position().toPoint());
    if (inside != Pressed_) {
        Pressed_ = inside;
        update();
    }
}

void TComboDropButton::mouseReleaseEvent(QMouseEvent* Event) {
    const bool click = Pressed_ && rect().contains(Event->position().toPoint());
    // Reset before Clicked is emitted, so a handler finds the button already up.
    Tracking_ = Pressed_ = false;
    update();
    if (click) emit Clicked();
}

// The second press of a quick pair arrives as a double click; handled as a press, it lets the
// second release click too.
void TComboDropButton::mouseDoubleClickEvent(QMouseEvent* Event) {
    mousePressEvent(Event);
}

// An edit 200 wide with Width 16 gets the button at x = 184. The place is worked out once, so a
// resized edit needs another call.
void PlaceDropButton(QLineEdit& Edit, QWidget& Button, int Width) {
    Edit.setTextMargins(0, 0, Width, 0);
    Button.setGeometry(Edit.width() - Width, 0, Width, Edit.height());
}

void PlacePopupUnder(const QWidget& Anchor, QWidget& Popup, int DX, int DY) {
    QScreen* screen = Anchor.screen() ? Anchor.screen() : QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
    const QPoint corner = Anchor.mapToGlobal(QPoint(0, 0));
    // Right and bottom are computed as left + width and top + height, since QRect::right() and
    // bottom() give one less. Popup must have its final size by now.
    const TPopupPoint at = PlacePopupBelow(
        {corner.x(), corner.y(), corner.x() + Anchor.width(), corner.y() + Anchor.height()},
        Popup.width(), Popup.height(),
        {avail.left(), avail.top(), avail.left() + avail.width(), avail.top() + avail.height()}, DX,
        DY);
    Popup.move(at.X, at.Y);
}

}  // namespace orinthe
