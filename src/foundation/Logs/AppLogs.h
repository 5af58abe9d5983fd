// The program's logs: the application log, kept in memory from start-up on for the log viewer,
// and the debug log file "or3log.txt", to which any part may append indented lines. The log files
// live in the log folder (the user's data folder unless set otherwise).
//
// Logging never raises: a log file that cannot be written is skipped, and the first failure for
// each file is reported once on stderr. Every function may be called from any thread.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace orinthe {

// Application log ------------------------------------------------------------------------------

// Creates the log and writes its header. Lines added before this are ignored.
void InitAppLog();
// Adds a line as it stands, indented by two blanks per level above 0. Does nothing before
// InitAppLog.
void AddAppLog(const std::string& line, int level = 0);
// Adds a printf-style formatted line. The format must be the program's own text, never outside
// input: pass outside text through AddAppLog.
void AddAppLogFmt(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AddAppLogEmptyLine();
// The lines so far (empty before InitAppLog).
std::vector<std::string> GetAppLog();
void FreeAppLog();

// Log folder -----------------------------------------------------------------------------------

// Sets the folder of the log files ("/" is appended when missing); empty restores the default,
// the user's data folder.
void SetLogFolder(const std::string& folder);
// The folder of the log files, ending with "/".
std::string GetLogFolder();
// The full name of a log file: the log folder + the file-name part of Name.
std::string GetLogFileName(const std::string& name);

// Appends Text to the log file Name, creating the folder and the file when missing. Text lands
// whole or not at all: a write that fails (a full disk) leaves the file as it was, and a file
// made for it is removed again. Returns false when the file could not be written (reported once
// on stderr); never raises.
bool AppendToLogFile(const std::string& name, const std::string& text);
// Deletes the log file Name when it exists; never raises.
void RemoveLogFile(const std::string& name);

// A fixed date and time in local time, for files the program or its maker reads back (crash
// reports, the search log): "2024-03-05 14:07:09"; with OmitMidnight the time is left out when
// it is exactly midnight. What the user reads takes the user's format (UserDates).
std::string FormatLogDateTime(std::chrono::system_clock::time_point time,
                              bool omitMidnight = false);

// Debug log ------------------------------------------------------------------------------------

inline constexpr const char* DebugLogFileName = "or3log.txt";

// Deletes the debug log Name ("or3log.txt" when empty) when it exists.
void DeleteLogFile(const std::string& name = "");
// Appends Line to the debug log Name ("or3log.txt" when empty), indented by two blanks per level
// above 0.
void AppendLogLine(const std::string& line, int level = 0, const std::string& name = "");

}  // namespace orinthe
