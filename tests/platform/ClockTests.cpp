/*
 * Checks that the system clock's nanosecond reading does not step back between two calls, and that
 * a manual clock stands in for it just as long as its guard lives.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace orinthe::platform {

TEST(Clock, SystemClockIsMonotonic) {
    int64_t a = Clock().MonotonicNanoseconds();
    int64_t b = Clock().MonotonicNanoseconds();
    EXPECT_LE(a, b);
}

TEST(Clock, ScopedClockReplacesAndRestores) {
    TManualClock manual;
    {
        TScopedClock guard(manual);
        int64_t start = Clock().MonotonicNanoseconds();
        manual.Advance(std::chrono::milliseconds(250));
        EXPECT_EQ(Clock().MonotonicNanoseconds() - start, 250'000'000);
    }
    EXPECT_NE(&Clock(), static_cast<IClock*>(&manual));
}

}  // namespace orinthe::platform
