#include "maintenance/Install/QtInstallHosts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>
#include <QWidget>

#include <chrono>
#include <memory>

#include "engine/Library/LibraryManagers.h"
#include "engine/UserPrompts.h"
#include "foundation/Logs/AppLogs.h"
#include "maintenance/Downloads/Core/DownloadQueues.h"
#include "maintenance/Downloads/DownloadDlgs.h"
#include "maintenance/Install/BookBackupDlgs.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "shell/MainWindow/MainForms.h"
#include "study/Library/LibraryFrames.h"

namespace orinthe {

namespace {
// How often the host looks for a quit while its worker runs.
constexpr int kQuitWatchMs = 200;
}  // namespace

TQtInstallHost::TQtInstallHost(IShell* shell, QObject* parent) : QObject(parent), FShell(shell) {
    FQuitWatch.setInterval(kQuitWatchMs);
    connect(&FQuitWatch, &QTimer::timeout, this, [this] { WatchQuit(); });
}

TQtInstallHost::~TQtInstallHost() {
    FinishWork();
    delete FBackupWindow.data();
}

void TQtInstallHost::BeginStop() {
    FStopping.store(true);
    FWaits.Stop();
    FStopStart = std::chrono::steady_clock::now();
    AddAppLog("Stopping the installation worker for the quit");
    FStopBox = std::make_unique<TBusyToken>(kStoppingInstallText);
    // Its open questions answer Cancel as their boxes go; its Downloads window closes.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(widget)) widget->deleteLater();
    if (FDownloadsWindow) FDownloadsWindow->done(QDialog::Rejected);
}

void TQtInstallHost::WatchQuit() {
    if (!FWorkerBusy.load() || !QuitAsked()) return;
    if (!FStopBox) BeginStop();
    // The box may have been shown by the worker's own token: it takes the stop's text.
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::steady_clock::now() - FStopStart)
                            .count();
    std::string text = kStoppingInstallText;
    if (waited > 0) text += " " + std::to_string(waited) + " s";
    SetBusyDialogMessage(text);
}

void TQtInstallHost::FinishWork() {
    FQuitWatch.stop();
    FStopping.store(true);
    FWaits.Stop();
    if (FDownloadsWindow) FDownloadsWindow->done(QDialog::Rejected);
    if (FWorker.joinable()) {
        if (FWorkerBusy.load()) AddAppLog("Waiting for the installation worker to stop");
        FWorker.join();
    }
    FStopBox.reset();
}

bool TQtInstallHost::Stopping() {
    // A quit reaches the worker through the event loop, which shows the stop first.
    return FStopping.load();
}

QWidget* TQtInstallHost::Owner() const {
    return qobject_cast<QWidget*>(parent());
}

void TQtInstallHost::Post(std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void TQtInstallHost::OnGui(const std::function<void()>& call) {
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    // A stop answers at once: the GUI thread may be waiting for this worker.
    FWaits.Ask(
        [call](TGuiWaits::TDone done) {
            call();
            done(1);
        },
        0);
}

void TQtInstallHost::CloseBookTabs(TBookID id) {
    if (FShell) OnGui([this, id] { FShell->CloseBookTabs(id); });
}

void TQtInstallHost::ShowReminder(TInstallReminder reminder) {
    UserPrompter().OpenMessage(TPromptKind::pkInformation, InstallReminderText(reminder));
}

void TQtInstallHost::ShowBusyBox(const std::string& text) {
    FBusy.Push(text);
}

void TQtInstallHost::HideBusyBox() {
    FBusy.Pop();
}

TBookBackupDlg& TQtInstallHost::BackupWindow() {
    OnGui([this] {
        if (!FBackupWindow) FBackupWindow = new TBookBackupDlg(Owner());
    });
    return *FBackupWindow;
}

IBackupProgress& TQtInstallHost::BackupProgress() {
    return BackupWindow();
}

void TQtInstallHost::ShowDownloadsWindow(TDownloadManager& manager) {
    if (QThread::currentThread() == thread()) {
        // Only a caller on the GUI thread itself waits in the window's own loop.
        TDownloadDlg dialog(manager, Owner());
        dialog.exec();
        return;
    }
    if (Stopping()) return;
    // The worker waits for the window; a stop or the window freed answers at once.
    FWaits.Ask(
        [this, &manager](TGuiWaits::TDone done) {
            auto* dialog = new TDownloadDlg(manager, Owner());
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            FDownloadsWindow = dialog;
            connect(dialog, &QDialog::finished, dialog, [done](int result) { done(result); });
            dialog->open();
        },
        QDialog::Rejected);
}

void TQtInstallHost::RefreshLibrary() {
    OnGui([] { NotifyLibraryChanged(LibraryManager()); });
}

void TQtInstallHost::PostInstallDownloads() {
    if (FShell) Post([shell = FShell] { shell->PostPromptDownloadedBooks(); });
}

void TQtInstallHost::RunInBackground(std::function<void()> work, std::function<void()> done) {
    if (FWorker.joinable()) FWorker.join();
    // The backup window is made here, on the GUI thread, before the worker needs it.
    BackupWindow();
    FWorkerBusy.store(true);
    FQuitHold = std::make_unique<TQuitHold>();
    FQuitWatch.start();
    FWorker = std::thread([this, work = std::move(work), done = std::move(done)]() mutable {
        try {
            work();
        } catch (const std::exception& e) {
            AddAppLog(std::string("Background installation work: ") + e.what());
        }
        QMetaObject::invokeMethod(
            this,
            [this, done = std::move(done)] {
                FQuitWatch.stop();
                if (done && !FStopping.load()) done();
                FStopBox.reset();
                FWorkerBusy.store(false);
                FQuitHold.reset();
            },
            Qt::QueuedConnection);
    });
}

void DetachInstalledDownloadQueue(TMainForm& form, TQtInstallHost& host) {
    host.FinishWork();
    form.Stages().SetDownloadQueue(nullptr);
}

}  // namespace orinthe
