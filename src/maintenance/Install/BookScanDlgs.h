// The "Scanning for books..." window: runs the scan of one library disc (LibraryDiscScans) once it
// is shown, through the install host's RunInBackground (on the Qt host a worker that the quit
// stops), with the folder being scanned in its status line and what it did in its activity log
// (its long lines wrapped).
// A book being copied shows the host's install box with its count. Cancel (the window's or the
// install box's) stops the copy at the next file and the scan; the window then waits for "OK".
// The window closes only through its button, and only once the scan ended.
//
// Thread-safety: GUI thread only; the worker reaches the window through queued calls.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "maintenance/Install/Core/LibraryDiscScans.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orinthe {

class TBookScanDlg : public QDialog {
    Q_OBJECT
  public:
    // Wanted must outlive the window; found books are taken out of it when the scan ends.
    TBookScanDlg(const std::string& root, TLibraryBookList& wanted, bool updateNewer,
                 IInstallHost& host, QWidget* parent = nullptr);
    ~TBookScanDlg() override;

    // The books installed (once the scan ended).
    int32_t InstalledCount() const { return FInstalled; }
    bool Running() const { return FStarted && !FEnded; }
    QLabel* StatusLabel() const { return FStatusLabel; }
    QPlainTextEdit* LogMemo() const { return FLogMemo; }
    QPushButton* CancelButton() const { return FCancelButton; }

  protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

  private:
    void Start();
    void Ended();
    void CancelClicked();

    class TView;
    // What the running scan uses: it outlives the window until the work ends.
    struct TWork;
    std::shared_ptr<TWork> FWork;
    IInstallHost& FHost;
    TLibraryBookList& FWanted;
    bool FStarted = false;
    bool FEnded = false;
    int32_t FInstalled = 0;
    QLabel* FStatusLabel;
    QPlainTextEdit* FLogMemo;
    QPushButton* FCancelButton;
};

// Opens the scan window over the disc; done gets the books installed when it closed with OK
// (0 otherwise).
TBookScanDlg* ScanLibraryDisc(const std::string& root, TLibraryBookList& wanted, bool updateNewer,
                              IInstallHost& host, QWidget* parent,
                              std::function<void(int32_t installed)> done);

}  // namespace orinthe
