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
    if (!FMapping)
        throw EFileAccessError("Error trying to access " + path +
                               ".\r\nThe message was: Unspecified error");
}

TFileManager::TFileManager(platform::IFileMapper& mapper) : FMapper(mapper) {}

TFileManager::~TFileManager() {
    std::lock_guard guard(FLock);
    FFiles.clear();
}

void TFileManager::Open(const std::string& path) {
    std::lock_guard guard(FLock);
    auto it = FFiles.find(path);
    if (it == FFiles.end()) {
        it = FFiles.emplace(path, std::make_unique<TFileObject>(path, FMapper)).first;
    } else if (const auto state = it->second->Mapping()->State();
               state != platform::TMappingState::msCurrent) {
        // A book installed over an open one: new opens read the new file; views of the old
        // mapping keep it alive as long as they need it.
        try {
            auto fresh = std::make_unique<TFileObject>(path, FMapper);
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
    if (--it->second->UseCount <= 0) FFiles.erase(it);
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

}  // namespace orinthe
