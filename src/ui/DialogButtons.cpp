/*
 * Builds the button row as children of the dialog, so the returned pointers need no delete and
 * dangle once the dialog is destroyed.
 */
#include "ui/DialogButtons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace orinthe {

TOKCancelButtons MakeOKCancelButtons(QDialog& dialog) {
    auto* box = new QDialogButtonBox(&dialog);
    QPushButton* ok = box->addButton("OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("OKButton");
    ok->setDefault(true);
    QPushButton* cancel = box->addButton("Cancel", QDialogButtonBox::RejectRole);
    cancel->setObjectName("CancelButton");
    // Accepted stays unconnected here: until the caller connects it, pressing OK leaves the dialog
    // open.
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return {box, ok, cancel};
}

}  // namespace orinthe
