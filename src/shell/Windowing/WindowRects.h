// Conversions between the Qt-free rectangles of shell/Windowing/Core (half-open edges) and QRect.
//
// Thread-safety: pure functions; any thread.
#pragma once

#include <QRect>

#include "foundation/Settings/PropertyStreamIntf.h"

namespace orinthe {

inline QRect ToQRect(const TRect& r) {
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}
inline TRect ToTRect(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace orinthe
