// Start-up times for profiling the launch. With the environment variable ORINTHE_STARTUP_TRACE
// set (to anything but "" or "0"), StartupTrace writes "startup <seconds> <what>" to stderr,
// the seconds counted from the start of the process; without it, it does nothing.
//
// Thread-safety: any thread (one line is one write).
#pragma once

#include <string>

namespace orinthe {

inline constexpr const char* kStartupTraceVariable = "ORINTHE_STARTUP_TRACE";

bool StartupTraceOn();
void StartupTrace(const std::string& what);
// Seconds from the process start to now, from the process's start time in /proc/self/stat
// (to its clock-tick resolution); the seconds since the first call when that cannot be read.
double SecondsSinceProcessStart();
// The start time (field 22, in clock ticks since boot) of a /proc/<pid>/stat line; -1 when the
// line is not one.
long long ProcessStartTicks(const std::string& statLine);

}  // namespace orinthe
