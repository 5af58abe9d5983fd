// The work of the "Restore Wizard": finds the backup files ("or3b_*.zip") in a folder, lists
// the groups a backup holds (in archive order), extracts the chosen group zips into the backup
// work folder and writes their list to "restore.dat" in the user folder. The restart that
// follows restores them (FileRestorers) before any setting is read.
//
// Thread-safety: blocking functions for one thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace orinthe {

inline constexpr const char* kRestoreListName = "restore.dat";
// The staging folders of the extraction in the backup work folder: ".extract-XXXXXX".
inline constexpr const char* kExtractPrefix = ".extract-";
inline constexpr const char* kBackupFileMask = "or3b_*.zip";
inline constexpr const char* kNoBackupFilesText = "This disk/path does not contain any backup files.";

struct TBackupFileEntry {
    std::string FileName;
    std::chrono::system_clock::time_point Date;
};

// The backup files of the folder (files only), newest first.
std::vector<TBackupFileEntry> ScanBackupSource(const std::string& folder);
// The file selection page is shown only for two backups or more.
inline bool ShowBackupSelection(size_t backupCount) { return backupCount >= 2; }
// The groups of the backup, in archive order. Raises platform::EZipError for a damaged file.
std::vector<int32_t> ListBackupGroups(const std::string& backupFile);
// Extracts the chosen groups' zips into the work folder (after DeleteGroupZips) and writes their
// full names to "restore.dat"; returns them. Raises on a failure, and then writes no list.
std::vector<std::string> ExtractBackupGroups(const std::string& backupFile,
                                             const std::vector<int32_t>& groups);

}  // namespace orinthe
