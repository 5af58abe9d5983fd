// "Discard Message Text": asked when a message editor with unsent changes closes. The box opens
// without a loop of its own; the answer comes to Done (true for "Discard Text").
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include <functional>

class QPushButton;

namespace orinthe {

inline constexpr const char* DiscardMsgCaption = "Discard Message Text";
inline constexpr const char* DiscardMsgText =
    "Closing this window will discard the message text you've written.";

class TDiscardMsgDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TDiscardMsgDlg(QWidget* parent);
    QPushButton* OKButton() const { return FOK; }
    QPushButton* CancelButton() const { return FCancel; }

  private:
    QPushButton* FOK;
    QPushButton* FCancel;
};

// Opens the box over the parent; Done runs once with the answer (Cancel also when it is closed).
TDiscardMsgDlg* DiscardMessageText(QWidget* parent, std::function<void(bool discard)> done);

}  // namespace orinthe
