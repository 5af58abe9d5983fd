/*
 * Builds folder and file paths from a folder index and one of two roots, the program folder or the
 * user folder. The roots are worked out on each call from the environment, the executable's place
 * and, for the program root, a look at the disk; no result is kept here. The index supplies a
 * relative part to append to the root, except for backups, which lie below the documents folder
 * whichever root is asked for. Parts are joined as plain strings, so each folder has to end with
 * "/".
 */
#include "foundation/Settings/DataPaths.h"

#include <filesystem>

#include "foundation/Containers/GlobalTypes.h"
#include "platform/Environment.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

// The relative place of each index below a root; nullptr where the index has none.
const char* RelativeFolder(TDataFolder Index) {
    switch (Index) {
        case dfData:
            return "Data/";
        case dfCache:
            return "Cache/";
        case dfDiscussion:
            return "Discussion/";
        case dfHelp:
            return "Help/";
        case dfProgram:
            // Empty rather than nullptr: this index is the root itself, which is a valid answer.
            return "";
        case dfDownloads:
            return "Downloads/";
        case dfDesktops:
            return "Desktops/";
        default:
            // Reached by dfBackups as well as by unknown numbers; CheckedRelativeFolder tells the
            // two apart.
            return nullptr;
    }
}

// After this check a nullptr can only mean dfBackups, which is why the callers answer it with
// BackupFolder.
const char* CheckedRelativeFolder(TDataFolder Index) {
    const char* relative = RelativeFolder(Index);
    if (!relative && Index != dfBackups)
        throw EInternalException("DataPaths: invalid data folder index " + std::to_string(Index));
    return relative;
}

std::string BackupFolder() {
    return GetMyDocumentsFolder() + "Tolvane Backups/Orinthe 4/";
}

// A folder given relative to the program file's folder, as a plain absolute path.
std::string FromProgramFileFolder(const char* relative) {
    const std::filesystem::path folder = std::filesystem::path(GetProgramFileFolder()) / relative;
    // lexically_normal folds ".." in the text alone, without reading the disk or resolving
    // symbolic links: "/usr/bin/" with "../share/orinthe/" gives "/usr/share/orinthe/".
    return platform::WithTrailingSlash(folder.lexically_normal().string());
}

// Shipped folders stay under the program folder; the others are written into.
bool IsShipped(TDataFolder Index) {
    return Index == dfHelp || Index == dfProgram;
}

}  // namespace

std::string ExtractFileNamePart(const std::string& FileName) {
    size_t slash = FileName.find_last_of("/\\");
    // A name that ends with a separator gives an empty string.
    return slash == std::string::npos ? FileName : FileName.substr(slash + 1);
}

std::string GetProgramFileFolder() {
    std::string folder = std::filesystem::path(platform::ExecutablePath()).parent_path().string();
    // A program path without a folder part has an empty parent; "." then stands for the current
    // folder.
    return platform::WithTrailingSlash(folder.empty() ? std::string(".") : folder);
}

bool IsInstalledLayout() {
    if (!platform::GetEnv("ORINTHE_HOME").empty()) return false;
    const std::string folder = GetProgramFileFolder();
    // A "Data/" folder beside the program rules out an installation even when the installed data
    // folder also exists, so a build tree uses its own files.
    return !platform::FolderExists(folder + "Data/") &&
           platform::FolderExists(FromProgramFileFolder(kInstalledDataFromProgram));
}

std::string GetProgramFolder() {
    std::string home = platform::GetEnv("ORINTHE_HOME");
    if (!home.empty()) return platform::WithTrailingSlash(home);
    if (IsInstalledLayout()) return FromProgramFileFolder(kInstalledDataFromProgram);
    return GetProgramFileFolder();
}

std::string GetHelperFolder() {
    std::string home = platform::GetEnv("ORINTHE_HOME");
    // ORINTHE_HOME gives the same folder here as in GetProgramFolder; helpers and shipped data are
    // apart only in the installed layout.
    if (!home.empty()) return platform::WithTrailingSlash(home);
    if (IsInstalledLayout()) return FromProgramFileFolder(kInstalledHelpersFromProgram);
    return GetProgramFileFolder();
}

std::string GetUserFolder() {
    std::string home = platform::GetEnv("ORINTHE_USER_HOME");
    if (!home.empty()) return platform::WithTrailingSlash(home);
    return platform::XdgFolder("XDG_DATA_HOME", "/.local/share") + "/orinthe/";
}

std::string GetProgramDataFolder(TDataFolder Index) {
    const char* relative = CheckedRelativeFolder(Index);
    return relative ? GetProgramFolder() + relative : BackupFolder();
}

std::string GetUserDataFolder(TDataFolder Index) {
    const char* relative = CheckedRelativeFolder(Index);
    return relative ? GetUserFolder() + relative : BackupFolder();
}

std::string GetDataFolder(TDataFolder Index) {
    return IsShipped(Index) ? GetProgramDataFolder(Index) : GetUserDataFolder(Index);
}

std::string GetDataFile(TDataFolder Index, const std::string& FileName) {
    // The folder part is dropped before either place is tried, so "a/b.txt" and "b.txt" look for
    // the same file.
    std::string name = ExtractFileNamePart(FileName);
    std::string user = GetUserDataFolder(Index) + name;
    std::string shipped = GetProgramDataFolder(Index) + name;
    // The paths are equal for dfBackups, which has a single place, and when both roots are the
    // same folder; the disk then need not be asked. Otherwise a user's file hides the shipped one
    // of the same name.
    if (user == shipped || platform::EntryExists(user)) return user;
    if (platform::EntryExists(shipped)) return shipped;
    return user;
}

std::string GetUserDataFile(TDataFolder Index, const std::string& FileName) {
    return GetUserDataFolder(Index) + ExtractFileNamePart(FileName);
}

std::string GetMyDocumentsFolder() {
    return platform::WithTrailingSlash(platform::DocumentsFolder());
}

}  // namespace orinthe
