/*
 * Turns a window bar click into the state to request for that window.
 */
#include "shell/Windowing/Core/WindowLists.h"

namespace orinthe {

TWindowState BarClickState(TWindowState own, bool maximisedMode) {
    if (own != TWindowState::wsMinimised) return own;
    return maximisedMode ? TWindowState::wsMaximised : TWindowState::wsNormal;
}

}  // namespace orinthe
