// The program's clocks. Everything that reads the time goes through Clock(), so tests can
// install a fake with SetClock() and step it by hand. Not thread-safe to swap while in use;
// reading is safe from any thread.
#pragma once

#include <chrono>
#include <cstdint>

namespace orinthe::platform {

class IClock {
public:
    virtual ~IClock() = default;
    // A monotonic count of nanoseconds, for intervals.
    virtual int64_t MonotonicNanoseconds() = 0;
    // Wall-clock time, for dates stored in files.
    virtual std::chrono::system_clock::time_point Now() = 0;
};

// The clock in use: the system's unless a test installed another.
IClock& Clock();

// Installs a clock (nullptr restores the system's). The caller keeps ownership.
void SetClock(IClock* clock);

// A clock that only moves when told to.
class TManualClock : public IClock {
public:
    int64_t MonotonicNanoseconds() override { return FNanoseconds; }
    std::chrono::system_clock::time_point Now() override { return FNow; }
    void Advance(std::chrono::nanoseconds d) {
        FNanoseconds += d.count();
        FNow += std::chrono::duration_cast<std::chrono::system_clock::duration>(d);
    }
    void SetNow(std::chrono::system_clock::time_point t) { FNow = t; }

private:
    int64_t FNanoseconds = 1'000'000'000;
    std::chrono::system_clock::time_point FNow{};
};

// Installs a clock for the lifetime of the guard.
class TScopedClock {
public:
    explicit TScopedClock(IClock& clock) { SetClock(&clock); }
    ~TScopedClock() { SetClock(nullptr); }
    TScopedClock(const TScopedClock&) = delete;
    TScopedClock& operator=(const TScopedClock&) = delete;
};

}  // namespace orinthe::platform
