// Tells the user of settings files that could not be read or written. While it lives it is the
// property streams' error handler (SetPropertyStreamErrorHandler): each stream's first error
// opens a box through the user prompter (posted, opened with open(), plain text); later errors
// of the same stream are only logged. Errors met before the main window shows wait until it
// does, since a box of a hidden window would not show either. Gather collects them instead,
// for the caller's one box.
//
// Thread-safety: Report may be called from any thread; the rest from the GUI thread.
#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace orinthe {

class TSettingsErrorReports {
  public:
    // Installs the handler; the destructor removes it.
    TSettingsErrorReports();
    ~TSettingsErrorReports();
    TSettingsErrorReports(const TSettingsErrorReports&) = delete;
    TSettingsErrorReports& operator=(const TSettingsErrorReports&) = delete;

    void Report(const std::string& streamName, const std::string& message);
    // The main window is up: the messages that waited open now, in the order met.
    void WindowShown();
    // Messages still waiting for the window.
    std::vector<std::string> Waiting() const;
    // Runs Call with the errors it meets gathered rather than shown, for one box of them all:
    // the first message of each stream that failed and the message of an EInternalException
    // Call raised, each text once, in the order met. Any other exception passes on, the
    // gathered messages shown as usual.
    std::vector<std::string> Gather(const std::function<void()>& call);

  private:
    mutable std::mutex FLock;
    std::set<std::string> FReported;
    std::vector<std::string> FWaiting;
    bool FShown = false;
    bool FGathering = false;
    std::vector<std::string> FGathered;
};

}  // namespace orinthe
