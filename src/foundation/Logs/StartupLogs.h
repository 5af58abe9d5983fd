// The start-up log "startup.log" in the log folder: recreated at every start, one line per
// start-up step. Lines marked as details are written only when the log was started detailed.
// Never raises (see AppLogs.h). May be called from any thread.
#pragma once

#include <string>
#include <vector>

namespace orinthe {

inline constexpr const char* StartupLogFileName = "startup.log";

// Keeps the detailed flag, deletes the old log and writes its two header lines: "Log created "
// with the current date and time, and "Detailed: True" or "Detailed: False".
void StartStartupLog(bool detailed);
// Appends Line unless IsDetail is set and the log is not detailed.
void StartupLog(const std::string& line, bool isDetail = false);
// Appends every line under the same rule.
void StartupLogLines(const std::vector<std::string>& lines, bool isDetail = false);
// The detailed flag given to StartStartupLog (false before).
bool StartupLogDetailed();

}  // namespace orinthe
