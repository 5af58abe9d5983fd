#include "shell/Controls/ComboPopups.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

#include "shell/Core/PopupPlacements.h"

namespace orinthe {

void TNavigatorEdit::focusInEvent(QFocusEvent* Event) {
    QLineEdit::focusInEvent(Event);
    if (Event->reason() != Qt::PopupFocusReason)
        QTimer::singleShot(0, this, [this] { selectAll(); });
}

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
        setAttribute(Qt::WA_NoMouseReplay);
        hide();
    } else if (!(Edit_ && Edit_->rect().contains(Edit_->mapFromGlobal(global)))) {
        hide();
    }
    return true;
}

void PlacePopupUnder(const QWidget& Anchor, QWidget& Popup, int DX, int DY) {
    QScreen* screen = Anchor.screen() ? Anchor.screen() : QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
    const QPoint corner = Anchor.mapToGlobal(QPoint(0, 0));
    const TPopupPoint at = PlacePopupBelow(
        {corner.x(), corner.y(), corner.x() + Anchor.width(), corner.y() + Anchor.height()},
        Popup.width(), Popup.height(),
        {avail.left(), avail.top(), avail.left() + avail.width(), avail.top() + avail.height()}, DX,
        DY);
    Popup.move(at.X, at.Y);
}

}  // namespace orinthe
