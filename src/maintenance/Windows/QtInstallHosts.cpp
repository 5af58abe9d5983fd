/*
 * Carries an installation's requests to the thread this object lives on. Post queues a call and
 * returns at once; OnGui returns only after the call has run, for work that must be finished
 * before the caller goes on.
 */
#include "maintenance/Windows/QtInstallHosts.h"

#include <QMetaObject>
#include <QThread>

#include "engine/Library/LibraryManagers.h"
#include "engine/UserPrompts.h"
#include "foundation/Logs/AppLogs.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "study/Library/LibraryFrames.h"

namespace orinthe {

TQtInstallHost::TQtInstallHost(IShell* shell, QObject* parent) : QObject(parent), FShell(shell) {}

void TQtInstallHost::Post(std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void TQtInstallHost::OnGui(const std::function<void()>& call) {
    // A blocking queued call to the current thread would wait for itself forever, so here the call
    // runs directly.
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
    // Captured by value, because the call runs after this method has returned.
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

void TQtInstallHost::ShowDownloadsWindow(TDownloadManager&) {
    AddAppLog("The Downloads window is not available.");
}

void TQtInstallHost::RefreshLibrary() {
    OnGui([] { NotifyLibraryChanged(LibraryManager()); });
}

void TQtInstallHost::PostInstallDownloads() {
    // The queued call holds a plain pointer, so the shell must still exist when it runs.
    if (FShell) Post([shell = FShell] { shell->PostPromptDownloadedBooks(); });
}

}  // namespace orinthe
