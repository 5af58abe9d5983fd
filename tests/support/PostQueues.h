// The calls a worker posts to the GUI thread, kept until the test runs them, as the event loop
// would. The worker can be held inside its post number HoldAt until Release, so that the test
// acts while the worker is known to be at that point.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace orinthe::test {

class TPostQueue {
  public:
    ~TPostQueue() { Release(); }

    std::function<void(std::function<void()>)> Poster() {
        return [this](std::function<void()> call) {
            std::unique_lock lock(FLock);
            FCalls.push_back(std::move(call));
            ++FPosted;
            FChanged.notify_all();
            if (FPosted == HoldAt)
                FChanged.wait_for(lock, kPatience, [this] { return FReleased; });
        };
    }
    void Release() {
        const std::lock_guard lock(FLock);
        FReleased = true;
        FChanged.notify_all();
    }
    // Waits for a posted call and runs it; false when none came in time.
    bool RunNext() {
        std::function<void()> call;
        {
            std::unique_lock lock(FLock);
            if (!FChanged.wait_for(lock, kPatience, [this] { return !FCalls.empty(); }))
                return false;
            call = std::move(FCalls.front());
            FCalls.pop_front();
        }
        call();
        return true;
    }
    // Runs posted calls in order until Done holds; false when none came in time.
    bool RunUntil(const std::function<bool()>& done) {
        while (!done())
            if (!RunNext()) return false;
        return true;
    }
    // Runs what is queued now.
    void RunQueued() {
        RunUntil([this] {
            const std::lock_guard lock(FLock);
            return FCalls.empty();
        });
    }
    // Waits until the worker is held.
    bool WaitHeld() {
        std::unique_lock lock(FLock);
        return FChanged.wait_for(lock, kPatience, [this] { return FPosted >= HoldAt; });
    }

    int HoldAt = -1;

  private:
    static constexpr std::chrono::seconds kPatience{20};
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<std::function<void()>> FCalls;
    int FPosted = 0;
    bool FReleased = false;
};

}  // namespace orinthe::test
