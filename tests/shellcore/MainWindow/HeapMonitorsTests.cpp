// The heap counters of the program's operator new and delete, and the switch that shows them.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "shell/MainWindow/Core/HeapMonitors.h"

namespace orinthe {
namespace {

TEST(HeapMonitor, CountsBlocksAndBytesFromEveryThread) {
    const int64_t blocks = HeapBlockCount();
    const int64_t bytes = HeapByteCount();
    // Direct calls: a new-expression whose block is never used may be left out by the compiler.
    void* block = ::operator new[](1000);
    const int64_t blocksWith = HeapBlockCount();
    const int64_t bytesWith = HeapByteCount();
    ::operator delete[](block);
    EXPECT_EQ(blocksWith, blocks + 1);
    EXPECT_GE(bytesWith, bytes + 1000);
    EXPECT_EQ(HeapBlockCount(), blocks);
    EXPECT_EQ(HeapByteCount(), bytes);

    {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([] {
                for (int i = 0; i < 1000; ++i) delete new std::string(100, 'x');
            });
        for (auto& t : threads) t.join();
    }
    EXPECT_EQ(HeapBlockCount(), blocks);
    EXPECT_EQ(HeapByteCount(), bytes);
}

TEST(HeapMonitor, TheSwitchNeedsItsPrefix) {
    EXPECT_TRUE(HeapMonitorSwitch({"x", "/hm"}));
    EXPECT_TRUE(HeapMonitorSwitch({"-HM"}));
    EXPECT_TRUE(HeapMonitorSwitch({"/Hm"}));
    EXPECT_FALSE(HeapMonitorSwitch({"HM"}));
    EXPECT_FALSE(HeapMonitorSwitch({"-HMX"}));
}

}  // namespace
}  // namespace orinthe
