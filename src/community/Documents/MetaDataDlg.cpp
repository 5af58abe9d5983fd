/*
 * Builds a small modal-style form with two labelled line edits and OK and Cancel buttons. Text
 * goes in through SetTexts and comes back through the getters, which read the edits directly, so
 * edits remain readable after a cancel and the caller must check the dialog's result. Each showing
 * recentres the form over its owner.
 */
#include "community/Documents/MetaDataDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "shell/Dialogs/Core/HelpPages.h"
#include "ui/DialogButtons.h"

namespace orinthe {

namespace {

QLineEdit* LabelledEdit(QVBoxLayout* layout, const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    auto* edit = new QLineEdit(parent);
    label->setBuddy(edit);
    layout->addWidget(label);
    // The layout adds its own spacing between label and edit, so this corrects it to 3: with the
    // spacing of 4 set by the constructor, 3 - 4 = -1. The spacing must therefore be set before
    // this call.
    layout->addSpacing(3 - layout->spacing());
    layout->addWidget(edit);
    return edit;
}

}  // namespace

TfrmMetaDlg::TfrmMetaDlg(QWidget* parent) : QDialog(parent) {
    setProperty(kHelpContextProperty, kPublishingHelpContext);
    setObjectName("frmMetaDlg");
    setWindowTitle("Document Properties");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(4);
    FAuthor = LabelledEdit(layout, "Author name", this);
    FAuthor->setObjectName("leAuthor");
    layout->addSpacing(6);
    FTitle = LabelledEdit(layout, "Document title", this);
    FTitle->setObjectName("leTitle");
    layout->addStretch();
    const TOKCancelButtons buttons = MakeOKCancelButtons(*this);
    FOK = buttons.OK;
    FCancel = buttons.Cancel;
    layout->addWidget(buttons.Box);
    connect(buttons.Box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // A dialog border: the size stays.
    setFixedSize(290, 143);
}

void TfrmMetaDlg::SetTexts(const std::string& author, const std::string& title) {
    FAuthor->setText(QString::fromStdString(author));
    FTitle->setText(QString::fromStdString(title));
}

std::string TfrmMetaDlg::Author() const {
    return FAuthor->text().toStdString();
}
std::string TfrmMetaDlg::Title() const {
    return FTitle->text().toStdString();
}

void TfrmMetaDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget()) {
        const QWidget* top = parentWidget()->window();
        // A top-level window's geometry is in screen coordinates, as move() needs here. An owner
        // centred at (800, 500) puts this 290 by 143 dialog at (656, 429).
        move(top->geometry().center() - rect().center());
    }
    FAuthor->setFocus();
}

}  // namespace orinthe
