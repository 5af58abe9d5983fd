// The "Book Installer" window: asks where the library disc is (a mounted volume, the first
// iso9660 or udf one chosen, or a typed folder), scans one disc at a time with the "Scanning for
// books..." window and stays for the next disc until every wanted book was found. When it closes
// after books were installed, the library is rescanned once.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>
#include <QPointer>

#include <cstdint>

#include "engine/Library/LibraryBooks.h"
#include "maintenance/Install/BookScanDlgs.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace orinthe {

class IInstallHost;

inline constexpr const char* kNoMissingBooksText =
    "There are no missing books which are available for installation at this time.";
inline constexpr const char* kInsertDiscText = "Please be sure there is a CD in the drive.";
inline constexpr const char* kStillMissingText =
    "Some missing books have still not been installed. If you have another library CD, insert it "
    "and press Begin Searching, or press the Close button if you have no more library CD's.";
inline constexpr const char* kNoBooksFromDiscText =
    "No books were installed from this disc - please insert another and press Begin Searching, "
    "or press the Close button.";

class TBookInstaller : public QDialog {
    Q_OBJECT
  public:
    TBookInstaller(const TLibraryBookList& books, IInstallHost& host, QWidget* parent = nullptr);

    QCheckBox* UpdateAll() const { return FUpdateAll; }
    QComboBox* PathCombo() const { return FPathCombo; }
    QPushButton* ScanButton() const { return FScanButton; }
    QPushButton* DoneButton() const { return FDoneButton; }
    const TLibraryBookList& Wanted() const { return FWanted; }
    int32_t Total() const { return FTotal; }
    // The scan window while one runs.
    TBookScanDlg* ScanDialog() const { return FScanDialog; }

  private:
    void BeginSearching();
    void ScanEnded(int32_t installed);

    IInstallHost& FHost;
    TLibraryBookList FWanted;
    int32_t FTotal = 0;
    QPointer<TBookScanDlg> FScanDialog;
    QCheckBox* FUpdateAll;
    QComboBox* FPathCombo;
    QPushButton* FScanButton;
    QPushButton* FDoneButton;
};

// Opens the installer over the books (the update option shown when asked); an empty list gives
// the message and no window. When it closed with books installed, the library is rescanned.
TBookInstaller* ShowBookInstaller(const TLibraryBookList& books, bool showUpdateAll,
                                  IInstallHost& host, QWidget* parent);

}  // namespace orinthe
