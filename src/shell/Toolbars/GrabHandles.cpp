/*
 * Draws the dotted drag grip and turns mouse input on it into a click, a drag or a hint. Two dot
 * pixmaps are made once in the constructor, and painting picks one by the hover flag. A left press
 * only arms the handle; the next events decide whether it becomes a drag through OnStartDrag and
 * OnEndDrag or a click through OnClick. Entering also starts a short timer that shows the hint.
 */
#include "shell/Toolbars/GrabHandles.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "shell/Toolbars/Core/ToolbarColours.h"
#include "shell/Toolbars/ImageButtons.h"

namespace orinthe {

namespace {

constexpr int kHandleWidth = 10;
constexpr int kHandleHeight = 24;
constexpr int kDotsHeight = 19;
constexpr int kHintPause = 100;

}  // namespace

QImage GrabHandleDots(const QColor& background, const QPalette& palette) {
    QImage image(kHandleWidth, kDotsHeight, QImage::Format_RGB32);
    image.fill(background);
    const QRgb light = palette.color(QPalette::Light).rgb();
    const QRgb shadow = palette.color(QPalette::Dark).rgb();
    const QRgb frame = palette.color(QPalette::Shadow).rgb();
    // Each dot is a 2 x 2 block, light at its top left and darkest at its bottom right. The last
    // one starts from x = 6, y = 15 and fills 7..8 by 16..17, inside the 10 x 19 image.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 6; ++r) {
            const int x = 3 * c, y = 3 * r;
            image.setPixel(x + 1, y + 1, light);
            image.setPixel(x + 2, y + 1, shadow);
            image.setPixel(x + 2, y + 2, frame);
            image.setPixel(x + 1, y + 2, shadow);
        }
    return image;
}

TGrabHandle::TGrabHandle(QWidget* parent) : QWidget(parent) {
    resize(kHandleWidth, kHandleHeight);
    FColor = palette().color(QPalette::Button);
    MakeDots();
    FHintTimer.setSingleShot(true);
    FHintTimer.setInterval(kHintPause);
    connect(&FHintTimer, &QTimer::timeout, this, [this] {
        if (FHover) ShowToolbarHint(this, QCursor::pos(), FHint);
    });
}

void TGrabHandle::SetColor(const QColor& colour) {
    FColor = colour;
    update();
}

void TGrabHandle::MakeDots() {
    const QColor button = palette().color(QPalette::Button);
    FDots = QPixmap::fromImage(GrabHandleDots(button, palette()));
    FHotDots = QPixmap::fromImage(GrabHandleDots(ToQColor(kSkyBlue), palette()));
}

void TGrabHandle::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), FColor);
    const QPixmap& dots = Dots(FHover);
    painter.drawPixmap((width() - dots.width()) / 2, (height() - dots.height()) / 2, dots);
}

void TGrabHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    FPressed = true;
    FPressAt = event->position().toPoint();
}

void TGrabHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!FPressed) return;
    // Below the drag distance the press stays armed, so a slightly shaky click still counts as a
    // click.
    if ((event->position().toPoint() - FPressAt).manhattanLength() <
        QApplication::startDragDistance())
        return;
    // Disarmed before the owner is asked, so later moves start no second drag and the release is
    // no click, even when the owner gives no data.
    FPressed = false;
    QMimeData* mime = OnStartDrag ? OnStartDrag(this) : nullptr;
    if (!mime) return;
    // exec runs its own event loop, in which the handle may be destroyed; the guarded pointer then
    // turns null and no member is touched afterwards.
    QPointer<TGrabHandle> self(this);
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data.
    drag->setMimeData(mime);
    drag->setPixmap(FHotDots);
    const Qt::DropAction action = drag->exec(Qt::MoveAction | Qt::CopyAction);
    if (self && OnEndDrag) OnEndDrag(this, action);
}

void TGrabHandle::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = FPressed && rect().contains(event->position().toPoint());
    FPressed = false;
    if (click && OnClick) OnClick(this);
}

void TGrabHandle::enterEvent(QEnterEvent* event) {
    FHover = true;
    FHintTimer.start();
    update();
    QWidget::enterEvent(event);
}

void TGrabHandle::leaveEvent(QEvent* event) {
    FHover = false;
    FHintTimer.stop();
    update();
    QWidget::leaveEvent(event);
}

bool TGrabHandle::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        ShowToolbarHint(this, static_cast<QHelpEvent*>(event)->globalPos(), FHint);
        return true;
    }
    return QWidget::event(event);
}

}  // namespace orinthe
