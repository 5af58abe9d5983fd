/*
 * Asks whether typed text may be discarded and turns the way the box closes into one bool.
 * DiscardMessageText opens the box and returns at once; the buttons lead to accept or reject, and
 * the finished signal carries that result to the callback.
 */
#include "community/Discussion/DiscardMsgDlgs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "shell/Dialogs/Core/HelpPages.h"
#include "shell/MainWindow/Core/CommandGuards.h"

namespace orinthe {

TDiscardMsgDlg::TDiscardMsgDlg(QWidget* parent)
    : QDialog(parent), FOK(new QPushButton("Discard Text", this)),
      FCancel(new QPushButton("Cancel", this)) {
    setProperty(kHelpContextProperty, kMessagesHelpContext);
    setObjectName("DiscardMsgDlg");
    setWindowTitle(DiscardMsgCaption);
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto* text = new QLabel(DiscardMsgText, this);
    text->setWordWrap(true);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FOK);
    buttons->addWidget(FCancel);
    layout->addLayout(buttons);
    FOK->setObjectName("OKButton");
    FCancel->setObjectName("CancelButton");
    // Enter picks the default button, so a hasty key press keeps the text.
    FCancel->setDefault(true);
    connect(FOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(300, 100);
}

TDiscardMsgDlg* DiscardMessageText(QWidget* parent, std::function<void(bool discard)> done) {
    auto* dialog = new TDiscardMsgDlg(parent);
    // The box deletes itself once closed, so the returned pointer must not be used after the
    // answer has come.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The callback is moved into the connection and lives as long as the dialog, so whatever it
    // captures must last until the box is closed.
    QObject::connect(dialog, &QDialog::finished, dialog, [done = std::move(done)](int result) {
        RunGuarded("DiscardMessageText", [&] {
            if (done) done(result == QDialog::Accepted);
        });
    });
    dialog->open();
    return dialog;
}

}  // namespace orinthe
