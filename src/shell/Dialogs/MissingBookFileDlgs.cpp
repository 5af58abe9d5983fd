#include "shell/Dialogs/MissingBookFileDlgs.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "engine/Library/LibraryBooks.h"

namespace orinthe {

TMissingBookFileDlg::TMissingBookFileDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("MissingBookFileDlg");
    setWindowTitle(QString::fromUtf8(kMissingBookFileCaption));
    setFixedSize(297, 216);
    auto* image = new QLabel(this);
    image->setObjectName("Image");
    image->setGeometry(8, 14, 32, 32);
    image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto* label1 = new QLabel("There was a problem opening the book entitled", this);
    label1->setGeometry(48, 8, 241, 16);
    FBookTitle = new QLabel("Unknown", this);
    FBookTitle->setObjectName("BookTitle");
    QFont bold = FBookTitle->font();
    bold.setBold(true);
    FBookTitle->setFont(bold);
    FBookTitle->setGeometry(48, 24, 241, 16);
    auto* label3 = new QLabel("The error message was:", this);
    label3->setGeometry(8, 56, 273, 16);
    auto* bevel = new QFrame(this);
    bevel->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    bevel->setGeometry(13, 72, 5, 49);
    FErrorLabel = new QLabel(QString::fromUtf8(kNoErrorMessage), this);
    FErrorLabel->setObjectName("ErrorLabel");
    FErrorLabel->setWordWrap(true);
    FErrorLabel->setTextFormat(Qt::PlainText);
    FErrorLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FErrorLabel->setGeometry(24, 72, 257, 41);
    auto* label2 = new QLabel(
        "Some errors can be corrected by refreshing the library. If you'd like to refresh the "
        "library, click the Refresh button below.",
        this);
    label2->setWordWrap(true);
    label2->setGeometry(8, 128, 273, 41);
    FRefresh = new QPushButton("Refresh", this);
    FRefresh->setObjectName("OKButton");
    FRefresh->setGeometry(63, 184, 75, 25);
    FRefresh->setDefault(true);
    FClose = new QPushButton("Close", this);
    FClose->setObjectName("CancelButton");
    FClose->setGeometry(159, 184, 75, 25);
    connect(FRefresh, &QPushButton::clicked, this, &QDialog::accept);
    connect(FClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TMissingBookFileDlg::SetBook(const TLibraryBook& book, const std::string& message) {
    FBookTitle->setTextFormat(Qt::PlainText);
    FBookTitle->setText(QString::fromStdString(book.GetShortName()));
    if (!message.empty()) FErrorLabel->setText(QString::fromStdString(message));
}

bool ShowMissingBookFileDlg(QWidget* parent, const TLibraryBook& book, const std::string& message) {
    TMissingBookFileDlg dialog(parent);
    dialog.SetBook(book, message);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace orinthe
