#include "shell/Startup/Core/StartupTraces.h"

#include <gtest/gtest.h>

#include <fstream>

namespace orinthe {
namespace {

TEST(ProcessStartTicks, ReadsField22AfterTheCommandName) {
    // Fields 3 to 21 are "S 1 2 ... 19"; the start time follows.
    const std::string middle = "S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 ";
    struct Case {
        std::string line;
        long long ticks;  // -1: not a stat line
    } cases[] = {
        {"1234 (orinthe) " + middle + "98765 4096 0", 98765},
        // A command name may hold blanks and parentheses; only the last ')' ends it.
        {"1234 (a) b (c)) " + middle + "42 4096", 42},
        {"1234 (orinthe) " + middle + "0", 0},
        {"1234 (orinthe) S 1 2", -1},
        {"1234 (orinthe) " + middle + "-5", -1},
        {"1234 (orinthe) " + middle + "later", -1},
        {"no command name", -1},
        {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ProcessStartTicks(c.line), c.ticks) << c.line;
}

TEST(ProcessStartTicks, ReadsThisProcess) {
    std::ifstream in("/proc/self/stat");
    std::string line;
    std::getline(in, line);
    EXPECT_GT(ProcessStartTicks(line), 0);
    // Counted from the process start: the test runner has been running for a while already.
    const double first = SecondsSinceProcessStart();
    EXPECT_GT(first, 0.0);
    EXPECT_GE(SecondsSinceProcessStart(), first);
}

}  // namespace
}  // namespace orinthe
