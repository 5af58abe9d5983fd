// Every window of the program belongs to the main window, as on a desktop users know: a dialog or
// window shown without an owner, or whose owner is not on the screen (a frame not yet placed in
// a window, a window already closed), is given the main window as its owner (the window
// manager's transient-for: it stays above the main window and goes with it) and, when it is a
// dialog, is centred over it. Before the main window shows, a dialog of a hidden window opens in
// the middle of the screen. Installed once, when the main window exists.
//
// Thread-safety: GUI thread only.
#pragma once

class QScreen;
class QWidget;

namespace orinthe {

// From now on every top-level window shown belongs to mainWindow; null uninstalls.
void InstallWindowOwners(QWidget* mainWindow);

// The window that owns the windows shown from `near` (its top-level window when that is on the
// screen, else the main window of InstallWindowOwners); null when neither is shown.
QWidget* OwnerWindow(QWidget* near);

// Centres a top-level window over its owner's frame, kept on the owner's screen.
void CentreOverOwner(QWidget& window, const QWidget& owner);
// Centres a top-level window on the free area of a screen (null: the primary one).
void CentreOnScreen(QWidget& window, const QScreen* screen);

}  // namespace orinthe
