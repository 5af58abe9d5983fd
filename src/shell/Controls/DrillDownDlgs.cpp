#include "shell/Controls/DrillDownDlgs.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

namespace orinthe {

TDrillDownWindow::TDrillDownWindow(QWidget* Edit)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint),
      Frame_(new TDrillDownFrame(this)),
      Edit_(Edit) {
    setWindowTitle(QStringLiteral("Select Scripture"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    if (Edit) setFont(Edit->font());
    Frame_->move(3, 3);
    connect(Frame_, &TDrillDownFrame::LayoutChanged, this, &TDrillDownWindow::FitFrame);
    FitFrame();
}

void TDrillDownWindow::FitFrame() {
    resize(Frame_->sizeHint() + QSize(6, 6));
}

void TDrillDownWindow::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    if (Edit_) QCoreApplication::sendEvent(Edit_, Event);
}

void TDrillDownWindow::keyReleaseEvent(QKeyEvent* Event) {
    if (Edit_) QCoreApplication::sendEvent(Edit_, Event);
}

void TDrillDownWindow::inputMethodEvent(QInputMethodEvent* Event) {
    if (Edit_) QCoreApplication::sendEvent(Edit_, Event);
}

void TDrillDownWindow::mousePressEvent(QMouseEvent* Event) {
    const QPoint global = Event->globalPosition().toPoint();
    if (rect().contains(Event->position().toPoint())) return;
    if (Button_ && Button_->rect().contains(Button_->mapFromGlobal(global))) {
        setAttribute(Qt::WA_NoMouseReplay);
        hide();
        return;
    }
    if (Edit_ && Edit_->rect().contains(Edit_->mapFromGlobal(global))) return;
    hide();
}

void TDrillDownWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace orinthe
