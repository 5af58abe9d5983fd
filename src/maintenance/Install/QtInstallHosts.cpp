#include "maintenance/Install/QtInstallHosts.h"

#include <QCoreApplication>
#include <QApplication>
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
#include "maintenance/Install/BookBackupDlgs.h"
#include "maintenance/Downloads/DownloadDlgs.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "shell/MainWindow/MainForms.h"
#include "study/Library/LibraryFrames.h"

namespace orinthe {

TQtInstallHost::TQtInstallHost(IShell* shell, QObject* parent) : QObject(parent), FShell(shell) {}

TQtInstallHost::~TQtInstallHost() {
    FinishWork();
}

void TQtInstallHost::FinishWork() {
    if (!FWorker.joinable()) return;
    FStopping.store(true);
    FWaits.Stop();
    if (FWorkerBusy.load()) {
        AddAppLog("Waiting for the installation worker to stop");
        // Its open questions answer Cancel and its Downloads window closes; its calls to this
        // thread still run: without a loop of events, only the calls.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(widget) || qobject_cast<TDownloadDlg*>(widget))
                widget->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        while (FWorkerBusy.load()) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    FWorker.join();
}

bool TQtInstallHost::Stopping() {
    const bool stopping = FStopping.load() || QuitAsked();
    // The quit waits for the worker: the user sees why.
    if (stopping && FWorkerBusy.load() && !FStopShown.exchange(true))
        FBusy.Push(kStoppingInstallText);
    return stopping;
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
    // A stopping worker waits for the GUI thread no more: that thread may be waiting for it.
    if (FStopping.load()) return;
    QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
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
    FWorker = std::thread([this, work = std::move(work), done = std::move(done)]() mutable {
        try {
            work();
        } catch (const std::exception& e) {
            AddAppLog(std::string("Background installation work: ") + e.what());
        }
        QMetaObject::invokeMethod(
            this,
            [this, done = std::move(done)] {
                if (done && !FStopping.load()) done();
                if (FStopShown.exchange(false)) FBusy.Pop();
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
