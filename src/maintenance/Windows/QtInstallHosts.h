// The install host on Qt: what an installation running on a worker needs from the program goes
// to the GUI thread. The busy box and reminders are posted (the worker does not wait for them);
// the library is refreshed through the library pane's rescan. A book's tabs are closed by the
// shell on the GUI thread while the worker waits, before its files are replaced.
//
// Thread-safety: made on the GUI thread; its calls may come from any thread.
#pragma once

#include <QObject>

#include <functional>

#include "maintenance/Install/InstallHosts.h"

namespace orinthe {

class IShell;

class TQtInstallHost : public QObject, public IInstallHost {
  public:
    explicit TQtInstallHost(IShell* shell = nullptr, QObject* parent = nullptr);

    void CloseBookTabs(TBookID id) override;
    void ShowReminder(TInstallReminder reminder) override;
    void ShowBusyBox(const std::string& text) override;
    void HideBusyBox() override;
    IBackupProgress& BackupProgress() override { return FBackupProgress; }
    void ShowDownloadsWindow(TDownloadManager& manager) override;
    void RefreshLibrary() override;
    void PostInstallDownloads() override;

  private:
    void Post(std::function<void()> call);
    void OnGui(const std::function<void()>& call);

    IShell* FShell;
    TSilentBackupProgress FBackupProgress;
};

}  // namespace orinthe
