/*
 * Keeps a text log in the user folder, adding a line stamped with local time per call and deleting
 * the file on reset. The file is opened anew for each write, and one mutex keeps writes and the
 * reset from overlapping.
 */
#include "maintenance/Downloads/UpdrellGlobals.h"

#include <ctime>
#include <fstream>
#include <mutex>

#include "foundation/Settings/DataPaths.h"
#include "platform/Files.h"

namespace orinthe {

namespace {
std::mutex LogMutex;
}

std::string UpdrellLogFileName() { return GetUserFolder() + kUpdrellLogName; }

void WriteUpdrellLog(const std::string& text) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%x %X", &local);
    std::lock_guard lock(LogMutex);
    std::ofstream log(UpdrellLogFileName(), std::ios::app | std::ios::binary);
    log << stamp << ": " << text << "\n";
}

void ResetUpdrellLog() {
    std::lock_guard lock(LogMutex);
    platform::RemoveFile(UpdrellLogFileName());
}

}  // namespace orinthe
