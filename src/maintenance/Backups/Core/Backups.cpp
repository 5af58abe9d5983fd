/*
 * Makes a backup in two steps that share FOuterZip. BuildZips writes one zip per group and packs
 * these into a temporary outer zip; CopyToTarget then copies that file to the user's folder under
 * a free name. BuildZips must have succeeded before CopyToTarget is called. It reports failures by
 * exception, while CopyToTarget turns those of the copy into a message.
 */
#include "maintenance/Backups/Core/Backups.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "foundation/GlobalUtils.h"
#include "foundation/Settings/DataPaths.h"
#include "maintenance/Backups/Core/BackupTypes.h"
#include "maintenance/Backups/Core/BackupUtils.h"
#include "platform/Files.h"
#include "platform/ZipArchives.h"

namespace orinthe {

namespace fs = std::filesystem;

namespace {

// Adds the files of folder + relative that match, in name order.
void AddFiles(platform::TZipWriter& zip, int32_t group, const std::string& folder,
              const std::string& relative) {
    // The paths are joined without adding a separator, so folder must end in a slash and relative
    // must be empty or end in one. With relative "a/" the entry "b.html" is stored as "a/b.html".
    const TBackupDefinition& definition = kBackupDefinitions[group];
    auto entries = platform::ListFolder(folder + relative);
    // Sorting makes the order of the members independent of the order in which the file system
    // lists them.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.Name < b.Name; });
    for (const auto& entry : entries) {
        const std::string path = relative + entry.Name;
        if (entry.Kind == platform::TEntryKind::Folder && definition.Recursive)
            AddFiles(zip, group, folder, path + "/");
        else if (entry.Kind == platform::TEntryKind::File && BackupGroupHolds(group, path))
            zip.AddFile(path, folder + path);
    }
}

}  // namespace

std::string NumberedBackupName(const std::string& folder,
                               std::chrono::system_clock::time_point date) {
    const std::time_t time = std::chrono::system_clock::to_time_t(date);
    std::tm local{};
    localtime_r(&time, &local);
    // With "-1" and "-2" present in the folder the answer ends in "-3". The name is not reserved,
    // merely free at the time of the test.
    for (int n = 1;; ++n) {
        char name[64];
        // tm_mon counts from 0 and tm_year from 1900: the values 2, 5 and 121 give
        // "or3b_03052021-1.zip" for n = 1.
        std::snprintf(name, sizeof name, "or3b_%02d%02d%04d-%d.zip", local.tm_mon + 1,
                      local.tm_mday, local.tm_year + 1900, n);
        if (!platform::EntryExists(folder + name)) return name;
    }
}

TBackupWork::~TBackupWork() {
    // An exception must not leave a destructor, and after one the outer zip below is still
    // removed.
    try {
        RemoveBuildFolder();
    } catch (const std::exception&) {
    }
    if (!FOuterZip.empty()) platform::RemoveFile(FOuterZip);
}

void TBackupWork::BuildZips(const std::vector<int32_t>& groups) {
    DeleteBuildZips();
    FIncluded.clear();
    // Walking the table instead of the argument gives table order and drops duplicates and unknown
    // numbers: {5, 2, 2} is handled as 2, 5.
    for (int32_t group = 0; group < kBackupGroupCount; ++group) {
        if (std::find(groups.begin(), groups.end(), group) == groups.end()) continue;
        const std::string folder = GetBackupGroupFolder(group);
        if (folder.empty() || !platform::FolderExists(folder)) continue;
        platform::TZipWriter zip(GetBackupBuildZip(group));
        AddFiles(zip, group, folder, "");
        zip.Commit();
        // Recorded after Commit, since the outer zip below is packed from this list and needs
        // finished files.
        FIncluded.push_back(group);
    }
    // FOuterZip is the only record of the former file, so that file has to go before the name is
    // overwritten.
    if (!FOuterZip.empty()) platform::RemoveFile(FOuterZip);
    FOuterZip = platform::CreateTempFile(platform::TempFolder(), "or3");
    platform::TZipWriter outer(FOuterZip);
    for (int32_t group : FIncluded)
        outer.AddFile(std::string(kBackupDefinitions[group].Name) + ".zip",
                      GetBackupBuildZip(group));
    outer.Commit();
}

std::string TBackupWork::CopyToTarget(const std::string& folder,
                                      const std::function<bool()>& confirmCreate,
                                      std::chrono::system_clock::time_point now,
                                      std::string& writtenFile) {
    const std::string target = platform::WithTrailingSlash(folder);
    if (target.empty()) return kUnusablePathText;
    // Without a confirmCreate function a missing folder is not created, and the call ends with the
    // unusable path message.
    if (!platform::FolderExists(target) && confirmCreate && confirmCreate()) {
        std::error_code error;
        fs::create_directories(target, error);
    }
    if (!platform::FolderExists(target)) return kUnusablePathText;
    const std::string file = target + NumberedBackupName(target, now);
    try {
        platform::CopyFileAtomic(FOuterZip, file, true);
        // Inside the same try as the copy: if the readme cannot be written, the backup just copied
        // is removed too, so an error message means that no new backup remains.
        platform::WriteFileAtomic(target + kBackupReadmeName, kBackupReadmeText);
    } catch (const std::exception& e) {
        platform::RemoveFile(file);
        return FormatText(kBackupWriteErrorText, e.what());
    }
    writtenFile = file;
    return "";
}

}  // namespace orinthe
