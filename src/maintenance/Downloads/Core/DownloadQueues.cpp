/*
 * Runs the prompt over the downloaded books in the background and answers the window's questions
 * meanwhile. RunPrompt records the entry count, lets PromptDownloadedBooks work through this same
 * queue, and hands the outcome to the finishing callback in a shared flag. Three atomics (running
 * flag, starting count, thread id) tell Count whether it may read the manager.
 * TProgramDownloadQueue owns the manager and the queue that refers to it.
 */
#include "maintenance/Downloads/Core/DownloadQueues.h"

#include <exception>
#include <memory>

#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "maintenance/Install/Core/BookInstallUtils.h"

namespace orinthe {
namespace {

// The prompter of the running prompt, for the reports of its installations.
thread_local IUserPrompter* TPromptPrompter = nullptr;

}  // namespace

TManagerDownloadQueue::TManagerDownloadQueue(TDownloadManager& manager, IInstallHost& host,
                                             TPackageInstaller install)
    : FManager(manager), FHost(host), FInstall(std::move(install)) {}

int32_t TManagerDownloadQueue::Count() {
    // If a prompt began with 3 books and has installed 1, its own thread gets 2 from the manager
    // while other threads still get 3.
    if (FPrompting.load() && FPromptThread.load() != std::this_thread::get_id())
        return FCountAtStart.load();
    return FManager.Count();
}

bool TManagerDownloadQueue::Completed(int32_t index) {
    return index >= 0 && index < FManager.Count() && FManager.GetItem(index).Status == dsCompleted;
}

void TManagerDownloadQueue::ShowDownloads() {
    FHost.ShowDownloadsWindow(FManager);
}

bool TManagerDownloadQueue::Install(int32_t index) {
    if (!Completed(index) || FHost.Stopping()) return false;
    const TDownloadBook& entry = FManager.GetItem(index);
    const std::string zip = FManager.GetDownloadFilePath(entry);
    bool done = false;
    try {
        done = FInstall ? FInstall(zip) : InstallDownloadedBook(zip, FHost);
    } catch (const std::exception& e) {
        // Outside a prompt the thread-local pointer is null, so the report goes to the general
        // prompter.
        IUserPrompter& prompter = TPromptPrompter ? *TPromptPrompter : UserPrompter();
        prompter.ShowMessage(TPromptKind::pkError,
                             FormatText(kInstallRaisedText, entry.DisplayName) + "\r\n\r\n" +
                                 e.what());
        return false;
    }
    if (!done) return false;
    // The installer deleted the zip; the entry goes with it.
    FManager.Delete(index);
    return true;
}

void TManagerDownloadQueue::ShowPendingReminder() {
    FHost.ShowReminder(TInstallReminder::rmPendingBookInstalls);
}

void TManagerDownloadQueue::RunPrompt(IUserPrompter& prompter,
                                      std::function<void(bool installed)> done) {
    // The exchange tests and sets the flag in one step. A dropped request never has its done
    // called.
    if (FPrompting.exchange(true)) {
        AddAppLog(kPromptRunningLog);
        return;
    }
    FManager.CheckFiles();
    FCountAtStart.store(FManager.Count());
    if (FManager.Count() == 0) {
        // The finishing callback will not run for an empty queue, so the flag is cleared here.
        FPrompting.store(false);
        if (done) done(false);
        return;
    }
    // Both callbacks share ownership of the flag. It stays false when the prompt raises.
    auto installed = std::make_shared<bool>(false);
    FHost.RunInBackground(
        [this, &prompter, installed] {
            FPromptThread.store(std::this_thread::get_id());
            TPromptPrompter = &prompter;
            try {
                *installed = PromptDownloadedBooks(*this, prompter);
            } catch (const std::exception& e) {
                AddAppLog(std::string("The downloaded books could not be installed: ") + e.what());
                prompter.ShowMessage(TPromptKind::pkError, e.what());
            }
            TPromptPrompter = nullptr;
            // A thread id can be reused once its thread has ended, so it is not left behind.
            FPromptThread.store(std::thread::id{});
        },
        [this, installed, done = std::move(done)] {
            // Cleared before done runs, so that done reads the live count and can start another
            // prompt.
            FPrompting.store(false);
            if (done) done(*installed);
        });
}

TManagerDownloadQueue& TProgramDownloadQueue::Init(IInstallHost& host) {
    // The queue holds a reference to the manager, so it has to go first.
    FQueue.reset();
    FManager.reset();
    FManager = std::make_unique<TDownloadManager>(GetUserDataFolder(dfDownloads));
    FQueue = std::make_unique<TManagerDownloadQueue>(*FManager, host);
    return *FQueue;
}

void TProgramDownloadQueue::Free() {
    FQueue.reset();
    FManager.reset();
}

}  // namespace orinthe
