/*
 * Runs a document transfer on a task runner and mirrors it in a modal dialog. Execute hands the
 * runner a worker step and a completion step that share one transfer record, and the worker's
 * progress comes back as posted calls. The cancel flag is shared with the worker, so it stays
 * valid after the dialog is destroyed. Cancelling and destruction both just set that flag, and the
 * completion step still delivers the result to the caller.
 */
#include "community/Library/DocDownloaders.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <utility>

#include "community/Tasks/Core/CommunityTasks.h"
#include "foundation/GlobalUtils.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "shell/MainWindow/GuardedPosts.h"
#include "ui/PostedCalls.h"

namespace orinthe {

TDocDownloader::TDocDownloader(QWidget* parent)
    : QDialog(parent), FCancel(std::make_shared<std::atomic<bool>>(false)) {
    setProperty(kHelpContextProperty, kCommunityLibraryHelpContext);
    setWindowTitle(DocDownloaderCaption);
    setObjectName("DocDownloader");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("File progress:", this));
    auto* row = new QHBoxLayout;
    FProgress = new QProgressBar(this);
    FProgress->setObjectName("ProgressBar");
    FProgress->setRange(0, 100);
    FProgress->setValue(0);
    row->addWidget(FProgress, 1);
    FCancelButton = new QPushButton("Cancel", this);
    FCancelButton->setObjectName("CancelButton");
    row->addWidget(FCancelButton);
    layout->addLayout(row);
    connect(FCancelButton, &QPushButton::clicked, this, &TDocDownloader::reject);
    resize(std::max(sizeHint().width(), 273), std::max(sizeHint().height(), 80));
}

TDocDownloader::~TDocDownloader() {
    // A transfer still running for a dialog that is gone stops at its next block.
    FCancel->store(true);
}

bool TDocDownloader::Execute(TCommunityTaskRunner& runner, const TDocDownloadPlan& plan,
                             TDone done) {
    auto transfer = std::make_shared<TDocTransfer>();
    std::shared_ptr<std::atomic<bool>> cancel = FCancel;
    // Becomes null when the dialog is destroyed, so progress and completion calls that arrive late
    // skip the dialog.
    QPointer<TDocDownloader> self(this);
    auto progress = [self](int64_t total, int64_t current) {
        PostCall(QCoreApplication::instance(), "DocumentProgress", [self, total, current] {
            if (TDocDownloader* dialog = self.data()) dialog->Progress(total, current);
        });
    };
    const bool started = runner.Run(
        [plan, transfer, cancel, progress] {
            *transfer = TransferDocument(plan, progress, [cancel] { return cancel->load(); });
        },
        [self, transfer, done = std::move(done)](const std::string& error) {
            // An exception text from the runner replaces whatever the transfer recorded, so the
            // caller gets a Failed outcome with a message.
            if (!error.empty()) {
                transfer->Outcome = TDocDownloadOutcome::Failed;
                transfer->Message = FormatText(DocumentNotObtainedReasonText, error);
            }
            if (TDocDownloader* dialog = self.data()) {
                // Cleared before done(), because the transfer has ended and a later reject() has
                // nothing left to stop.
                dialog->FRunning = false;
                dialog->done(transfer->Outcome == TDocDownloadOutcome::Done ? Accepted : Rejected);
            }
            // The closing steps may open boxes: they run after the dialog has gone.
            PostGuarded(QCoreApplication::instance(), "DocumentDownloaded",
                        [transfer, done] { done(*transfer); });
        });
    if (!started) return false;
    FRunning = true;
    open();
    return true;
}

// Without a known total the bar keeps its current maximum and the value is clamped to it. A total
// of 3221225472 exceeds INT_MAX, so the scale is 1024 and the maximum becomes 3145728; current is
// divided by the same scale.
void TDocDownloader::Progress(int64_t total, int64_t current) {
    // The bar counts in kilobytes once the sizes outgrow its integers.
    const int64_t scale = total > INT_MAX ? 1024 : 1;
    if (total > 0) FProgress->setMaximum(static_cast<int>(total / scale));
    FProgress->setValue(static_cast<int>(std::min<int64_t>(current / scale, FProgress->maximum())));
}

void TDocDownloader::reject() {
    if (!FRunning) {
        QDialog::reject();
        return;
    }
    // The transfer stops within a second and keeps the old file; the dialog does not wait.
    FCancel->store(true);
    // Cleared here so that a second reject() takes the plain path above.
    FRunning = false;
    QDialog::reject();
}

}  // namespace orinthe
