/*
 * Runs one work at a time on a thread and posts its error text back. The busy flag is shared with
 * the posted call, so it outlives the runner; a runner destroyed while busy moves its thread to a
 * global list.
 */
#include "community/Tasks/Core/CommunityTasks.h"

#include <mutex>
#include <utility>
#include <vector>

#include "maintenance/Backups/Core/BackupWizards.h"

namespace orinthe {

TCommunityTaskRunner::TCommunityTaskRunner(TPoster post)
    : FPost(std::move(post)), FBusy(std::make_shared<std::atomic<bool>>(false)) {}

namespace {

struct TLeftWork {
    // Never joined before the process ends (a test's runners): the process takes them.
    ~TLeftWork() {
        // Destroying a std::thread that is still joinable would terminate the process.
        for (std::thread& thread : Threads) thread.detach();
    }
    std::mutex Mutex;
    std::vector<std::thread> Threads;
};

TLeftWork& LeftWork() {
    static TLeftWork left;
    return left;
}

}  // namespace

TCommunityTaskRunner::~TCommunityTaskRunner() {
    // The work holds only what it was given: it may end after the runner.
    if (!FWorker.joinable()) return;
    if (!*FBusy) {
        FWorker.join();
        return;
    }
    TLeftWork& left = LeftWork();
    std::lock_guard lock(left.Mutex);
    left.Threads.push_back(std::move(FWorker));
}

void JoinLeftCommunityWork() {
    std::vector<std::thread> threads;
    {
        TLeftWork& left = LeftWork();
        std::lock_guard lock(left.Mutex);
        threads.swap(left.Threads);
    }
    // Joined after the lock is released, so a runner's destructor can still add its thread
    // meanwhile.
    for (std::thread& thread : threads) thread.join();
}

bool TCommunityTaskRunner::Run(std::function<void()> work, TDone done) {
    if (*FBusy) return false;
    // The earlier thread has posted its result but is still joinable, and assigning over it would
    // terminate the process.
    if (FWorker.joinable()) FWorker.join();
    *FBusy = true;
    auto guarded = CatchWorkErrors([work = std::move(work)] {
        work();
        return std::string();
    });
    FWorker = std::thread(
        [post = FPost, busy = FBusy, guarded = std::move(guarded), done = std::move(done)] {
            const std::string error = guarded();
            // The flag is cleared before done runs, so done may itself start the next work.
            post([busy, done, error] {
                *busy = false;
                if (done) done(error);
            });
        });
    return true;
}

}  // namespace orinthe
