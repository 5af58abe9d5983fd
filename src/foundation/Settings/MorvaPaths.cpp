/*
 * Holds the four folders in memory, indexed by TMorvaPath, and moves them to and from one section
 * of the registry ini file through TIniDocument. InitMorvaPaths should come before any
 * SetMorvaPath: a write stores all four folders from memory, so folders not yet read would be
 * stored as empty. Between begin and end of an update, changes are only noted, and the outermost
 * end writes them together.
 */
#include "foundation/Settings/MorvaPaths.h"

#include <array>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/IniFiles.h"
#include "platform/Environment.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

// The order must follow the values of TMorvaPath, which index both this array and gPaths.
constexpr std::array<const char*, 4> kValueNames = {"SharedFolder", "LibraryFolder",
                                                    "MyDocumentsFolder", "MyDownloadsFolder"};

std::array<std::string, 4> gPaths;
int gUpdateCount = 0;
bool gChanged = false;

size_t CheckedIndex(TMorvaPath Path) {
    // The enum's underlying type is unsigned, so the upper bound is the only check needed.
    if (Path > cpMyDownloads)
        throw EInternalException("MorvaPaths: invalid folder " + std::to_string(Path));
    return Path;
}

}  // namespace

std::string MorvaPathsFileName() {
    std::string file = platform::GetEnv("ORINTHE_REGISTRY");
    if (!file.empty()) return file;
    return platform::XdgFolder("XDG_CONFIG_HOME", "/.config") + "/orinthe/registry.ini";
}

std::string MorvaPathValueName(TMorvaPath Path) {
    return kValueNames[CheckedIndex(Path)];
}

bool InitMorvaPaths() {
    auto registry = TIniDocument::Open(MorvaPathsFileName());
    // Returns before gPaths is touched, so the folders from an earlier call survive.
    if (registry->State() != TIniFileState::Loaded ||
        !registry->Content().SectionExists(kMorvaPathsSection))
        return false;
    for (size_t i = 0; i < gPaths.size(); ++i)
        gPaths[i] = platform::WithTrailingSlash(
            registry->ReadValue(kMorvaPathsSection, kValueNames[i]).value_or(std::string()));
    return true;
}

std::string GetMorvaPath(TMorvaPath Path) {
    return gPaths[CheckedIndex(Path)];
}

bool SetMorvaPath(TMorvaPath Path, const std::string& Folder) {
    gPaths[CheckedIndex(Path)] = platform::WithTrailingSlash(Folder);
    gChanged = true;
    if (gUpdateCount > 0) return true;
    bool written = WriteMorvaPaths();
    // After a failed write the mark stays, so the end of a later update tries the write again.
    if (written) gChanged = false;
    return written;
}

bool WriteMorvaPaths() {
    auto registry = TIniDocument::Open(MorvaPathsFileName());
    // Checked before the values are set, so a failed document that others share is not marked as
    // modified.
    if (registry->Failed()) return false;
    try {
        for (size_t i = 0; i < gPaths.size(); ++i)
            registry->WriteValue(kMorvaPathsSection, kValueNames[i], gPaths[i]);
        registry->Save(true);
    } catch (const EInternalException&) {
        return false;
    }
    return true;
}

void BeginMorvaPathsUpdate() {
    ++gUpdateCount;
}

bool EndMorvaPathsUpdate() {
    if (gUpdateCount > 0) --gUpdateCount;
    // With two begins, a change and two ends, the first end brings the count to 1 and only returns
    // true; the second brings it to 0 and writes.
    if (gUpdateCount > 0 || !gChanged) return true;
    gChanged = false;
    return WriteMorvaPaths();
}

std::string ShippedLibraryFolder() {
    return GetProgramFolder() + "library/";
}

bool UseShippedLibrary() {
    if (!GetMorvaPath(cpLibrary).empty()) return false;
    // An unreadable registry file may name a library, so the shipped one does not take its place.
    if (TIniDocument::Open(MorvaPathsFileName())->Failed()) return false;
    const std::string library = ShippedLibraryFolder();
    if (!platform::FolderExists(library)) return false;
    // Set directly, because SetMorvaPath would write the file. A later SetMorvaPath still stores
    // these folders along with its own.
    gPaths[cpLibrary] = library;
    const std::pair<TMorvaPath, const char*> userFolders[] = {
        {cpShared, "Shared/"}, {cpMyDocuments, "MyDocuments/"}, {cpMyDownloads, "MyDownloads/"}};
    for (const auto& [path, name] : userFolders)
        if (gPaths[path].empty()) gPaths[path] = GetUserFolder() + name;
    return true;
}

bool IsShippedLibrary() {
    return !gPaths[cpLibrary].empty() && gPaths[cpLibrary] == ShippedLibraryFolder();
}

std::string SharedFolderPath(const std::string& Name) {
    // GetMorvaPath returns a copy, whose life this reference extends to the end of the function.
    const std::string& shared = GetMorvaPath(cpShared);
    // Before the folders are known there is no shared folder, and never a relative one.
    if (shared.empty() || shared.front() != '/') return {};
    return shared + platform::WithTrailingSlash(Name);
}

std::string SharedFilePath(const std::string& Name, const std::string& FileName) {
    const std::string folder = SharedFolderPath(Name);
    // Joining FileName to an empty folder would give a relative path.
    return folder.empty() ? std::string() : folder + FileName;
}

void ResetMorvaPaths() {
    gPaths = {};
    gUpdateCount = 0;
    gChanged = false;
}

}  // namespace orinthe
