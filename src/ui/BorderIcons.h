// A window "with no border icons": its title bar shows the caption and nothing else (no system
// menu, no minimise, maximise or close box), which a window manager only honours when the window
// says it customises its hints; on X the window also says it may only be moved, for window
// managers that read that and not the buttons (openbox still keeps its minimise and close
// boxes). Such a window closes by its own buttons or by Escape.
//
// Thread-safety: GUI thread only.
#pragma once

class QWidget;

namespace orinthe {

// Call before the window is first shown.
void SetNoBorderIcons(QWidget& window);

}  // namespace orinthe
