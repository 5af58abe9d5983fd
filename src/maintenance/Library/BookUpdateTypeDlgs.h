// The "Select Update Method" dialog of "Update book ...": from a CD, from the Internet, or not
// at all (Cancel, Esc or the close box).
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include "maintenance/Library/Core/BookUpdates.h"

class QPushButton;

namespace orinthe {

inline constexpr const char* kBookUpdateTypeCaption = "Select Update Method";
inline constexpr const char* kBookUpdateTypeText =
    "Which method would you like to use to update the selected book?";

class TBookUpdateTypeDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TBookUpdateTypeDlg(QWidget* parent = nullptr);

    // The method of the button that closed the dialog; umCancel until one did.
    TBookUpdateMethod Method() const { return FMethod; }
    QPushButton* FromCDButton() const { return FFromCD; }
    QPushButton* FromInternetButton() const { return FFromInternet; }
    QPushButton* CancelButton() const { return FCancel; }

  private:
    TBookUpdateMethod FMethod = TBookUpdateMethod::umCancel;
    QPushButton* FFromCD = nullptr;
    QPushButton* FFromInternet = nullptr;
    QPushButton* FCancel = nullptr;
};

// Runs the dialog modally, centred on the parent.
TBookUpdateMethod ShowBookUpdateTypeDialog(QWidget* parent = nullptr);

}  // namespace orinthe
