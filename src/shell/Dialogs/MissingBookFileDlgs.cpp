/*
 * Builds a fixed-width message box that tells which book failed to open and why, and turns the
 * user's choice into a bool. The constructor fills in placeholder texts, SetBook replaces them,
 * and both end in FitHeight, because the box cannot be resized by hand and must fit its wrapped
 * texts exactly. ShowMissingBookFileDlg runs the whole sequence on a local dialog.
 */
#include "shell/Dialogs/MissingBookFileDlgs.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "engine/Library/LibraryBooks.h"
#include "shell/Dialogs/Core/HelpPages.h"

namespace orinthe {

TMissingBookFileDlg::TMissingBookFileDlg(QWidget* parent) : QDialog(parent) {
    setProperty(kHelpContextProperty, kInstallHelpContext);
    setObjectName("MissingBookFileDlg");
    setWindowTitle(QString::fromUtf8(kMissingBookFileCaption));
    // Wrapped labels in layouts: a long title or message makes the box taller, never cut.
    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* image = new QLabel(this);
    image->setObjectName("Image");
    image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    head->addWidget(image, 0, Qt::AlignTop);
    auto* title = new QVBoxLayout;
    auto* label1 = new QLabel("There was a problem opening the book entitled", this);
    label1->setWordWrap(true);
    title->addWidget(label1);
    FBookTitle = new QLabel("Unknown", this);
    FBookTitle->setObjectName("BookTitle");
    QFont bold = FBookTitle->font();
    bold.setBold(true);
    FBookTitle->setFont(bold);
    FBookTitle->setWordWrap(true);
    title->addWidget(FBookTitle);
    head->addLayout(title, 1);
    layout->addLayout(head);
    auto* label3 = new QLabel("The error message was:", this);
    label3->setWordWrap(true);
    layout->addWidget(label3);
    auto* message = new QHBoxLayout;
    message->setContentsMargins(5, 0, 0, 0);
    auto* bevel = new QFrame(this);
    bevel->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    message->addWidget(bevel);
    // Stands until SetBook brings a message that is not empty.
    FErrorLabel = new QLabel(QString::fromUtf8(kNoErrorMessage), this);
    FErrorLabel->setObjectName("ErrorLabel");
    FErrorLabel->setWordWrap(true);
    // Error texts may hold characters such as "<"; as plain text they are shown literally and not
    // read as markup.
    FErrorLabel->setTextFormat(Qt::PlainText);
    FErrorLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FErrorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message->addWidget(FErrorLabel, 1);
    layout->addLayout(message);
    auto* label2 = new QLabel(
        "Some errors can be corrected by refreshing the library. If you'd like to refresh the "
        "library, click the Refresh button below.",
        this);
    label2->setWordWrap(true);
    layout->addWidget(label2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    FRefresh = new QPushButton("Refresh", this);
    FRefresh->setObjectName("OKButton");
    // Makes Enter choose Refresh wherever the focus is not on another button that takes Enter
    // itself.
    FRefresh->setDefault(true);
    buttons->addWidget(FRefresh);
    FClose = new QPushButton("Close", this);
    FClose->setObjectName("CancelButton");
    buttons->addWidget(FClose);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(FRefresh, &QPushButton::clicked, this, &QDialog::accept);
    // Escape and the title bar's close button end in reject as well, so each way out but Refresh
    // counts as Close.
    connect(FClose, &QPushButton::clicked, this, &QDialog::reject);
    FitHeight();
}

// Must run after each change of a label's text: the size is fixed, so a longer text would
// otherwise be cut.
void TMissingBookFileDlg::FitHeight() {
    // The nested layouts keep the heights of the texts before: they are asked anew.
    for (QLayout* nested : layout()->findChildren<QLayout*>()) nested->invalidate();
    layout()->invalidate();
    // Wrapped labels trade width for height, so the height is asked for at exactly kWidth; the
    // plain size hint would assume some other width.
    setFixedSize(kWidth, layout()->totalHeightForWidth(kWidth));
}

void TMissingBookFileDlg::SetBook(const TLibraryBook& book, const std::string& message) {
    // Set before the text, so that a title with "<" or "&" in it is never taken for rich text.
    FBookTitle->setTextFormat(Qt::PlainText);
    FBookTitle->setText(QString::fromStdString(book.GetShortName()));
    // Skipping an empty message leaves whatever the label shows, which in a new dialog is the
    // placeholder.
    if (!message.empty()) FErrorLabel->setText(QString::fromStdString(message));
    FitHeight();
}

bool ShowMissingBookFileDlg(QWidget* parent, const TLibraryBook& book, const std::string& message) {
    TMissingBookFileDlg dialog(parent);
    dialog.SetBook(book, message);
    // exec blocks until the user answers, so the book and the message need to live only for this
    // call.
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace orinthe
