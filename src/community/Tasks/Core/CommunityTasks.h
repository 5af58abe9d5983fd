// TCommunityTaskRunner: runs the community's online flows (a log-in, a group list, a look-up)
// on a worker thread, one at a time, so the GUI thread never waits for the network. The result
// comes back through the poster - the GUI thread's event loop in the program, a queue in tests -
// as the message of the exception the work raised (empty when it returned normally). A window
// owns its runner and starts nothing else while it is busy.
//
// Thread-safety: Run, Busy and the destructor on the owner's thread; the work runs on the worker
// and must touch only what it was given. The destructor does not wait for a running work (it may
// wait for the owner's thread itself): the work ends on its own and its result is still posted,
// holding no reference to the runner. The works so left are joined by JoinLeftCommunityWork at
// the program's end (after transfers and waits for the user were stopped), before the layer goes.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace orinthe {

class TCommunityTaskRunner {
  public:
    using TPoster = std::function<void(std::function<void()> call)>;
    using TDone = std::function<void(const std::string& error)>;

    explicit TCommunityTaskRunner(TPoster post);
    ~TCommunityTaskRunner();
    TCommunityTaskRunner(const TCommunityTaskRunner&) = delete;
    TCommunityTaskRunner& operator=(const TCommunityTaskRunner&) = delete;

    // From the start of a work until its result was handed to Done.
    bool Busy() const { return *FBusy; }
    // False, and nothing runs, while another work is busy.
    bool Run(std::function<void()> work, TDone done);

  private:
    TPoster FPost;
    std::shared_ptr<std::atomic<bool>> FBusy;
    std::thread FWorker;
};

// Waits for every work whose runner went while it ran.
void JoinLeftCommunityWork();

}  // namespace orinthe
