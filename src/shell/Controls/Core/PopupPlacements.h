// Where a pop-up opens below the control that drops it: at the anchor's bottom-left, moved left
// or up to stay inside the available rectangle of the anchor's screen. Rectangles have
// exclusive right and bottom edges; the screen may lie anywhere on the virtual desktop.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>

#include "foundation/Settings/PropertyStreamIntf.h"

namespace orinthe {

struct TPopupPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TPopupPoint&) const = default;
};

// The top-left corner of a pop-up of Width x Height opened at (Anchor.Left + DX,
// Anchor.Bottom + DY), kept inside Available by its edges; a pop-up larger than Available
// keeps its left or top edge there.
TPopupPoint PlacePopupBelow(const TRect& Anchor, int32_t Width, int32_t Height,
                            const TRect& Available, int32_t DX = 0, int32_t DY = 0);

}  // namespace orinthe
