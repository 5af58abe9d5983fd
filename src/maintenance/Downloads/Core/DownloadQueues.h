// The download queue as the main window sees it (IDownloadQueue): the prompt for downloaded
// books over the program's TDownloadManager. The Downloads window, the reminder and the book
// installations go through the install host; an installation that fails, or raises, leaves its
// entry queued (a raise is reported to the user first).
//
// The prompt runs through the host's RunInBackground: on the Qt host a worker runs it while its
// windows and boxes open on the GUI thread, which stays free. A second prompt asked for while
// one runs is dropped and logged.
//
// Thread-safety: RunPrompt and Count are called on the GUI thread; while a prompt runs, the
// manager belongs to the prompt's thread, and Count from any other thread answers the count the
// prompt began with.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "maintenance/Downloads/Core/DownloadManagers.h"
#include "shell/Startup/Core/StartupStages.h"

namespace orinthe {

inline constexpr const char* kInstallRaisedText =
    "The downloaded book %s could not be installed. It stays in the download list.";
inline constexpr const char* kPromptRunningLog =
    "The downloaded books are being asked about already; this request is dropped.";

// Installs one package; by default InstallDownloadedBook.
using TPackageInstaller = std::function<bool(const std::string& zipFile)>;

class TManagerDownloadQueue : public IDownloadQueue {
  public:
    TManagerDownloadQueue(TDownloadManager& manager, IInstallHost& host,
                          TPackageInstaller install = {});

    int32_t Count() override;
    bool Completed(int32_t index) override;
    void ShowDownloads() override;
    void BeginUpdate() override { FManager.BeginUpdate(); }
    void EndUpdate() override { FManager.EndUpdate(); }
    bool Install(int32_t index) override;
    void DeleteCompleted() override { FManager.DeleteCompleted(); }
    void ShowPendingReminder() override;
    void RunPrompt(IUserPrompter& prompter, std::function<void(bool installed)> done) override;

    // True while a prompt runs.
    bool Prompting() const { return FPrompting.load(); }

  private:
    TDownloadManager& FManager;
    IInstallHost& FHost;
    TPackageInstaller FInstall;
    std::atomic<bool> FPrompting{false};
    std::atomic<int32_t> FCountAtStart{0};
    std::atomic<std::thread::id> FPromptThread{};
};

// The program's queue: Init makes the manager over the user's Downloads folder and the queue
// over it (anew each time); Free (or the destructor) frees the queue, then the manager.
class TProgramDownloadQueue {
  public:
    TProgramDownloadQueue() = default;
    ~TProgramDownloadQueue() { Free(); }
    TProgramDownloadQueue(const TProgramDownloadQueue&) = delete;
    TProgramDownloadQueue& operator=(const TProgramDownloadQueue&) = delete;

    TManagerDownloadQueue& Init(IInstallHost& host);
    void Free();
    // Null before Init and after Free.
    TDownloadManager* Manager() const { return FManager.get(); }

  private:
    std::unique_ptr<TDownloadManager> FManager;
    std::unique_ptr<TManagerDownloadQueue> FQueue;
};

}  // namespace orinthe
