/*
 * Ties each backup group's number to its source folder, its file rules and its two zips, one in
 * the work folder and one in the build folder below it. The number is an index into
 * kBackupDefinitions, and the folder switch has to follow the same order. Both zips of a group
 * share a name, so the clearing functions differ just in the folder they work on. The last two
 * functions load and save the path the user chose last.
 */
#include "maintenance/Backups/Core/BackupUtils.h"

#include <filesystem>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/IniFiles.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Backups/Core/BackupTypes.h"
#include "platform/Files.h"

namespace orinthe {

std::string BackupWorkFolder() {
    return GetDataFolder(dfBackups);
}

void DeleteGroupZips() {
    for (int32_t i = 0; i < kBackupGroupCount; ++i) platform::RemoveFile(GetBackupGroupZip(i));
    // An existing folder is no error here, but one that cannot be created throws.
    std::filesystem::create_directories(BackupWorkFolder());
}

namespace {
std::string BackupBuildFolder() {
    return BackupWorkFolder() + "create/";
}
}  // namespace

void DeleteBuildZips() {
    for (int32_t i = 0; i < kBackupGroupCount; ++i) platform::RemoveFile(GetBackupBuildZip(i));
    std::filesystem::create_directories(BackupBuildFolder());
}

void RemoveBuildFolder() {
    // The zips go first, so that the folder can be empty when its removal is tried.
    for (int32_t i = 0; i < kBackupGroupCount; ++i) platform::RemoveFile(GetBackupBuildZip(i));
    platform::RemoveFolder(BackupBuildFolder());
}

bool FindBackupGroup(const std::string& fileName, int32_t& index) {
    const std::string name = ExtractFileNamePart(fileName);
    for (int32_t i = 0; i < kBackupGroupCount; ++i) {
        // The whole name must match, including case: "sys.zip" gives 0, while "Sys.zip" and
        // "sys.zip.bak" match nothing. On false, index keeps its old value.
        if (name == std::string(kBackupDefinitions[i].Name) + ".zip") {
            index = i;
            return true;
        }
    }
    return false;
}

std::string GetBackupGroupFolder(int32_t index) {
    // The cases follow the table's order, so a group moved there must move here too.
    switch (index) {
        case 0:
            return GetUserFolder();
        case 1:
            return GetDataFolder(dfData);
        case 2:
            return GetDataFolder(dfDesktops);
        case 3:
            return GetDataFolder(dfDiscussion);
        case 4:
            return GetMorvaPath(cpMyDocuments);
        case 5:
            return GetMorvaPath(cpMyDownloads);
        default:
            throw EInternalException("BackupUtils: no backup group " + std::to_string(index));
    }
}

bool BackupGroupHolds(int32_t index, const std::string& relative) {
    if (index < 0 || index >= kBackupGroupCount)
        throw EInternalException("BackupUtils: no backup group " + std::to_string(index));
    const TBackupDefinition& definition = kBackupDefinitions[index];
    // A path ending in "/" names a folder, not a file.
    if (relative.empty() || relative.back() == '/') return false;
    // "sub/a.ini" is refused for group 0 but goes on to the masks for group 2, which is recursive.
    if (!definition.Recursive && relative.find('/') != std::string::npos) return false;
    // These names would pass the "*.ini" mask, so they are refused before it is tried. Group 0 is
    // not recursive, so relative is a bare file name by now.
    if (index == 0)
        for (const char* excluded : kSysExcluded)
            if (relative == excluded) return false;
    std::vector<std::string> masks;
    ExtractTokens(";", " ", definition.Masks, masks);
    // Masks see the file name alone: "notes/a.txt" is tested as "a.txt".
    const std::string name = ExtractFileNamePart(relative);
    for (const auto& mask : masks)
        if (FileMatchesMask(name, mask)) return true;
    return false;
}

std::string GetBackupGroupZip(int32_t index) {
    if (index < 0 || index >= kBackupGroupCount)
        throw EInternalException("BackupUtils: no backup group " + std::to_string(index));
    return BackupWorkFolder() + kBackupDefinitions[index].Name + ".zip";
}

std::string GetBackupBuildZip(int32_t index) {
    if (index < 0 || index >= kBackupGroupCount)
        throw EInternalException("BackupUtils: no backup group " + std::to_string(index));
    return BackupBuildFolder() + kBackupDefinitions[index].Name + ".zip";
}

TBackupLocation ReadBackupLocation() {
    const std::string file = GetDataFile(dfData, kBackupsIniName);
    TBackupLocation location;
    location.LastPath = BackupWorkFolder();
    // The default path drops the closing "/": "/data/backups/" becomes "/data/backups".
    if (!location.LastPath.empty()) location.LastPath.pop_back();
    if (!platform::FileExists(file)) return location;
    const TIniFile ini(platform::ReadWholeFile(file));
    location.LastPath = ini.ReadValue(kBackupsSection, "LastPath").value_or(location.LastPath);
    return location;
}

void WriteBackupLocation(const TBackupLocation& location) {
    const std::string file = GetUserDataFile(dfData, kBackupsIniName);
    // Starts from the existing text, so that other entries in the file are carried over.
    TIniFile ini(platform::FileExists(file) ? platform::ReadWholeFile(file) : "");
    ini.WriteValue(kBackupsSection, "LastPath", location.LastPath);
    // The drive is written as a fixed 2, whatever location.LastDrive holds.
    ini.WriteValue(kBackupsSection, "LastDrive", "2");
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    platform::WriteFileAtomic(file, ini.Text());
}

}  // namespace orinthe
