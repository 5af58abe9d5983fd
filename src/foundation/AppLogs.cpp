/*
 * Holds the log lines in one vector, whose pointer is null before InitAppLog and again after
 * FreeAppLog.
 */
#include "foundation/AppLogs.h"

#include <memory>

namespace orinthe {
namespace {
std::unique_ptr<std::vector<std::string>> gAppLog;
}

void InitAppLog() { gAppLog = std::make_unique<std::vector<std::string>>(); }

void AddAppLog(const std::string& line, int level) {
    if (!gAppLog) return;
    // Level 2 gives four blanks; zero and negative levels give none.
    gAppLog->push_back(std::string(level > 0 ? 2 * level : 0, ' ') + line);
}

void AddAppLogEmptyLine() { AddAppLog(""); }

std::vector<std::string> GetAppLog() { return gAppLog ? *gAppLog : std::vector<std::string>{}; }

void FreeAppLog() { gAppLog.reset(); }

}  // namespace orinthe
