// The busy box: a borderless "One moment please..." box with a one-line message, shown around a
// long operation and hidden when it ends. At most one exists; a second ShowBusyDialog inside the
// bracket changes nothing. The box paints itself before ShowBusyDialog returns, so its text is
// on the screen before the caller's work starts (the caller does not go back to the event loop
// in between). Nothing here processes events.
//
// Thread-safety: GUI thread only.
#pragma once

#include <string>

class QWidget;

namespace orinthe {

inline constexpr const char* kBusyCaption = "One moment please...";

enum TBusyPosition : int {
    bpCentred = 0,      // centred on the main window
    bpBottomRight = 1,  // at the bottom right of the main window's screen's work area
};

// The window the box is placed by (the main window); without one, the primary screen.
void SetBusyDialogAnchor(QWidget* mainWindow);

// Shows the box unless one is shown. Other positions leave the box where it was designed to be.
// A failure while it is set up frees it again and passes on.
void ShowBusyDialog(const std::string& message, int position = bpCentred);
// Hides and frees the box when one is shown.
void HideBusyDialog();
// The box shown, or null.
QWidget* BusyDialog();

// Shows the box for its lifetime (also when the work raises).
class TBusyDialogScope {
  public:
    explicit TBusyDialogScope(const std::string& message, int position = bpCentred);
    ~TBusyDialogScope();
    TBusyDialogScope(const TBusyDialogScope&) = delete;
    TBusyDialogScope& operator=(const TBusyDialogScope&) = delete;

  private:
    bool FShown;
};

}  // namespace orinthe
