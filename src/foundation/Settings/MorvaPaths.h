// The four library folders (shared, library, my documents, my downloads). On Windows they were
// machine-wide registry values under "\Software\Morva\"; here they are the same value names in
// the section "[Morva]" of the ini file $XDG_CONFIG_HOME/orinthe/registry.ini (or the file named
// by ORINTHE_REGISTRY). Without a library folder there, the library that ships with the program
// serves. Every folder handed out ends with "/", or is empty.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdint>
#include <string>

namespace orinthe {

enum TMorvaPath : uint8_t { cpShared = 0, cpLibrary = 1, cpMyDocuments = 2, cpMyDownloads = 3 };

// The section of the registry file that stands for the registry key.
inline constexpr const char* kMorvaPathsSection = "Morva";

// The registry file's name.
std::string MorvaPathsFileName();
// The value name of a folder ("SharedFolder", "LibraryFolder", ...).
std::string MorvaPathValueName(TMorvaPath Path);

// Reads the four folders. False when the registry file or its section is missing or cannot be
// read; the folders then stay as they were. A missing or empty value gives an empty folder.
bool InitMorvaPaths();
// The folder, ending with "/", or empty.
std::string GetMorvaPath(TMorvaPath Path);
// Stores the folder (with a "/" added; an empty folder stays empty) and writes the four values
// at once, or at the end of the update when inside one. The result of the write, true inside
// an update.
bool SetMorvaPath(TMorvaPath Path, const std::string& Folder);
// Writes the four values as they are, creating the file when missing. False when it cannot be
// written (or exists but cannot be read, so that nothing else in it is lost).
bool WriteMorvaPaths();
// Updates nest; the outermost end writes the values when one changed since (the result of the
// write; true otherwise). An unbalanced end leaves the count at 0.
void BeginMorvaPathsUpdate();
bool EndMorvaPathsUpdate();

// The library that ships with the program, read only: <program folder>library/.
std::string ShippedLibraryFolder();
// When no library folder is known (the registry file is missing, or names none) and the shipped
// library exists, takes it as the library folder; every other folder still empty gets its place
// below the user folder ("Shared/", "MyDocuments/", "MyDownloads/"), so that nothing is written
// beside the shipped books. Nothing is written to the registry file. False, changing nothing,
// when a library folder is known, the registry file exists but cannot be read, or nothing ships.
bool UseShippedLibrary();
// True when the library folder is the shipped library.
bool IsShippedLibrary();

// The shared folder + Name + "/" (no second "/" when Name ends with one). Empty while the shared
// folder is not known or not a full path: files never land in the working folder.
std::string SharedFolderPath(const std::string& Name);
// SharedFolderPath(Name) + FileName; empty when that is.
std::string SharedFilePath(const std::string& Name, const std::string& FileName);

// Forgets the folders and any open update, as at program start (for tests).
void ResetMorvaPaths();

}  // namespace orinthe
