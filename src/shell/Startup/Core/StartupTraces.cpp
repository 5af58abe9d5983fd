/*
 * Measures time since the process started and writes it as trace lines to stderr. The start comes
 * from /proc/self/stat in clock ticks, is turned into seconds on the boot clock and is kept after
 * the first call, so a later call only reads the clock and subtracts.
 */
#include "shell/Startup/Core/StartupTraces.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace orinthe {

namespace {

// Seconds on the boot clock, which the process start time of /proc counts in.
double BootSeconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double ProcessStartSeconds() {
    std::ifstream in("/proc/self/stat");
    std::string line;
    std::getline(in, line);
    const long long ticks = ProcessStartTicks(line);
    const long perSecond = sysconf(_SC_CLK_TCK);
    // Either failure becomes -1, which SecondsSinceProcessStart takes as "unknown". With 100 ticks
    // a second, 12345 ticks give 123.45 seconds.
    if (ticks < 0 || perSecond <= 0) return -1;
    return static_cast<double>(ticks) / static_cast<double>(perSecond);
}

}  // namespace

long long ProcessStartTicks(const std::string& statLine) {
    // The command name (field 2) stands in parentheses and may hold blanks and ')'.
    const auto close = statLine.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(statLine.substr(close + 1));
    std::string field;
    // Fields 3 to 21, then the start time.
    for (int i = 3; i <= 21; ++i)
        if (!(fields >> field)) return -1;
    long long ticks = -1;
    if (!(fields >> ticks) || ticks < 0) return -1;
    return ticks;
}

bool StartupTraceOn() {
    // The environment is read once, at the first call; a later change of the variable has no
    // effect.
    static const bool on = [] {
        const char* value = std::getenv(kStartupTraceVariable);
        return value && *value && std::string(value) != "0";
    }();
    return on;
}

double SecondsSinceProcessStart() {
    // Without a start time from /proc, this first call becomes the zero point, so it returns about
    // 0.
    static const double start = [] {
        const double fromProc = ProcessStartSeconds();
        return fromProc >= 0 ? fromProc : BootSeconds();
    }();
    return BootSeconds() - start;
}

void StartupTrace(const std::string& what) {
    if (!StartupTraceOn()) return;
    // The line is put together first so that one fwrite emits it whole, for example "startup 0.532
    // show".
    const std::string line = "startup " + [] {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", SecondsSinceProcessStart());
        return std::string(text);
    }() + " " + what + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace orinthe
