// The heap counters of the program's operator new and delete, and the switch that shows them.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "shell/MainWindow/Core/HeapMonitors.h"

namespace orinthe {
namespace {

TEST(HeapMonitor, CountsBlocksAndBytesFromEveryThreadWhileItIsOn) {
    // The counters belong to the whole process, so the test turns them on first, takes their
    // present values as a base and checks only differences.
    SetHeapMonitorOn(true);
    const int64_t blocks = HeapBlockCount();
    const int64_t bytes = HeapByteCount();
    void* block = HeapMonitorAllocate(1000, 0);
    void* aligned = HeapMonitorAllocate(100, 256);
    ASSERT_NE(block, nullptr);
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 256, 0u);
    EXPECT_EQ(HeapBlockCount(), blocks + 2);
    // At least 1000 + 100 bytes are expected, which leaves the counter free to include more than
    // was asked for.
    EXPECT_GE(HeapByteCount(), bytes + 1100);
    HeapMonitorRelease(block);
    HeapMonitorRelease(aligned);
    EXPECT_EQ(HeapBlockCount(), blocks);
    // The exact base has to return, so a release must subtract just what its allocation added.
    EXPECT_EQ(HeapByteCount(), bytes);

    {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([] {
                // Four threads make 1000 balanced pairs each. An update lost between threads would
                // leave the counters off their base after the joins.
                for (int i = 0; i < 1000; ++i) HeapMonitorRelease(HeapMonitorAllocate(100, 0));
            });
        for (auto& t : threads) t.join();
    }
    EXPECT_EQ(HeapBlockCount(), blocks);
    EXPECT_EQ(HeapByteCount(), bytes);

    // A test binary keeps the standard operators: its own blocks are never counted.
    void* own = ::operator new[](1000);
    EXPECT_EQ(HeapBlockCount(), blocks);
    ::operator delete[](own);

    // Each counted block has been released by now, so the pair below is both allocated and
    // released with the monitor off.
    SetHeapMonitorOn(false);
    void* uncounted = HeapMonitorAllocate(1000, 0);
    EXPECT_EQ(HeapBlockCount(), blocks) << "off, nothing is counted";
    HeapMonitorRelease(uncounted);
    EXPECT_EQ(HeapBlockCount(), blocks);
}

// The switch may stand at any position and in any case, after "/" or "-", but it has to be the
// whole argument: "-HMX" doesn't count.
TEST(HeapMonitor, TheSwitchNeedsItsPrefix) {
    EXPECT_TRUE(HeapMonitorSwitch({"x", "/hm"}));
    EXPECT_TRUE(HeapMonitorSwitch({"-HM"}));
    EXPECT_TRUE(HeapMonitorSwitch({"/Hm"}));
    EXPECT_FALSE(HeapMonitorSwitch({"HM"}));
    EXPECT_FALSE(HeapMonitorSwitch({"-HMX"}));
}

}  // namespace
}  // namespace orinthe
