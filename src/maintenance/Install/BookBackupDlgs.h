// The "Book Backup" window: the progress of the backup an installation makes of a book it is
// about to replace (Install/BookBackups), and its Cancel button. It is the install host's
// IBackupProgress: the installation's worker opens it at Begin, moves its bar and closes it at
// End; the window itself never runs the work.
//
// Thread-safety: made on the GUI thread; its IBackupProgress calls come from any thread and reach
// the window through queued calls.
#pragma once

#include <QDialog>

#include <atomic>
#include <functional>

#include "maintenance/Install/Core/BookBackups.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace orinthe {

inline constexpr const char* kBookBackupCaption = "Book Backup";
inline constexpr const char* kBookBackupWaitText =
    "Please wait while your existing book is backed up.";

class TBookBackupDlg : public QDialog, public IBackupProgress {
    Q_OBJECT
  public:
    explicit TBookBackupDlg(QWidget* parent = nullptr);

    void Begin() override;
    void End() override;
    void SetRange(int32_t maximum) override;
    void SetPosition(int32_t position) override;
    bool CancelRequested() override { return FCancelled.load(); }
    void ClearCancel() override { FCancelled.store(false); }

    QProgressBar* ProgressBar() const { return FProgressBar; }
    QPushButton* CancelButton() const { return FCancelButton; }

  protected:
    // Escape and the close box are Cancel: the work asks and closes the window.
    void reject() override;

  private:
    void OnGui(std::function<void()> call);

    std::atomic<bool> FCancelled{false};
    QProgressBar* FProgressBar;
    QPushButton* FCancelButton;
};

}  // namespace orinthe
