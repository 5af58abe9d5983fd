#include "community/Tasks/Core/CommunityTasks.h"

#include <utility>

#include "maintenance/Backups/Core/BackupWizards.h"

namespace orinthe {

TCommunityTaskRunner::TCommunityTaskRunner(TPoster post)
    : FPost(std::move(post)), FBusy(std::make_shared<std::atomic<bool>>(false)) {}

TCommunityTaskRunner::~TCommunityTaskRunner() {
    // The work holds only what it was given: it may end after the runner.
    if (FWorker.joinable()) FWorker.detach();
}

bool TCommunityTaskRunner::Run(std::function<void()> work, TDone done) {
    if (*FBusy) return false;
    if (FWorker.joinable()) FWorker.join();
    *FBusy = true;
    auto guarded = CatchWorkErrors([work = std::move(work)] {
        work();
        return std::string();
    });
    FWorker = std::thread(
        [post = FPost, busy = FBusy, guarded = std::move(guarded), done = std::move(done)] {
            const std::string error = guarded();
            post([busy, done, error] {
                *busy = false;
                if (done) done(error);
            });
        });
    return true;
}

}  // namespace orinthe
