// A window "with no border icons": its title bar shows the caption and nothing else (no system
// menu, no minimise, maximise or close box). Qt's flags say so, which a window manager that
// reads the buttons honours. On X not every manager does (openbox draws its minimise, maximise
// and close boxes whatever the Motif hints' functions leave out, and removes them only with the
// whole title bar), so there the window asks for a border without a title bar and shows its
// caption in a title strip of its own, which moves the window when dragged. Such a window closes
// by its own buttons or by Escape.
//
// Thread-safety: GUI thread only.
#pragma once

class QWidget;

namespace orinthe {

// Call before the window is first shown.
void SetNoBorderIcons(QWidget& window);

// The object name of the title strip a window without border icons shows on X.
inline constexpr const char* kOwnCaptionName = "OwnCaption";

}  // namespace orinthe
