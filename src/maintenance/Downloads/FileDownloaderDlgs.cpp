/*
 * Shows the progress of file downloads in a dialog, either for work the dialog runs on its own
 * thread or for work run elsewhere. In the first mode showEvent queues Start, the thread executes
 * the work, and a queued Ended joins it and closes the dialog with the outcome. In the second,
 * TFileDownloadWatch creates and closes the dialog through queued calls, and FWork stays null,
 * which is how the dialog's methods tell the modes apart. Cancelling only sets flags and asks the
 * work to stop; closing follows when the work ends.
 */
#include "maintenance/Downloads/FileDownloaderDlgs.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "engine/UserPrompts.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "ui/PostedCalls.h"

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
        // Position and maximum share one scale, chosen from the maximum, so their ratio holds. A
        // maximum of 3,000,000,000 exceeds the int range and becomes 2,929,687, and a negative
        // value is shown as 0.
        Queue([position, maximum, scale](TFileDownloaderDlg& d) {
            d.FProgressBar->setRange(0, static_cast<int>(std::max<int64_t>(maximum / scale, 0)));
            d.FProgressBar->setValue(static_cast<int>(std::max<int64_t>(position / scale, 0)));
        });
    }
    void ShowError(const std::string& message) override { Error = message; }
    bool CancelRequested() override { return Cancelled.load(); }

    // A plain string without a lock: the worker writes it, and Ended reads it after joining the
    // thread.
    std::string Error;
    // Atomic because the GUI thread sets it in the Cancel handler while the worker reads it
    // through CancelRequested.
    std::atomic<bool> Cancelled{false};

  private:
    void Queue(std::function<void(TFileDownloaderDlg&)> call) {
        // The guarded pointer is tested when the call runs, so progress still queued after the
        // dialog is gone does nothing.
        QPointer<TFileDownloaderDlg> dialog = FDialog;
        PostCall(FDialog, "FileDownloadProgress", [dialog, call = std::move(call)] {
            if (dialog) call(*dialog);
        });
    }
    TFileDownloaderDlg* FDialog;
};

TFileDownloaderDlg::TFileDownloaderDlg(TFileDownloadWork& work, QWidget* parent)
    : QDialog(parent), FWork(&work), FProgress(std::make_unique<TProgress>(this)) {
    setProperty(kHelpContextProperty, kDownloadsHelpContext);
    Build();
}

// FWork and FProgress stay null here, so showEvent starts nothing and the destructor has no thread
// to join.
TFileDownloaderDlg::TFileDownloaderDlg(std::function<void()> cancel, QWidget* parent)
    : QDialog(parent), FCancel(std::move(cancel)) {
    Build();
}

void TFileDownloaderDlg::Build() {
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
        if (FCancel) FCancel();
        // This return must come before FProgress is touched, since it is null in watch mode.
        if (!FWork) return;
        FProgress->Cancelled = true;
        FWork->Cancel();
    });
}

TFileDownloaderDlg::~TFileDownloaderDlg() {
    // Cancel comes before the join so that the wait is for a stopping transfer, not a full one.
    // The join is required: destroying a joinable std::thread ends the program, and the thread
    // uses FProgress and this dialog.
    if (FWork) FWork->Cancel();
    if (FWorker.joinable()) FWorker.join();
}

void TFileDownloaderDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can be shown more than once, but its work may start only once, because Start
    // assigns FWorker.
    if (FStarted || !FWork) return;
    FStarted = true;
    PostCall(this, "StartFileDownload", [this] { Start(); });
}

void TFileDownloaderDlg::Start() {
    QPointer<TFileDownloaderDlg> self = this;
    FWorker = std::thread([this, self] {
        bool ran = false;
        // An exception that left the thread function would end the program, so its text is kept as
        // the error and ran stays false.
        try {
            ran = FWork->Execute(*FProgress);
        } catch (const std::exception& e) {
            FProgress->Error = e.what();
        }
        PostCall(this, "FileDownloadDone", [self, ran] {
            if (self) self->Ended(ran);
        });
    });
}

void TFileDownloaderDlg::Ended(bool ran) {
    // The worker posts this call as its last step, so the join is short. It also makes the
    // worker's writes to Error and to the items visible here, so it has to precede reading them.
    FWorker.join();
    FEnded = true;
    FError = FProgress->Error;
    // The progress object's message has priority; otherwise the first failed item supplies the
    // text. A failed item thus rejects the dialog even when Execute returned true.
    for (const auto& item : FWork->Items())
        if (item.ResultCode == rfFailed && FError.empty()) FError = item.Error;
    if (ran && FError.empty())
        accept();
    else
        QDialog::reject();
}

void TFileDownloaderDlg::reject() {
    // Escape and the close box cancel; the dialog closes once the work ended.
    if (!FWork || (FStarted && !FEnded)) {
        FCancelButton->click();
        return;
    }
    QDialog::reject();
}

TFileDownloadWatch::TFileDownloadWatch(QWidget* owner) : FOwner(owner) {}

TFileDownloadWatch::~TFileDownloadWatch() {
    // The dialog's cancel callback captures this watch, so the dialog must not outlive it.
    delete FDialog;
}

void TFileDownloadWatch::OnDialog(std::function<void(TFileDownloaderDlg&)> call) {
    PostCall(this, "FileDownloadWindow", [this, call = std::move(call)] {
        // FDialog is looked at when the queued call runs, not when it is posted, so updates that
        // arrive before the dialog is created or after it is closed are dropped.
        if (FDialog) call(*FDialog);
    });
}

void TFileDownloadWatch::SetWaitText(const std::string& text) {
    OnDialog([text](TFileDownloaderDlg& d) { d.WaitLabel()->setText(QString::fromStdString(text)); });
}

void TFileDownloadWatch::SetCountText(const std::string& text) {
    OnDialog(
        [text](TFileDownloaderDlg& d) { d.CountLabel()->setText(QString::fromStdString(text)); });
}

void TFileDownloadWatch::SetProgress(int64_t position, int64_t maximum) {
    const int64_t scale = maximum > std::numeric_limits<int>::max() ? 1024 : 1;
    OnDialog([position, maximum, scale](TFileDownloaderDlg& d) {
        d.ProgressBar()->setRange(0, static_cast<int>(std::max<int64_t>(maximum / scale, 0)));
        d.ProgressBar()->setValue(static_cast<int>(std::max<int64_t>(position / scale, 0)));
    });
}

void TFileDownloadWatch::WorkStarted(int32_t) {
    // Cleared at once rather than in the queued call, so that the new work does not read a cancel
    // left from the previous one.
    FCancelled.store(false);
    PostCall(this, "FileDownloadStarted", [this] {
        // Replaces a dialog still open from an earlier start; deleting a null pointer is harmless.
        delete FDialog;
        FDialog = new TFileDownloaderDlg([this] { FCancelled.store(true); }, FOwner);
        FDialog->open();
    });
}

void TFileDownloadWatch::WorkEnded() {
    PostCall(this, "FileDownloadEnded", [this] {
        if (!FDialog) return;
        // Calls done directly because reject would click Cancel in watch mode. Clearing FDialog
        // afterwards makes later updates skip the dialog that is waiting for deletion.
        FDialog->done(QDialog::Accepted);
        FDialog->deleteLater();
        FDialog = nullptr;
    });
}

// With an empty list, done is called with false before this function returns null. Otherwise it is
// called from the finished signal, after any error message. The dialog deletes itself on closing,
// so the returned pointer must not be used after that.
TFileDownloaderDlg* RunFileDownloader(TFileDownloadWork& work, QWidget* parent,
                                      std::function<void(bool ran)> done) {
    if (work.Items().empty()) {
        if (done) done(false);
        return nullptr;
    }
    auto* dialog = new TFileDownloaderDlg(work, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done](int result) {
        if (!dialog->Error().empty())
            UserPrompter().OpenMessage(TPromptKind::pkError, dialog->Error());
        if (done) done(result == QDialog::Accepted);
    });
    dialog->open();
    return dialog;
}

}  // namespace orinthe
