/*
 * Serves the time through one atomic pointer that starts at the system's clock; its release store
 * and acquire load let a reader see an installed clock fully built.
 */
#include "platform/Clock.h"

#include <atomic>

namespace orinthe::platform {
namespace {

class TSystemClock : public IClock {
public:
    // The count's starting point is arbitrary; only differences mean anything.
    int64_t MonotonicNanoseconds() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::chrono::system_clock::time_point Now() override {
        return std::chrono::system_clock::now();
    }
};

TSystemClock gSystemClock;
std::atomic<IClock*> gClock{&gSystemClock};

}  // namespace

IClock& Clock() { return *gClock.load(std::memory_order_acquire); }

void SetClock(IClock* clock) {
    gClock.store(clock ? clock : &gSystemClock, std::memory_order_release);
}

}  // namespace orinthe::platform
