// The update check as the program runs it: on a worker thread, its prompts and the connection
// notices on the GUI thread (the worker waits for each answer), and its result posted back to
// the GUI thread: the start-up's automatic check (Shift held as the program starts skips it)
// and the main window's Check for Updates command.
//
// Thread-safety: TUpdateCheckRunner lives on the GUI thread; Start and Done run there.
#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class QWidget;

namespace orinthe {

class ICommunityForMaintenance;
class IUpdatePrompts;
class TQtConnectionUI;
class TQtUpdatePrompts;

class TUpdateCheckRunner : public QObject {
    Q_OBJECT
  public:
    using TRun = std::function<uint8_t(IUpdatePrompts& prompts)>;
    using TDone = std::function<void(uint8_t bits, const std::string& error)>;

    // Owner: the window the prompts open over.
    explicit TUpdateCheckRunner(QWidget* owner = nullptr);
    // Stops a run still going on.
    ~TUpdateCheckRunner() override;
    // A run still going on is cancelled (its waits for the user answer cancel, its transfers
    // stop) and joined; its Done never runs. Before what the run reaches (the community) goes.
    void Stop();

    // Starts Run on a worker with fresh prompts; Done gets its bits, or the message of its
    // exception, on the GUI thread from the event loop. Raises EInternalException while a run
    // is going on.
    void Start(TRun run, TDone done);
    bool Running() const { return FRunning; }
    // Whose document counts the checks fetch (null: the step is skipped); it outlives the runs.
    void SetCommunity(ICommunityForMaintenance* community) { FCommunity = community; }
    ICommunityForMaintenance* Community() const { return FCommunity; }
    // The prompts of the run going on (GUI thread), or null.
    TQtUpdatePrompts* Prompts() const { return FPrompts; }

  private:
    void Finished(uint8_t bits, const std::string& error);

    QWidget* FOwner;
    ICommunityForMaintenance* FCommunity = nullptr;
    TQtUpdatePrompts* FPrompts = nullptr;
    std::thread FWorker;
    std::shared_ptr<std::atomic<bool>> FWorkerDone;
    TDone FDone;
    bool FRunning = false;
};

// What "Check for Updates" says while another check (the start-up's) is still running.
inline constexpr const char* kUpdateCheckRunningText =
    "Orinthe is checking for updates already. Please try again when that check has finished.";

// The start-up's automatic check (Shift held skips it) and "Check for Updates" on the runner.
// LockFile: the instance lock file the update's installer waits for (empty: none). While a
// check runs, "Check for Updates" says so and aborts.
void StartAutoUpdateCheck(TUpdateCheckRunner& runner, const std::string& lockFile, bool restarted,
                          std::function<void(uint8_t bits, const std::string& error)> done);
void StartUpdateCheck(TUpdateCheckRunner& runner, const std::string& lockFile, bool forced,
                      std::function<void(uint8_t bits)> done);
// Whether the active brand's news arrived, and its page.
bool ActiveBrandNewsArrived();
std::string ActiveBrandNewsPage();

}  // namespace orinthe
