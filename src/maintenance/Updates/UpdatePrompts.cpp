/*
 * Shows the update's windows on the GUI thread for a worker that calls from another one. Questions
 * and messages go through WaitOnGui, which holds the worker until the dialog's finished signal
 * delivers a result. Progress does not wait: the worker stores numbers in atomics and posts a
 * refresh that copies them into the download window. The window's Cancel travels the other way,
 * setting a flag the worker's transfers read, and the window itself stays open until
 * EndFileDownloads closes it.
 */
#include "maintenance/Updates/UpdatePrompts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "foundation/Containers/GlobalTypes.h"
#include "maintenance/Connections/Core/GeneralConnections.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "ui/BrowserView.h"
#include "ui/MessageBoxes.h"
#include "ui/PostedCalls.h"

namespace orinthe {

TWhatsNewDialog::TWhatsNewDialog(const std::string& pageFile, QWidget* parent) : QDialog(parent) {
    setProperty(kHelpContextProperty, kUpdatesHelpContext);
    setWindowTitle(QString::fromUtf8(kWhatsNewCaption));
    auto* layout = new QVBoxLayout(this);
    auto* product = new QLabel(QString::fromUtf8(kWhatsNewProductText), this);
    product->setObjectName("ProductLabel");
    product->setWordWrap(true);
    layout->addWidget(product);
    FBrowser = new TBrowserView(this);
    FBrowser->setObjectName("Browser");
    FBrowser->setMinimumSize(480, 300);
    FBrowser->LoadFile(pageFile, TPageTrust::ptContent);
    layout->addWidget(FBrowser, 1);
    layout->addWidget(new QLabel(QString::fromUtf8(kWhatsNewQuestion), this));
    auto* buttons = new QDialogButtonBox(this);
    FYes = buttons->addButton(QString::fromUtf8(kWhatsNewYes), QDialogButtonBox::AcceptRole);
    FNo = buttons->addButton(QString::fromUtf8(kWhatsNewNo), QDialogButtonBox::RejectRole);
    FYes->setDefault(true);
    // Accept and reject set the dialog's result, which ShowWhatsNew compares with Accepted;
    // closing the window any other way therefore counts as No.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

TProgressSteps ScaleProgress(int64_t position, int64_t maximum) {
    TProgressSteps steps;
    // An unknown or empty total yields 0 of 0, which a QProgressBar given that range shows as a
    // busy indicator.
    if (maximum <= 0) return steps;
    position = std::clamp<int64_t>(position, 0, maximum);
    // Large counts (bytes) go in thousandths.
    if (maximum > 1000000) {
        steps.Maximum = 1000;
        // 3,000,000 of 12,000,000 bytes becomes 250 of 1000, while 3 of 8 files takes the other
        // branch unchanged. Multiplying before dividing keeps the fraction; the product fits 64
        // bits for positions up to about 9.2e15.
        steps.Value = static_cast<int>(position * 1000 / maximum);
    } else {
        steps.Maximum = static_cast<int>(maximum);
        steps.Value = static_cast<int>(position);
    }
    return steps;
}

TUpdateDownloadDlg::TUpdateDownloadDlg(int64_t fileCount, std::function<void()> cancel,
                                       QWidget* parent)
    : QDialog(parent), FFileCount(fileCount), FCancelRun(std::move(cancel)) {
    setProperty(kHelpContextProperty, kUpdatesHelpContext);
    setWindowTitle(QString::fromUtf8(kUpdateDownloadCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8(kUpdateDownloadWaitText), this));
    layout->addWidget(new QLabel(QStringLiteral("Current file"), this));
    FFile = new QProgressBar(this);
    FFile->setObjectName("FileProgress");
    // A range of 0 to 0 shows activity until the first file reports its size.
    FFile->setRange(0, 0);
    layout->addWidget(FFile);
    layout->addWidget(new QLabel(QStringLiteral("Overall progress"), this));
    FTotal = new QProgressBar(this);
    FTotal->setObjectName("TotalProgress");
    SetFilesDone(0);
    layout->addWidget(FTotal);
    auto* buttons = new QDialogButtonBox(this);
    FCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    FCancel->setObjectName("CancelButton");
    connect(FCancel, &QPushButton::clicked, this, &TUpdateDownloadDlg::reject);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

void TUpdateDownloadDlg::SetFileProgress(int64_t position, int64_t maximum) {
    const TProgressSteps steps = ScaleProgress(position, maximum);
    FFile->setRange(0, steps.Maximum);
    FFile->setValue(steps.Value);
}

void TUpdateDownloadDlg::SetFilesDone(int64_t done) {
    const TProgressSteps steps = ScaleProgress(done, FFileCount);
    // With no files the maximum would be 0 and the bar would run as a busy indicator; at least 1
    // shows an empty bar instead.
    FTotal->setRange(0, std::max(steps.Maximum, 1));
    FTotal->setValue(steps.Value);
}

// Reached from the button, Escape and the close box. The base method is deliberately not called,
// so the window remains while the worker winds down.
void TUpdateDownloadDlg::reject() {
    // The run ends at its next block and closes the window then.
    FCancel->setEnabled(false);
    if (FCancelRun) FCancelRun();
}

TQtUpdatePrompts::TQtUpdatePrompts(QWidget* owner) : FOwner(owner), FDownloading(owner) {}

int TQtUpdatePrompts::WaitOnGui(const std::function<void(std::function<void(int)> done)>& open) {
    // Rejected is the answer when Stop ends the wait, so a stopped run reads as "No" in
    // ShowWhatsNew.
    return FWaits.Ask(open, QDialog::Rejected);
}

void TQtUpdatePrompts::BeginBusy(const std::string& text) { ConnectionUI().BeginBusy(text); }

void TQtUpdatePrompts::EndBusy() { ConnectionUI().EndBusy(); }

bool TQtUpdatePrompts::ShowWhatsNew(const std::string& pageFile) {
    return WaitOnGui([this, pageFile](std::function<void(int)> done) {
               auto* dialog = new TWhatsNewDialog(pageFile, FOwner);
               // open() returns at once and nothing else keeps the dialog, so it has to delete
               // itself on closing.
               dialog->setAttribute(Qt::WA_DeleteOnClose);
               connect(dialog, &QDialog::finished, dialog, [done](int result) { done(result); });
               dialog->open();
           }) == QDialog::Accepted;
}

void TQtUpdatePrompts::ShowMessage(const std::string& text) {
    // The answer is dropped; the wait only keeps the worker from going on before the user has
    // closed the box.
    WaitOnGui([this, text](std::function<void(int)> done) {
        QMessageBox* box = NewMessageBox(QMessageBox::Information, QStringLiteral("Orinthe"), text,
                                         QMessageBox::Ok, FOwner);
        connect(box, &QMessageBox::finished, box, [done](int result) { done(result); });
        box->open();
    });
}

void TQtUpdatePrompts::ShowInternetError(const std::string& text) {
    // The qualification is needed: the plain name would find this member and recurse without end.
    orinthe::ShowInternetError(text);
}

void TQtUpdatePrompts::BeginFileDownloads(int64_t fileCount) {
    // Cleared before the window is posted, so its first refresh cannot show the counts of an
    // earlier bracket.
    FFilePosition.store(0);
    FFileMaximum.store(0);
    FFilesDone.store(0);
    PostCall(this, "BeginFileDownloads", [this, fileCount] {
        if (FWindow) FWindow->deleteLater();
        // Nothing clears the flag that Cancel sets, so a cancel holds for as long as these prompts
        // live. The runner makes new ones for the next run.
        FWindow = new TUpdateDownloadDlg(fileCount, [this] { Cancel(); }, FOwner);
        FWindow->setAttribute(Qt::WA_DeleteOnClose);
        FWindow->open();
    });
}

void TQtUpdatePrompts::EndFileDownloads() {
    PostCall(this, "EndFileDownloads", [this] {
        // Closes with done() because reject() is overridden to request a cancel and leave the
        // window open.
        if (FWindow) FWindow->done(QDialog::Accepted);
    });
}

void TQtUpdatePrompts::PostProgress() {
    // If a refresh is already queued it will read the newest counters, so a hundred blocks
    // arriving between two turns of the event loop cost one repaint.
    if (FRefreshPosted.exchange(true)) return;
    PostCall(this, "UpdateProgress", [this] {
        // Lowered before the counters are read. Were it lowered afterwards, a value stored in
        // between would find the flag up, post nothing, and the last progress could stay unshown.
        FRefreshPosted.store(false);
        if (!FWindow) return;
        FWindow->SetFileProgress(FFilePosition.load(), FFileMaximum.load());
        FWindow->SetFilesDone(FFilesDone.load());
    });
}

void TQtUpdatePrompts::SetFileProgress(int64_t position, int64_t maximum) {
    // The two stores are separate, so a refresh may pair a new position with the old maximum.
    // ScaleProgress clamps the pair, and the PostProgress that follows brings the matching one.
    FFilePosition.store(position);
    FFileMaximum.store(maximum);
    PostProgress();
}

void TQtUpdatePrompts::SetTotalProgress(int64_t position, int64_t) {
    // The maximum is not used: the window scales by the file count given to BeginFileDownloads.
    FFilesDone.store(position);
    PostProgress();
}

}  // namespace orinthe
