/*
 * Paints two nested one-pixel rectangles with the caller's painter, whose pen and brush are put
 * back afterwards.
 */
#include "ui/FocusFrames.h"

#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QRect>

namespace orinthe {

void DrawFocusFrame(QPainter& painter, const QRect& rect, const QPalette& palette) {
    if (rect.width() < 4 || rect.height() < 4) return;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    QPen dotted(palette.color(QPalette::WindowText), 1, Qt::DotLine);
    painter.setPen(dotted);
    // A one-pixel pen covers one pixel more than the size given: a 20 wide rect goes in as 19.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(palette.color(QPalette::Highlight), 1));
    painter.drawRect(rect.adjusted(1, 1, -2, -2));
    painter.restore();
}

}  // namespace orinthe
