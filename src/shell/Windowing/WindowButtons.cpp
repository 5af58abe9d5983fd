/*
 * Paints one push button by hand and turns mouse and key input into OnClick and OnRightClick,
 * leaving it to their owner to act on the window. Down is shared with that owner, who sets it from
 * outside, while a press also changes it for as long as the mouse is held. FTracking marks that
 * time, from a left press to its release.
 */
#include "shell/Windowing/WindowButtons.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include "shell/Windowing/FrameWindows.h"
#include "ui/AccessibleParts.h"

#include "ui/FocusFrames.h"

namespace orinthe {

TWindowButton::TWindowButton(TFrameWindow* window, QWidget* bar) : QWidget(bar), Window(window) {
    setObjectName("WindowButton");
    // Reached by Tab; a click leaves the keys in the windows.
    setFocusPolicy(Qt::TabFocus);
    SetAccessibleRole(*this, QAccessible::PushButton);
}

void TWindowButton::SetCaption(const QString& caption) {
    FCaption = caption;
    setAccessibleName(caption);
    update();
}

void TWindowButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionButton b;
    b.initFrom(this);
    b.state |= Down ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &b, &p, this);
    // A button held by the mouse looks sunken but stays plain; the checkerboard and the bold text
    // wait for the release.
    const bool active = Down && !FTracking;
    if (active) {
        QPixmap checker(8, 8);
        QPainter c(&checker);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                c.fillRect(
                    x, y, 1, 1,
                    palette().color((x % 2) == (y % 2) ? QPalette::Light : QPalette::Button));
        // Painting on the pixmap has to end before the brush takes it.
        c.end();
        p.fillRect(rect().adjusted(2, 2, -2, -2), QBrush(checker));
    }
    QFont f = font();
    f.setBold(active);
    p.setFont(f);
    p.setPen(palette().color(QPalette::ButtonText));
    QRect text = rect().adjusted(4, 0, -4, 0);
    if (Down) text.translate(1, 1);
    const QString shown = QFontMetrics(f).elidedText(FCaption, Qt::ElideRight, text.width());
    p.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, shown);
    if (hasFocus()) DrawFocusFrame(p, rect().adjusted(3, 3, -3, -3), palette());
}

void TWindowButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (OnClick) OnClick(this);
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

// A right click can raise this event too, but mouseReleaseEvent already reports it, so only the
// keyboard's request is served; otherwise one click could ask for the popup twice.
void TWindowButton::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() != QContextMenuEvent::Keyboard) return;
    if (OnRightClick) OnRightClick(this, mapToGlobal(rect().bottomLeft()));
}

void TWindowButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    FTracking = true;
    Down = true;
    update();
}

// Sliding off the button lets it up and sliding back presses it again, showing whether a release
// here would count.
void TWindowButton::mouseMoveEvent(QMouseEvent* event) {
    if (!FTracking) return;
    Down = rect().contains(event->position().toPoint());
    update();
}

void TWindowButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        if (OnRightClick) OnRightClick(this, event->globalPosition().toPoint());
        return;
    }
    if (!FTracking) return;
    FTracking = false;
    const bool over = rect().contains(event->position().toPoint());
    Down = over;
    update();
    // Called last, with Down and FTracking settled, so the owner's changes to Down are not
    // overwritten. A release outside the button is no click.
    if (over && OnClick) OnClick(this);
}

}  // namespace orinthe
