/*
 * Lets the user pick a disc and scans it for wanted books, one disc after another. BeginSearching
 * checks the path and starts ScanLibraryDisc, which reports through ScanEnded; that adds up the
 * installed books and either closes the window or leaves it open for the next disc. The total is
 * used once, when the window finishes, to announce the changed library.
 */
#include "maintenance/Install/BookInstallers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStorageInfo>
#include <QVBoxLayout>

#include "engine/Library/LibraryManagers.h"
#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "maintenance/Install/Core/LibraryDiscScans.h"
#include "maintenance/Install/BookScanDlgs.h"
#include "platform/Files.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "study/Library/LibraryFrames.h"

namespace orinthe {
namespace {

void Tell(const char* text) {
    UserPrompter().ShowMessage(TPromptKind::pkInformation, text);
}

// The cheap test for an empty path comes first, and a folder that exists but cannot be read does
// not count as ready.
bool DiscReady(const std::string& path) {
    return !path.empty() && platform::FolderExists(path) && IsDriveReady(path) &&
           QDir(QString::fromStdString(path)).isReadable();
}

}  // namespace

TBookInstaller::TBookInstaller(const TLibraryBookList& books, IInstallHost& host, QWidget* parent)
    : QDialog(parent), FHost(host), FWanted(books) {
    setProperty(kHelpContextProperty, kInstallHelpContext);
    setWindowTitle("Book Installer");
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        "The Book Installer will help you install books from library "
        "CD-ROM's, one CD at a time.",
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    FUpdateAll = new QCheckBox("Update all books with newer versions on the CD", this);
    // Hidden until ShowBookInstaller shows it on request. While hidden it stays unchecked, so the
    // scan is not asked to update other books.
    FUpdateAll->setVisible(false);
    layout->addWidget(FUpdateAll);
    auto* select =
        new QLabel("Select (or type in) where your CD is, then press Begin Searching.", this);
    select->setWordWrap(true);
    layout->addWidget(select);
    FPathCombo = new QComboBox(this);
    FPathCombo->setEditable(true);
    std::vector<TDiscVolume> volumes;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid()) continue;
        // Each volume is added to the list and to the combo box together, so the index chosen from
        // the list also fits the box.
        volumes.push_back({volume.rootPath().toStdString(), volume.fileSystemType().toStdString()});
        FPathCombo->addItem(volume.rootPath());
    }
    FPathCombo->setCurrentIndex(ChooseDiscVolume(volumes));
    // With no volume chosen the box has no current item, and its text is cleared for the user to
    // type a path.
    if (FPathCombo->currentIndex() < 0) FPathCombo->setEditText("");
    layout->addWidget(FPathCombo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    FScanButton = new QPushButton("Begin Searching", this);
    FScanButton->setDefault(true);
    FDoneButton = new QPushButton("Close", this);
    buttons->addWidget(FScanButton);
    buttons->addWidget(FDoneButton);
    layout->addLayout(buttons);
    connect(FScanButton, &QPushButton::clicked, this, [this] { BeginSearching(); });
    connect(FDoneButton, &QPushButton::clicked, this, &QDialog::accept);
    resize(460, 200);
}

void TBookInstaller::BeginSearching() {
    // A scan is still running; ScanEnded clears the pointer and so allows the next one.
    if (FScanDialog) return;
    std::string path = FPathCombo->currentText().trimmed().toStdString();
    while (!DiscReady(path)) {
        if (UserPrompter().Ask(TPromptKind::pkInformation, kInsertDiscText,
                               TPromptButtons::pbOKCancel,
                               TPromptAnswer::paOK) != TPromptAnswer::paOK)
            return;
        // Read again on each round, so a changed path counts as well as a disc put in meanwhile.
        // Any answer but OK ends the search and leaves the installer open.
        path = FPathCombo->currentText().trimmed().toStdString();
    }
    FScanDialog = ScanLibraryDisc(path, FWanted, FUpdateAll->isChecked(), FHost, this,
                                  [this](int32_t installed) { ScanEnded(installed); });
}

void TBookInstaller::ScanEnded(int32_t installed) {
    FScanDialog = nullptr;
    // Two books installed with others still wanted gives the still-missing text; none installed
    // with some wanted gives the no-books text. If nothing is wanted any more, no message appears.
    if (installed > 0 || FWanted.IsEmpty()) {
        FTotal += installed;
        if (!FWanted.IsEmpty()) Tell(kStillMissingText);
    } else {
        Tell(kNoBooksFromDiscText);
    }
    // With the update box checked the window stays open even when no book is wanted, as further
    // discs may hold newer versions.
    if (FWanted.IsEmpty() && !FUpdateAll->isChecked()) accept();
}

// Returns null if there is nothing to install. Otherwise the window deletes itself on closing, so
// the caller must neither delete the result nor keep it beyond that.
TBookInstaller* ShowBookInstaller(const TLibraryBookList& books, bool showUpdateAll,
                                  IInstallHost& host, QWidget* parent) {
    if (books.IsEmpty()) {
        Tell(kNoMissingBooksText);
        return nullptr;
    }
    auto* installer = new TBookInstaller(books, host, parent);
    installer->setAttribute(Qt::WA_DeleteOnClose);
    installer->UpdateAll()->setVisible(showUpdateAll);
    // finished comes however the window is closed, so books installed before a cancel are
    // announced too, once for all discs.
    QObject::connect(installer, &QDialog::finished, installer, [installer] {
        if (installer->Total() > 0) NotifyLibraryChanged(LibraryManager());
    });
    installer->open();
    return installer;
}

}  // namespace orinthe
