// The focus frame of controls that paint themselves (image buttons, the window bar's buttons):
// one that shows on any face, which the style's own (a faint line under Fusion) does not.
//
// Thread-safety: GUI thread only.
#pragma once

class QPainter;
class QPalette;
class QRect;

namespace orinthe {

// A dotted frame in the text colour around a solid one in the highlight colour, inside Rect.
void DrawFocusFrame(QPainter& painter, const QRect& rect, const QPalette& palette);

}  // namespace orinthe
