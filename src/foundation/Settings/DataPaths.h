// The program's data folders. Two roots: the program folder (the executable's folder in the
// build tree, <prefix>/share/orinthe/ when installed, or ORINTHE_HOME), which holds what ships
// and is read only, and the user folder ($XDG_DATA_HOME/orinthe/, or ORINTHE_USER_HOME), which
// takes everything the program writes, at the same relative place it would have had below the
// program folder.
//
// Folders the program writes into (Data, Cache, Discussion, Downloads, Desktops) are handed out
// under the user folder; Help and the program folder itself under the program folder; the backup
// folder below the user's documents. GetDataFile finds a file in the user's place first, then in
// the shipped place, and otherwise names the user's place, where the program will create it.
// Code that writes a file uses GetUserDataFile. Every folder ends with "/"; nothing is created
// here.
//
// Thread-safety: pure functions of the environment (platform/Environment.h); safe from any
// thread while the environment stays in place.
#pragma once

#include <cstdint>
#include <string>

namespace orinthe {

// Index of a data folder; 4 is not used.
using TDataFolder = int32_t;
inline constexpr TDataFolder dfData = 0;
inline constexpr TDataFolder dfCache = 1;
inline constexpr TDataFolder dfDiscussion = 2;
inline constexpr TDataFolder dfHelp = 3;
inline constexpr TDataFolder dfProgram = 5;
inline constexpr TDataFolder dfBackups = 6;
inline constexpr TDataFolder dfDownloads = 7;
inline constexpr TDataFolder dfDesktops = 8;

// Where an installation keeps the shipped files and the helper programs, relative to the folder
// of the installed program file (set by the build to match its install rules).
#ifndef ORINTHE_INSTALLED_DATA_FROM_PROGRAM
#define ORINTHE_INSTALLED_DATA_FROM_PROGRAM "../share/orinthe/"
#endif
#ifndef ORINTHE_INSTALLED_HELPERS_FROM_PROGRAM
#define ORINTHE_INSTALLED_HELPERS_FROM_PROGRAM "../lib/orinthe/"
#endif
inline constexpr const char* kInstalledDataFromProgram = ORINTHE_INSTALLED_DATA_FROM_PROGRAM;
inline constexpr const char* kInstalledHelpersFromProgram = ORINTHE_INSTALLED_HELPERS_FROM_PROGRAM;

// The folder of the running program file.
std::string GetProgramFileFolder();
// True when the program runs from an installation: no ORINTHE_HOME, no "Data/" beside the
// program file (the build tree has one) and the installed data folder exists.
bool IsInstalledLayout();
// The folder of what ships: ORINTHE_HOME; for an installed program the installed data folder
// (<prefix>/share/orinthe/); otherwise the program file's folder (the build tree).
std::string GetProgramFolder();
// The folder of the helper programs ("orinthe-restart", "orinthe-updateinstaller"): ORINTHE_HOME;
// for an installed program <prefix>/lib/orinthe/; otherwise the program file's folder.
std::string GetHelperFolder();
// $XDG_DATA_HOME/orinthe/ (XDG_DATA_HOME defaulting to ~/.local/share), or ORINTHE_USER_HOME.
std::string GetUserFolder();

// The data folder of the index; raises EInternalException for an index outside the table.
std::string GetDataFolder(TDataFolder Index);
// The place of the index below the program folder (what ships).
std::string GetProgramDataFolder(TDataFolder Index);
// The place of the index below the user folder (where the program writes).
std::string GetUserDataFolder(TDataFolder Index);

// The data folder + the file-name part of FileName ("/" and "\" both end a folder part). For a
// folder that has a shipped and a user place, the user's file when it exists, else the shipped
// file when that exists, else the user's place. The file need not exist.
std::string GetDataFile(TDataFolder Index, const std::string& FileName);
// The user's place of the file, for writing it.
std::string GetUserDataFile(TDataFolder Index, const std::string& FileName);

// The user's documents folder (XDG_DOCUMENTS_DIR, else the home folder).
std::string GetMyDocumentsFolder();

// The file-name part of a name, after the last "/" or "\".
std::string ExtractFileNamePart(const std::string& FileName);

}  // namespace orinthe
