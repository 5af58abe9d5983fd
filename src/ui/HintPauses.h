// The application's hint pause: how long the mouse rests on a control before its tooltip shows.
// Qt keeps it in the style, so the pause is a proxy over the application's own style.
//
// Thread-safety: GUI thread, after the application object exists.
#pragma once

#include <cstdint>

namespace orinthe {

void SetHintPause(int32_t milliseconds);

}  // namespace orinthe
