/*
 * Maps book files and shares the mappings by use count. Open puts a path into FFiles, from the
 * kept list or by a new mapping; Close moves it to FKept when its count reaches 0, and TrimKept
 * frees the longest closed. A path stands in FFiles or among the kept files, not in both, and
 * FKept and FKeptPaths must change together. The public methods take FLock themselves and the
 * mutex is not recursive, so code that holds it must not call them.
 */
#include "engine/Books/MMFTypes.h"

namespace orinthe {

TMemoryMappedObject::TMemoryMappedObject(std::shared_ptr<const platform::IMappedFile> mapping,
                                         std::string fileName)
    : FView(std::move(mapping), std::move(fileName)) {}

TFileObject::TFileObject(const std::string& path, platform::IFileMapper& mapper) : FFileName(path) {
    try {
        FMapping = mapper.MapReadOnly(path);
    } catch (const platform::EFileError& e) {
        throw EFileAccessError("Error trying to access " + path +
                               ".\r\nThe message was: " + platform::SystemErrorText(e.Code()));
    }
    // A mapper may also report failure by a null result. Refusing it here lets Size() and the
    // manager use the mapping without a test.
    if (!FMapping)
        throw EFileAccessError("Error trying to access " + path +
                               ".\r\nThe message was: Unspecified error");
}

TFileManager::TFileManager(platform::IFileMapper& mapper, size_t mappedFileCeiling)
    : FMapper(mapper), FCeiling(mappedFileCeiling) {}

TFileManager::~TFileManager() {
    std::lock_guard guard(FLock);
    FFiles.clear();
    FKeptPaths.clear();
    FKept.clear();
}

void TFileManager::Open(const std::string& path) {
    std::lock_guard guard(FLock);
    auto it = FFiles.find(path);
    if (it == FFiles.end()) {
        std::unique_ptr<TFileObject> file;
        if (const auto kept = FKeptPaths.find(path); kept != FKeptPaths.end()) {
            // Nobody reads a kept file: whatever became of its path, the open reads what is
            // there now.
            if ((*kept->second)->Mapping()->State() == platform::TMappingState::msCurrent)
                file = std::move(*kept->second);
            // The entry leaves both kept lists whether its file was reused or is out of date. The
            // list node goes first, while the map still holds its iterator.
            FKept.erase(kept->second);
            FKeptPaths.erase(kept);
        }
        if (!file) file = std::make_unique<TFileObject>(path, FMapper);
        // The file is mapped before it is entered, so a failed open adds nothing to FFiles.
        it = FFiles.emplace(path, std::move(file)).first;
        TrimKept();
    } else if (const auto state = it->second->Mapping()->State();
               state != platform::TMappingState::msCurrent) {
        // A book installed over an open one: new opens read the new file; views of the old
        // mapping keep it alive as long as they need it.
        try {
            auto fresh = std::make_unique<TFileObject>(path, FMapper);
            // The earlier opens still have their Close to come, so the new object takes over their
            // count.
            fresh->UseCount = it->second->UseCount;
            it->second = std::move(fresh);
        } catch (const EFileAccessError&) {
            // A file removed or renamed away is still whole in its old mapping.
            if (state == platform::TMappingState::msChangedInPlace) throw;
        }
    }
    ++it->second->UseCount;
}

void TFileManager::Close(const std::string& path) {
    std::lock_guard guard(FLock);
    auto it = FFiles.find(path);
    if (it == FFiles.end()) return;
    if (--it->second->UseCount > 0) return;
    it->second->UseCount = 0;
    // The back of the list is the file closed last, which TrimKept frees last. The object is moved
    // out before its FFiles entry is erased.
    FKept.push_back(std::move(it->second));
    FKeptPaths[path] = std::prev(FKept.end());
    FFiles.erase(it);
    TrimKept();
}

void TFileManager::TrimKept() {
    // Open files count towards the ceiling but are not freed: with a ceiling of 3, two open and
    // two kept files, one kept file goes. When the open files alone pass the ceiling, the loop
    // ends with the kept list empty.
    while (!FKept.empty() && FFiles.size() + FKept.size() > FCeiling) {
        // The path belongs to the file object, so it must be used before pop_front destroys that
        // object.
        FKeptPaths.erase(FKept.front()->FileName());
        FKept.pop_front();
    }
}

void TFileManager::ReleaseKeptFiles() {
    std::lock_guard guard(FLock);
    FKeptPaths.clear();
    FKept.clear();
}

int64_t TFileManager::Size(const std::string& path) const {
    std::lock_guard guard(FLock);
    auto it = FFiles.find(path);
    return it == FFiles.end() ? -1 : it->second->Size();
}

std::shared_ptr<const platform::IMappedFile> TFileManager::GetMapping(
    const std::string& path) const {
    std::lock_guard guard(FLock);
    auto it = FFiles.find(path);
    return it == FFiles.end() ? nullptr : it->second->Mapping();
}

int32_t TFileManager::UseCount(const std::string& path) const {
    std::lock_guard guard(FLock);
    auto it = FFiles.find(path);
    return it == FFiles.end() ? 0 : it->second->UseCount;
}

size_t TFileManager::OpenFileCount() const {
    std::lock_guard guard(FLock);
    return FFiles.size();
}

size_t TFileManager::KeptFileCount() const {
    std::lock_guard guard(FLock);
    return FKept.size();
}

}  // namespace orinthe
