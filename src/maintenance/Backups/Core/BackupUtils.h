// The helpers the backup and the restore share: the group folders, the group zips in the backup
// work folder, and "backups.ini" (the last target or source the user chose).
//
// Group folders: "sys" is the first level of the user folder (the program's ini files, without
// the files the update keeps there), "brp" the Data folder, "desktops" the desktops folder,
// "community" the discussion folder, "mydocs" and "mydownloads" the library's folders of those
// names. A group whose folder is not known has an empty folder.
//
// Thread-safety: pure functions of the environment and the library paths (GUI thread).
#pragma once

#include <cstdint>
#include <string>

namespace orinthe {

inline constexpr const char* kBackupsIniName = "backups.ini";
inline constexpr const char* kBackupsSection = "Backups";
// Files of the user folder that belong to the program update, never to a backup.
inline constexpr const char* kSysExcluded[] = {"versions.ini", "updateinstaller.ini"};

// The backup work folder, ending with "/".
std::string BackupWorkFolder();
// Deletes every group zip from the work folder and makes sure the folder exists.
void DeleteGroupZips();
// The group whose name + ".zip" equals the file name part of FileName.
bool FindBackupGroup(const std::string& fileName, int32_t& index);
// The group's folder, ending with "/"; empty when it is not known. Raises EInternalException
// for an index outside the table.
std::string GetBackupGroupFolder(int32_t index);
// The work folder's zip of the group: where a restore extracts it and "restore.dat" names it.
std::string GetBackupGroupZip(int32_t index);
// Where a new backup builds the group's zip: a folder of its own below the work folder, so that
// making (or abandoning) a backup never touches the zips of a pending restore.
std::string GetBackupBuildZip(int32_t index);
// Deletes every zip a backup builds and makes sure their folder exists.
void DeleteBuildZips();
// Deletes every zip a backup builds and their folder, when nothing else is left in it.
void RemoveBuildFolder();
// True when a backup of the group takes the file at Relative ("/"-separated, below the group
// folder): its name matches one of the group's masks, it lies on the first level unless the group
// is recursive, and it is none of the files the group leaves out. A restore places nothing else.
bool BackupGroupHolds(int32_t index, const std::string& relative);

// 0 drive A, 1 drive B, 2 other path; there are no floppy drives here, so a stored 0 or 1 reads
// as 2.
struct TBackupLocation {
    std::string LastPath;
    int32_t LastDrive = 2;
};
TBackupLocation ReadBackupLocation();
void WriteBackupLocation(const TBackupLocation& location);

}  // namespace orinthe
