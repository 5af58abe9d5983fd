/*
 * Appends time-stamped lines to the update log and resolves where that log is kept. One mutex
 * guards both the chosen name and the appends, so lines from different threads do not mix.
 */
#include "maintenance/Updates/Core/UpdrellGlobals.h"

#include <fstream>
#include <mutex>

#include "foundation/Settings/DataPaths.h"
#include "foundation/Text/UserDates.h"
#include "platform/Clock.h"
#include "platform/Files.h"

namespace orinthe {

namespace {
std::mutex LogMutex;
std::string LogFileName;
}

std::string UpdrellLogFileName() {
    std::lock_guard lock(LogMutex);
    return LogFileName.empty() ? GetUserFolder() + kUpdrellLogName : LogFileName;
}

void SetUpdrellLogFileName(const std::string& fileName) {
    std::lock_guard lock(LogMutex);
    LogFileName = fileName;
}

void WriteUpdrellLog(const std::string& text) {
    const std::string stamp = FormatShortDateLongTime(platform::Clock().Now());
    // Fetched before the lock below: UpdrellLogFileName takes the same non-recursive mutex, so
    // calling it under that lock would deadlock.
    const std::string file = UpdrellLogFileName();
    std::lock_guard lock(LogMutex);
    std::ofstream log(file, std::ios::app | std::ios::binary);
    log << stamp << ": " << text << "\n";
}

void ResetUpdrellLog() {
    platform::RemoveFile(UpdrellLogFileName());
}

}  // namespace orinthe
