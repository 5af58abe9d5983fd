// The plain OK / Cancel row at the foot of a dialog, as a QDialogButtonBox: the two stand in the
// platform's order, OK is the default button, Cancel (like Escape) rejects the dialog. What OK
// does is the dialog's own: it answers the box's accepted signal. A row whose buttons keep an
// order of their own for the user is built by hand, since a box places buttons by role.
//
// Thread-safety: GUI thread only.
#pragma once

class QDialog;
class QDialogButtonBox;
class QPushButton;

namespace orinthe {

struct TOKCancelButtons {
    QDialogButtonBox* Box;
    QPushButton* OK;      // "OK", named "OKButton"
    QPushButton* Cancel;  // "Cancel", named "CancelButton"
};

// A box owned by the dialog, for the caller to place in its layout.
TOKCancelButtons MakeOKCancelButtons(QDialog& dialog);

}  // namespace orinthe
