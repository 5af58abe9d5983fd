/*
 * Shows backup progress in a window that a worker thread may drive. The progress calls pass
 * through OnGui, which moves them to the window's own thread, while the cancel flag is atomic and
 * is read and written directly. Cancelling only sets that flag; the window stays open until End.
 */
#include "maintenance/Install/BookBackupDlgs.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "shell/Dialogs/Core/HelpPages.h"
#include "ui/PostedCalls.h"

namespace orinthe {

TBookBackupDlg::TBookBackupDlg(QWidget* parent) : QDialog(parent) {
    setProperty(kHelpContextProperty, kInstallHelpContext);
    setWindowTitle(kBookBackupCaption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(kBookBackupWaitText, this));
    FProgressBar = new QProgressBar(this);
    FProgressBar->setRange(0, kBackupSteps);
    FProgressBar->setMinimumWidth(320);
    layout->addWidget(FProgressBar);
    FCancelButton = new QPushButton("Cancel", this);
    layout->addWidget(FCancelButton, 0, Qt::AlignHCenter);
    connect(FCancelButton, &QPushButton::clicked, this, [this] { FCancelled.store(true); });
}

// Runs the call at once on the window's thread and posts it from another, where the caller goes on
// before it has run.
void TBookBackupDlg::OnGui(std::function<void()> call) {
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    PostCall(this, "BackupWindow", std::move(call));
}

void TBookBackupDlg::Begin() {
    // Cleared before the opening is queued, so a cancel made in the opened window is not wiped
    // out.
    FCancelled.store(false);
    OnGui([this] {
        FProgressBar->setRange(0, kBackupSteps);
        FProgressBar->setValue(0);
        open();
    });
}

void TBookBackupDlg::End() {
    OnGui([this] {
        if (isVisible()) QDialog::done(QDialog::Accepted);
    });
}

void TBookBackupDlg::SetRange(int32_t maximum) {
    OnGui([this, maximum] { FProgressBar->setRange(0, maximum); });
}

void TBookBackupDlg::SetPosition(int32_t position) {
    OnGui([this, position] { FProgressBar->setValue(position); });
}

// Does not call QDialog::reject, which would hide the window while the backup still runs.
void TBookBackupDlg::reject() {
    FCancelled.store(true);
}

}  // namespace orinthe
