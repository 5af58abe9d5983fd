// "Downloading Document": the transfer of a community library document, run on the window's
// task runner while the dialog shows its progress. Cancel (also Escape and the close box) asks
// the transfer to stop and closes the dialog at once; Done gets the transfer's result once the
// transfer has ended (a cancelled one files nothing). The dialog never waits for the worker and the worker never for the dialog.
//
// Thread-safety: GUI thread only; the transfer's progress reaches it posted.
#pragma once

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>

#include "community/Library/Core/DocDownloaders.h"

class QProgressBar;
class QPushButton;

namespace orinthe {

class TCommunityTaskRunner;

inline constexpr const char* DocDownloaderCaption = "Downloading Document";

class TDocDownloader : public QDialog {
    Q_OBJECT
  public:
    using TDone = std::function<void(const TDocTransfer& transfer)>;

    explicit TDocDownloader(QWidget* parent = nullptr);
    ~TDocDownloader() override;

    // Opens the dialog and starts the transfer on the runner; false when the runner is busy.
    // Done runs once the dialog has closed.
    bool Execute(TCommunityTaskRunner& runner, const TDocDownloadPlan& plan, TDone done);

    QProgressBar* ProgressBar() const { return FProgress; }
    QPushButton* CancelButton() const { return FCancelButton; }

    void reject() override;

  private:
    void Progress(int64_t total, int64_t current);

    QProgressBar* FProgress = nullptr;
    QPushButton* FCancelButton = nullptr;
    std::shared_ptr<std::atomic<bool>> FCancel;
    bool FRunning = false;
};

}  // namespace orinthe
