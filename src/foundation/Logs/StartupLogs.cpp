/*
 * Writes the start-up log through the log functions of AppLogs, with one atomic flag deciding
 * whether detail lines are kept. StartStartupLog has to run first, since it deletes whatever was
 * logged before it.
 */
#include "foundation/Logs/StartupLogs.h"

#include <atomic>

#include "foundation/Logs/AppLogs.h"
#include "foundation/Text/UserDates.h"
#include "platform/Clock.h"

namespace orinthe {
namespace {
std::atomic<bool> gDetailed{false};
}

void StartStartupLog(bool detailed) {
    gDetailed = detailed;
    RemoveLogFile(StartupLogFileName);
    std::string header = "Log created " + FormatDateTimeC(platform::Clock().Now()) + "\n";
    header += std::string("Detailed: ") + (detailed ? "True" : "False") + "\n";
    AppendToLogFile(StartupLogFileName, header);
}

void StartupLog(const std::string& line, bool isDetail) {
    if (isDetail && !gDetailed) return;
    AppendToLogFile(StartupLogFileName, line + "\n");
}

void StartupLogLines(const std::vector<std::string>& lines, bool isDetail) {
    if (isDetail && !gDetailed) return;
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    // One append for the whole batch keeps its lines together; an empty batch leaves the file
    // untouched.
    if (!text.empty()) AppendToLogFile(StartupLogFileName, text);
}

bool StartupLogDetailed() {
    return gDetailed;
}

}  // namespace orinthe
