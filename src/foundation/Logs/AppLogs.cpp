/*
 * Keeps two kinds of log: a list of lines in memory, and text files in the log folder. AddAppLog
 * and its variants feed the list, which exists between InitAppLog and FreeAppLog; lines added
 * outside that span are dropped. AppendLogLine formats a line and passes it to AppendToLogFile,
 * which adds it whole or reports failure. Both kinds share one lock, which also keeps file entries
 * from different threads of the program apart.
 */
#include "foundation/Logs/AppLogs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "foundation/GlobalUtils.h"
#include "foundation/Program/Versioning.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Text/UserDates.h"
#include "platform/Clock.h"

namespace orinthe {
namespace {

// Guards the three variables below and the file operations. It is not recursive: code holding it
// must use AddLineLocked, since AddAppLog would block on it.
std::mutex gLock;
std::unique_ptr<std::vector<std::string>> gAppLog;
std::string gLogFolder;
// Files whose failure has already been reported; a log that fails on each entry thus gives one
// message on stderr instead of a flood.
std::set<std::string> gReportedFiles;

std::string DefaultLogFolder() {
    return GetUserFolder();
}

// Two blanks per level, so level 2 gives four; zero and negative levels give none.
std::string Indent(int level) {
    return std::string(level > 0 ? 2 * level : 0, ' ');
}

// Caller holds gLock.
void AddLineLocked(const std::string& line, int level) {
    if (gAppLog) gAppLog->push_back(Indent(level) + line);
}

// Caller holds gLock.
void ReportOnce(const std::string& file, const std::string& what) {
    if (!gReportedFiles.insert(file).second) return;
    std::fprintf(stderr, "orinthe: cannot write the log %s: %s\n", file.c_str(), what.c_str());
}

// A write may take only part of the text, so the loop goes on from where it stopped, and it
// repeats a call interrupted by a signal. On false, errno still holds the cause, which the caller
// saves.
bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// Starts a fresh list; a second call discards the lines collected so far.
void InitAppLog() {
    std::vector<std::string> header = {
        "App Startup at " + FormatShortDateLongTime(platform::Clock().Now()),
        "OS Version: " + GetOSName(), "Install dir: " + ProgramFileName(), ""};
    std::lock_guard lock(gLock);
    gAppLog = std::make_unique<std::vector<std::string>>(std::move(header));
}

void AddAppLog(const std::string& line, int level) {
    std::lock_guard lock(gLock);
    AddLineLocked(line, level);
}

void AddAppLogFmt(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The measuring pass uses up its argument list, so it gets a copy and the original is left for
    // the real pass.
    va_list copy;
    va_copy(copy, args);
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (size > 0) {
        // One extra byte takes the terminating null that vsnprintf writes. For "%d items" with 12,
        // size is 8, the buffer 9, and the line is cut back to 8.
        line.resize(static_cast<size_t>(size) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
        line.resize(static_cast<size_t>(size));
    }
    va_end(args);
    AddAppLog(line, level);
}

void AddAppLogEmptyLine() {
    AddAppLog("");
}

std::vector<std::string> GetAppLog() {
    std::lock_guard lock(gLock);
    return gAppLog ? *gAppLog : std::vector<std::string>{};
}

void FreeAppLog() {
    std::lock_guard lock(gLock);
    gAppLog.reset();
}

void SetLogFolder(const std::string& folder) {
    std::lock_guard lock(gLock);
    gLogFolder = platform::WithTrailingSlash(folder);
}

std::string GetLogFolder() {
    std::lock_guard lock(gLock);
    return gLogFolder.empty() ? DefaultLogFolder() : gLogFolder;
}

// Directories in the name are dropped: "a/b.log" becomes "b.log" in the log folder. A name such as
// "a/" leaves the bare folder, which the trailing-slash tests below catch.
std::string GetLogFileName(const std::string& name) {
    return GetLogFolder() + std::filesystem::path(name).filename().string();
}

bool AppendToLogFile(const std::string& name, const std::string& text) {
    // Must come before the lock, because GetLogFolder takes gLock itself.
    const std::string file = GetLogFileName(name);
    std::lock_guard lock(gLock);
    if (file.empty() || file.back() == '/') {
        ReportOnce(file, "no file name");
        return false;
    }
    std::error_code ec;
    // The result is not looked at here; a folder that could not be made shows up as a failed open.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    // A file this call makes is made by it alone, so that a failed write can take it back.
    bool made = false;
    // Opening without O_CREAT first, then with O_EXCL, tells an existing file from a new one.
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        made = fd >= 0;
    }
    if (fd < 0) {
        ReportOnce(file, std::strerror(errno));
        return false;
    }
    // Remembers the old end of the file as the point to cut back to. When it cannot be found,
    // nothing is written.
    const off_t before = ::lseek(fd, 0, SEEK_END);
    bool written = before >= 0 && WriteAll(fd, text);
    // Saved at once, as the clean-up calls below may overwrite errno.
    int error = errno;
    // What could not be written whole is taken back: no empty file, no half entry.
    if (!written) {
        if (made)
            ::unlink(file.c_str());
        else if (before >= 0 && ::ftruncate(fd, before) != 0)
            AddLineLocked("The log " + file + " could not be cut back: " + std::strerror(errno),
                          0);
    }
    // Some file systems report a failed write only on closing, so an error here also counts as
    // failure. If the write had already failed, its own error is kept for the report.
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
        if (made) ::unlink(file.c_str());
    }
    if (!written) ReportOnce(file, std::strerror(error));
    return written;
}

void RemoveLogFile(const std::string& name) {
    const std::string file = GetLogFileName(name);
    std::lock_guard lock(gLock);
    if (file.empty() || file.back() == '/') return;
    std::error_code ec;
    // A file that does not exist is no error for remove, so deleting a log twice reports nothing.
    std::filesystem::remove(file, ec);
    if (ec) ReportOnce(file, ec.message());
}

std::string FormatLogDateTime(std::chrono::system_clock::time_point time, bool omitMidnight) {
    std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    // The fraction of a second counts too: half a second past midnight is still written with its
    // time, even with omitMidnight.
    bool midnight = local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0 &&
                    time.time_since_epoch() % std::chrono::seconds(1) == std::chrono::seconds(0);
    const char* format = omitMidnight && midnight ? "%Y-%m-%d" : "%Y-%m-%d %H:%M:%S";
    size_t n = std::strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}

void DeleteLogFile(const std::string& name) {
    RemoveLogFile(name.empty() ? DebugLogFileName : name);
}

// Indent, line and line break go out as one text, so a failed write cannot leave a line without
// its end.
void AppendLogLine(const std::string& line, int level, const std::string& name) {
    AppendToLogFile(name.empty() ? DebugLogFileName : name, Indent(level) + line + "\n");
}

}  // namespace orinthe
