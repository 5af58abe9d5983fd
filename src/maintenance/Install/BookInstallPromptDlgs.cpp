/*
 * Asks how missing books are to be installed and hands the chosen ones to the disc installer or
 * the download queue. The dialog only collects the answer: its buttons end it with a TAnswer code
 * and ChosenBooks turns the radio buttons into a list. PromptInstallMissingBooks opens it without
 * waiting and acts in the handler of its finished signal.
 */
#include "maintenance/Install/BookInstallPromptDlgs.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "engine/UserPrompts.h"
#include "maintenance/Downloads/Core/DownloadManagers.h"
#include "maintenance/Library/Core/BookUpdates.h"
#include "maintenance/Install/BookInstallers.h"
#include "shell/Dialogs/Core/HelpPages.h"

namespace orinthe {

TBookInstallPromptDlg::TBookInstallPromptDlg(const TLibraryBookPtr& clicked,
                                             const TLibraryBookList& missing, QWidget* parent)
    : QDialog(parent), FClicked(clicked), FMissing(missing) {
    setProperty(kHelpContextProperty, kInstallHelpContext);
    setWindowTitle("Install Missing Books");
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* frameLayout = new QHBoxLayout(frame);
    auto* icon = new QLabel(frame);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    frameLayout->addWidget(icon, 0, Qt::AlignTop);
    // The message breaks its lines with carriage returns, which a label does not.
    FMsgLabel =
        new QLabel(QString::fromStdString(MissingBooksMessage(clicked.get(), missing.Count()))
                       .replace('\r', '\n'),
                   frame);
    FMsgLabel->setWordWrap(true);
    frameLayout->addWidget(FMsgLabel, 1);
    layout->addWidget(frame);
    layout->addWidget(new QLabel("What would you like to do?", this));
    FOnlyPrimary = new QRadioButton("Install only the book I clicked", this);
    FAllMissing = new QRadioButton("Install all missing books", this);
    FAllMissing->setChecked(true);
    // Without a clicked book there is nothing to choose between, so both radio buttons are hidden.
    // FAllMissing stays checked, and the answer covers the whole list.
    FOnlyPrimary->setVisible(clicked != nullptr);
    FAllMissing->setVisible(clicked != nullptr);
    layout->addWidget(FOnlyPrimary);
    layout->addWidget(FAllMissing);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    FCDButton = new QPushButton("Install From CD", this);
    FDownloadButton = new QPushButton("Install from Internet", this);
    auto* cancel = new QPushButton("Cancel", this);
    buttons->addWidget(FCDButton);
    buttons->addWidget(FDownloadButton);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The code given to done arrives as the argument of finished. Cancel goes through reject,
    // whose result 0 equals aCancel.
    connect(FCDButton, &QPushButton::clicked, this, [this] { done(aFromDisc); });
    connect(FDownloadButton, &QPushButton::clicked, this, [this] { done(aFromInternet); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TLibraryBookList TBookInstallPromptDlg::ChosenBooks() const {
    // With three missing books, one of them clicked, this gives all three unless FOnlyPrimary is
    // checked, and then the clicked one alone.
    if (!FClicked || !FOnlyPrimary->isChecked()) return FMissing;
    TLibraryBookList only;
    only.Add(FClicked);
    return only;
}

void PromptInstallMissingBooks(const TLibraryBookPtr& clicked, const TLibraryBookList& missing,
                               IInstallHost& host, QWidget* parent, TDownloadManager* downloads) {
    auto* prompt = new TBookInstallPromptDlg(clicked, missing, parent);
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    // Runs after this function has returned. The pointers are copied, but host is held by
    // reference, so the host, and the queue if there is one, must live longer than the prompt. An
    // answer of aCancel matches neither branch and does nothing.
    QObject::connect(prompt, &QDialog::finished, prompt, [=, &host](int answer) {
        const TLibraryBookList books = prompt->ChosenBooks();
        if (answer == TBookInstallPromptDlg::aFromDisc) {
            ShowBookInstaller(books, false, host, parent);
        } else if (answer == TBookInstallPromptDlg::aFromInternet) {
            // The Internet button is offered even without a queue; the user is then told so, and
            // nothing is installed.
            if (!downloads) {
                UserPrompter().ShowMessage(TPromptKind::pkInformation, kNoDownloadsText);
                return;
            }
            QueueBookDownloads(books.Items(), *downloads, host);
        }
    });
    prompt->open();
}


}  // namespace orinthe
