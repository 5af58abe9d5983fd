/*
 * Wraps the picker frame in a bordered pop-up that takes a new size whenever the frame reports a
 * new layout.
 */
#include "shell/Controls/DrillDownDlgs.h"

#include <QPainter>

namespace orinthe {

TDrillDownWindow::TDrillDownWindow(QWidget* Edit)
    : TComboPopup(Edit), Frame_(new TDrillDownFrame(this)) {
    setWindowTitle(QStringLiteral("Select Scripture"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    Frame_->move(3, 3);
    connect(Frame_, &TDrillDownFrame::LayoutChanged, this, &TDrillDownWindow::FitFrame);
    FitFrame();
}

void TDrillDownWindow::FitFrame() {
    // The 6 extra pixels are a margin of 3 on each side, matching the frame's position at (3, 3)
    // and leaving room for the border.
    resize(Frame_->sizeHint() + QSize(6, 6));
}

void TDrillDownWindow::mousePressEvent(QMouseEvent* Event) {
    PressedOutside(Event);
}

void TDrillDownWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace orinthe
