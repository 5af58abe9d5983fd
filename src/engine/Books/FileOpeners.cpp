/*
 * Connects openers to a file manager. An opener forwards each call to the manager it refers to;
 * the global functions create, hand out and free the shared one under gManagerLock.
 */
#include "engine/Books/FileOpeners.h"

#include <mutex>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {
namespace {

// Guards the pointer only, not the use of a manager after FileManager or NewFileOpener has
// returned.
std::mutex gManagerLock;
std::unique_ptr<TFileManager> gFileManager;

}  // namespace

std::unique_ptr<TMemoryMappedObject> TFileOpener::Open(const std::string& fileName) {
    FManager.Open(fileName);
    return std::make_unique<TMemoryMappedObject>(FManager.GetMapping(fileName), fileName);
}

void TFileOpener::Close(const std::string& fileName) {
    FManager.Close(fileName);
}

int64_t TFileOpener::GetFileSize(const std::string& fileName) {
    return FManager.Size(fileName);
}

void CreateFileManager() {
    std::lock_guard guard(gManagerLock);
    // Replacing the manager would destroy the one that existing openers still refer to.
    if (gFileManager) throw EInternalException("FileOpeners: the file manager exists already");
    gFileManager = std::make_unique<TFileManager>();
}

void FreeFileManager() {
    std::lock_guard guard(gManagerLock);
    gFileManager.reset();
}

TFileManager* FileManager() {
    std::lock_guard guard(gManagerLock);
    return gFileManager.get();
}

std::shared_ptr<IFileOpener> NewFileOpener() {
    std::lock_guard guard(gManagerLock);
    if (!gFileManager) throw EInternalException("FileOpeners: no file manager has been created");
    // The opener keeps a plain reference, so it must not be used after FreeFileManager.
    return std::make_shared<TFileOpener>(*gFileManager);
}

std::shared_ptr<IFileOpener> NewFileOpener(TFileManager& manager) {
    return std::make_shared<TFileOpener>(manager);
}

}  // namespace orinthe
