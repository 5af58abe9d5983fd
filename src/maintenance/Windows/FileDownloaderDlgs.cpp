/*
 * Runs a download job on a worker thread behind a small progress dialog. Showing the dialog starts
 * the worker once; its progress object queues label and bar changes to the GUI thread and keeps
 * the error text. When the work returns, a queued call to Ended joins the thread, settles the
 * error and closes the dialog as accepted or rejected. RunFileDownloader wraps this, reporting the
 * error to the user before calling Done.
 */
#include "maintenance/Windows/FileDownloaderDlgs.h"

#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "engine/UserPrompts.h"

namespace orinthe {

// Hands what the worker's downloads show to the dialog, queued; the error is kept for the end.
class TFileDownloaderDlg::TProgress : public IFileDownloadProgress {
  public:
    explicit TProgress(TFileDownloaderDlg* dialog) : FDialog(dialog) {}
    void SetWaitText(const std::string& text) override {
        Queue(
            [text](TFileDownloaderDlg& d) { d.FWaitLabel->setText(QString::fromStdString(text)); });
    }
    void SetCountText(const std::string& text) override {
        Queue([text](TFileDownloaderDlg& d) {
            d.FCountLabel->setText(QString::fromStdString(text));
        });
    }
    void SetProgress(int64_t position, int64_t maximum) override {
        // The bar counts in ints; large files are shown in kilobytes.
        const int64_t scale = maximum > std::numeric_limits<int>::max() ? 1024 : 1;
        Queue([position, maximum, scale](TFileDownloaderDlg& d) {
            // A negative or zero size becomes the range 0 to 0, the bar's busy indicator.
            d.FProgressBar->setRange(0, static_cast<int>(std::max<int64_t>(maximum / scale, 0)));
            d.FProgressBar->setValue(static_cast<int>(std::max<int64_t>(position / scale, 0)));
        });
    }
    void ShowError(const std::string& message) override { Error = message; }
    bool CancelRequested() override { return Cancelled.load(); }

    // Written on the worker without a lock; Ended reads it only after joining the thread.
    std::string Error;
    std::atomic<bool> Cancelled{false};

  private:
    void Queue(std::function<void(TFileDownloaderDlg&)> call) {
        QPointer<TFileDownloaderDlg> dialog = FDialog;
        QMetaObject::invokeMethod(
            FDialog,
            [dialog, call = std::move(call)] {
                if (dialog) call(*dialog);
            },
            Qt::QueuedConnection);
    }
    TFileDownloaderDlg* FDialog;
};

// The work is kept by reference and used again in the destructor, so it has to outlive the dialog.
TFileDownloaderDlg::TFileDownloaderDlg(TFileDownloadWork& work, QWidget* parent)
    : QDialog(parent), FWork(work), FProgress(std::make_unique<TProgress>(this)) {
    setWindowTitle("Downloading");
    auto* layout = new QVBoxLayout(this);
    FWaitLabel = new QLabel("One moment please...", this);
    FCountLabel = new QLabel("File 1 of 1", this);
    FProgressBar = new QProgressBar(this);
    FProgressBar->setMinimumWidth(320);
    FCancelButton = new QPushButton("Cancel", this);
    layout->addWidget(FWaitLabel);
    layout->addWidget(FCountLabel);
    layout->addWidget(FProgressBar);
    layout->addWidget(FCancelButton, 0, Qt::AlignHCenter);
    connect(FCancelButton, &QPushButton::clicked, this, [this] {
        // Two signals: the flag answers CancelRequested when the downloads ask, and FWork.Cancel
        // tells the work itself.
        FProgress->Cancelled = true;
        FWork.Cancel();
    });
}

TFileDownloaderDlg::~TFileDownloaderDlg() {
    // The worker uses this dialog, the work and the progress object directly, so it must have
    // ended before any member goes. Cancelling first keeps the join from waiting for the whole
    // download.
    FWork.Cancel();
    if (FWorker.joinable()) FWorker.join();
}

void TFileDownloaderDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can be shown more than once, but the worker may start only once.
    if (FStarted) return;
    FStarted = true;
    // The zero timer lets the show event finish and the event loop take over before work begins.
    QTimer::singleShot(0, this, [this] { Start(); });
}

void TFileDownloaderDlg::Start() {
    QPointer<TFileDownloaderDlg> self = this;
    FWorker = std::thread([this, self] {
        bool ran = false;
        try {
            ran = FWork.Execute(*FProgress);
        } catch (const std::exception& e) {
            // An exception replaces any error reported earlier, and ran stays false, so the dialog
            // ends as rejected.
            FProgress->Error = e.what();
        }
        QMetaObject::invokeMethod(
            this,
            [self, ran] {
                if (self) self->Ended(ran);
            },
            Qt::QueuedConnection);
    });
}

void TFileDownloaderDlg::Ended(bool ran) {
    // Posting this call was the worker's last step, so the wait is brief.
    FWorker.join();
    FEnded = true;
    FError = FProgress->Error;
    // The error passed to ShowError takes precedence. Without one, the first failed item that has
    // a text supplies it: if items 2 and 3 failed, the user sees that of item 2.
    for (const auto& item : FWork.Items())
        if (item.ResultCode == rfFailed && FError.empty()) FError = item.Error;
    if (ran && FError.empty())
        accept();
    else
        QDialog::reject();
}

void TFileDownloaderDlg::reject() {
    // Escape and the close box cancel; the dialog closes once the work ended.
    if (FStarted && !FEnded) {
        FCancelButton->click();
        return;
    }
    QDialog::reject();
}

TFileDownloaderDlg* RunFileDownloader(TFileDownloadWork& work, QWidget* parent,
                                      std::function<void(bool ran)> done) {
    // With nothing to download, Done runs before this function returns, and the caller gets null
    // instead of a dialog.
    if (work.Items().empty()) {
        if (done) done(false);
        return nullptr;
    }
    auto* dialog = new TFileDownloaderDlg(work, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done](int result) {
        // A cancel that left no error text closes without a message; Done then simply gets false.
        if (!dialog->Error().empty())
            UserPrompter().ShowMessage(TPromptKind::pkError, dialog->Error());
        if (done) done(result == QDialog::Accepted);
    });
    dialog->open();
    // Valid only until the dialog closes, since it deletes itself then.
    return dialog;
}

}  // namespace orinthe
