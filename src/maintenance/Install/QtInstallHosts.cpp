#include "maintenance/Install/QtInstallHosts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>
#include <QWidget>

#include <future>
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
    // A worker still waiting for a window at the end: let the windows go, for a short while.
    QElapsedTimer timer;
    timer.start();
    while (FWorkerBusy.load() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (FWorkerBusy.load()) {
        AddAppLog("The installation worker did not end; it is left behind.");
        FWorker.detach();
        return;
    }
    FWorker.join();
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
    QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
}

void TQtInstallHost::CloseBookTabs(TBookID id) {
    if (FShell) OnGui([this, id] { FShell->CloseBookTabs(id); });
}

void TQtInstallHost::ShowReminder(TInstallReminder reminder) {
    Post([reminder] {
        UserPrompter().ShowMessage(TPromptKind::pkInformation, InstallReminderText(reminder));
    });
}

void TQtInstallHost::ShowBusyBox(const std::string& text) {
    Post([text] { ShowBusyDialog(text); });
}

void TQtInstallHost::HideBusyBox() {
    Post([] { HideBusyDialog(); });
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
    auto closed = std::make_shared<std::promise<void>>();
    auto once = std::make_shared<std::atomic<bool>>(false);
    auto release = [closed, once] {
        if (!once->exchange(true)) closed->set_value();
    };
    std::future<void> wait = closed->get_future();
    Post([this, &manager, release] {
        auto* dialog = new TDownloadDlg(manager, Owner());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QDialog::finished, dialog, release);
        connect(dialog, &QObject::destroyed, dialog, release);
        dialog->open();
    });
    wait.wait();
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
    FWorker = std::thread([this, work = std::move(work), done = std::move(done)]() mutable {
        try {
            work();
        } catch (const std::exception& e) {
            AddAppLog(std::string("Background installation work: ") + e.what());
        }
        QMetaObject::invokeMethod(
            this,
            [this, done = std::move(done)] {
                FWorkerBusy.store(false);
                if (done) done();
            },
            Qt::QueuedConnection);
    });
}

void InstallDownloadQueue(TMainForm& form, TQtInstallHost& host) {
    form.Stages().Sequencer().Provide(TStartupStep::ssInitDownloadManager, [&form, &host] {
        form.Stages().Services().DownloadQueue = &InitDownloadQueue(host);
    });
}

void FreeInstalledDownloadQueue(TMainForm& form, TQtInstallHost& host) {
    host.FinishWork();
    form.Stages().Services().DownloadQueue = nullptr;
    FreeDownloadQueue();
}

}  // namespace orinthe
