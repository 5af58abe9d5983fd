/*
 * Finds backup archives in a folder, reads which group zips one of them holds, and unpacks the
 * chosen ones for a later restore. Listing and extraction share one member test, so a group is
 * judged by the same rule in both. Extraction stages the zips in a temporary folder, copies them
 * into place and writes the list file last, so a failure on the way throws before any list is
 * written.
 */
#include "maintenance/Backups/Core/Restores.h"

#include <algorithm>
#include <filesystem>

#include "foundation/GlobalUtils.h"
#include "foundation/Settings/DataPaths.h"
#include "maintenance/Backups/Core/BackupUtils.h"
#include "platform/Files.h"
#include "platform/ZipArchives.h"

namespace orinthe {

namespace {

// The most bytes one group zip may have.
constexpr uint64_t kGroupZipLimit = uint64_t{8} << 30;

// The member's group, when its name is a group zip's (no folders).
bool MemberGroup(const platform::TZipMember& member, int32_t& group) {
    if (member.Kind != platform::TZipEntryKind::File) return false;
    const auto check = platform::CheckZipMemberName(member.Name);
    // A name inside a folder never counts, whatever its last part is.
    if (check.Refused || check.Path.find('/') != std::string::npos) return false;
    return FindBackupGroup(check.Path, group);
}

}  // namespace

std::vector<TBackupFileEntry> ScanBackupSource(const std::string& folder) {
    std::vector<TBackupFileEntry> entries;
    const std::string source = platform::WithTrailingSlash(folder);
    if (source.empty() || !platform::FolderExists(source)) return entries;
    for (const auto& entry : platform::ListFolder(source)) {
        if (entry.Kind != platform::TEntryKind::File || !FileMatchesMask(entry.Name, kBackupFileMask))
            continue;
        const auto date = platform::FileDate(source + entry.Name);
        // A file whose date cannot be read gets the clock's epoch, so it sorts behind all files
        // with a later date.
        entries.push_back({source + entry.Name, date.value_or(std::chrono::system_clock::time_point{})});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.Date > b.Date; });
    return entries;
}

std::vector<int32_t> ListBackupGroups(const std::string& backupFile) {
    const platform::TZipReader reader(backupFile);
    std::vector<int32_t> groups;
    for (const auto& member : reader.Members()) {
        int32_t group = -1;
        // A repeated group is listed once, at the place of its first member.
        if (MemberGroup(member, group) &&
            std::find(groups.begin(), groups.end(), group) == groups.end())
            groups.push_back(group);
    }
    return groups;
}

std::vector<std::string> ExtractBackupGroups(const std::string& backupFile,
                                             const std::vector<int32_t>& groups) {
    // Walking the archive's own list drops groups it lacks and keeps its order: asking for {5, 2,
    // 9} from an archive holding 2 then 5 gives {2, 5}.
    std::vector<int32_t> chosen;
    for (int32_t group : ListBackupGroups(backupFile))
        if (std::find(groups.begin(), groups.end(), group) != groups.end()) chosen.push_back(group);
    // Comes after the listing above, so a damaged archive raises while the earlier group zips are
    // still there.
    DeleteGroupZips();
    // Through the safe helper into a staging folder, so that nothing else of the backup lands
    // in the work folder.
    std::error_code error;
    std::filesystem::create_directories(BackupWorkFolder(), error);
    const std::string staging = platform::CreateTempFolder(BackupWorkFolder(), kExtractPrefix);
    std::vector<std::string> written;
    try {
        // Only the chosen groups' zips are unpacked: nothing else of the backup is written.
        platform::TZipExtractOptions options;
        options.Limit = kGroupZipLimit;
        options.Accept = [&chosen](const platform::TZipMember& member) {
            int32_t group = -1;
            return MemberGroup(member, group) &&
                   std::find(chosen.begin(), chosen.end(), group) != chosen.end();
        };
        platform::ExtractArchive(backupFile, staging, options);
        for (int32_t group : chosen) {
            const std::string target = GetBackupGroupZip(group);
            const std::string name = ExtractFileNamePart(target);
            // The staged file is looked up by the target's file name; a group without one is left
            // out of the list.
            if (!platform::FileExists(staging + name)) continue;
            platform::CopyFileAtomic(staging + name, target, true);
            written.push_back(target);
        }
    } catch (...) {
        // The error_code overload keeps a failed cleanup from replacing the exception being
        // rethrown.
        std::filesystem::remove_all(staging, error);
        throw;
    }
    std::filesystem::remove_all(staging, error);
    std::string list;
    for (const auto& file : written) list += file + "\n";
    // With no group extracted, the list is still written, but empty.
    platform::WriteFileAtomic(GetUserFolder() + kRestoreListName, list);
    return written;
}

}  // namespace orinthe
