// The install host on Qt: what an installation running on a worker needs from the program goes
// to the GUI thread. The busy box and reminders are posted (the worker does not wait for them);
// the library is refreshed through the library pane's rescan. A book's tabs are closed by the
// shell on the GUI thread while the worker waits, before its files are replaced. The Downloads
// window and the "Book Backup" window open on the GUI thread without a loop of their own while
// the worker waits for them. RunInBackground runs one worker at a time. When the program is asked
// to quit, the host stops the worker from the event loop and shows "Stopping the installation..."
// with the seconds waited until it has rolled back; a stopping worker waits for the GUI thread no
// more, so the join after the loop returns as soon as the worker's own work does. The install box
// counts the files unpacked or copied (a disc's book); it is a child of the modal window shown, if
// any, so that it takes keys. Its Cancel (or Escape) stops the worker's installation the same
// way, counting its seconds in the box, and the program goes on.
//
// Thread-safety: made on the GUI thread; its calls may come from any thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "maintenance/Install/Core/InstallHosts.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "ui/GuiWaits.h"
#include "ui/PostedCalls.h"

class QDialog;
class QWidget;

namespace orinthe {

class IShell;
class TBookBackupDlg;
class TDownloadDlg;
class TMainForm;

inline constexpr const char* kStoppingInstallText = "Stopping the installation...";

class TQtInstallHost : public QObject, public IInstallHost {
  public:
    explicit TQtInstallHost(IShell* shell = nullptr, QObject* parent = nullptr);
    ~TQtInstallHost() override;

    void CloseBookTabs(TBookID id) override;
    void ShowReminder(TInstallReminder reminder) override;
    void ShowBusyBox(const std::string& text) override;
    void HideBusyBox() override;
    void ShowInstallBox(const std::string& text) override;
    void InstallProgress(uint64_t filesDone, uint64_t files) override;
    void HideInstallBox() override;
    IBackupProgress& BackupProgress() override;
    void ShowDownloadsWindow(TDownloadManager& manager) override;
    void RefreshLibrary() override;
    void PostInstallDownloads() override;
    void RunInBackground(std::function<void()> work, std::function<void()> done) override;
    bool Stopping() override;

    // After the event loop: stops the worker (its waits for the GUI thread answer at once) and
    // joins it.
    void FinishWork();
    // The window of the backups (made on first use).
    TBookBackupDlg& BackupWindow();
    // The install box shown, or null.
    QDialog* InstallBox() const;

  private:
    QWidget* Owner() const;
    // The quit asked while the worker runs: stops it and counts on the busy box.
    void WatchQuit();
    void BeginStop();
    void CancelInstall();
    void CloseInstallBox();

    IShell* FShell;
    // Owned by the main window where there is one; by the host otherwise.
    QPointer<TBookBackupDlg> FBackupWindow;
    std::thread FWorker;
    std::atomic<bool> FWorkerBusy{false};
    std::atomic<bool> FStopping{false};
    // Cancel in the install box: the worker's installation stops, the program goes on.
    std::atomic<bool> FCancelled{false};
    std::chrono::steady_clock::time_point FCancelStart;
    QPointer<QDialog> FInstallBox;
    // The last count posted to the box, in thousandths of the files.
    std::atomic<int64_t> FShownPermille{-1};
    // The quit waits for the worker.
    std::unique_ptr<TQuitHold> FQuitHold;
    TBusyTokens FBusy;
    // The worker's waits for the GUI thread; a stop answers them at once: the GUI thread may be
    // waiting for this worker.
    TGuiWaits FWaits{this};
    QTimer FQuitWatch;
    std::unique_ptr<TBusyToken> FStopBox;
    std::chrono::steady_clock::time_point FStopStart;
    QPointer<TDownloadDlg> FDownloadsWindow;
};

// Before the program's queue is freed (after the event loop): waits for the host's work and
// takes the queue from the start-up services.
void DetachInstalledDownloadQueue(TMainForm& form, TQtInstallHost& host);

}  // namespace orinthe
