/*
 * Slides a pop-up back inside the screen instead of flipping it above its anchor.
 */
#include "shell/Controls/Core/PopupPlacements.h"

#include <algorithm>

namespace orinthe {

TPopupPoint PlacePopupBelow(const TRect& Anchor, int32_t Width, int32_t Height,
                            const TRect& Available, int32_t DX, int32_t DY) {
    TPopupPoint p{Anchor.Left + DX, Anchor.Bottom + DY};
    if (p.X + Width > Available.Right) p.X = Available.Right - Width;
    if (p.Y + Height > Available.Bottom) p.Y = Available.Bottom - Height;
    // Left and top come last so that they win: 500 wide in 0 to 400 gives -100, then 0.
    p.X = std::max(p.X, Available.Left);
    p.Y = std::max(p.Y, Available.Top);
    return p;
}

}  // namespace orinthe
