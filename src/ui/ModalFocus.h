// The keys stay with a modal dialog: when the window manager activates a window that the dialog
// blocks (a window manager that focuses the window clicked, as openbox does, gives the keys to
// the main window when the click that opened the dialog was the first of a double click), the
// activation is handed on to the dialog, as the desktop does for a dialog's owner on Windows.
// One application-wide filter; every modal dialog opened from a click gets it.
//
// Thread-safety: GUI thread only.
#pragma once

namespace orinthe {

// From now on (on: true) or no longer (false) a window blocked by a modal dialog hands its
// activation on to the dialog.
void InstallModalFocus(bool on);

}  // namespace orinthe
