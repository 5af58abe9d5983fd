// The application log: lines kept in memory from start-up on, shown by the log viewer.
// Written from the GUI thread only.
#pragma once

#include <string>
#include <vector>

namespace orinthe {

// Creates the log and writes its header. Lines added before this are ignored.
void InitAppLog();
// Adds a line, indented by two blanks per level above 0. Does nothing before InitAppLog.
void AddAppLog(const std::string& line, int level = 0);
void AddAppLogEmptyLine();
// The lines so far (empty before InitAppLog).
std::vector<std::string> GetAppLog();
void FreeAppLog();

}  // namespace orinthe
