// The file opener over a file manager, and the one process-wide file manager behind every
// opener that readers take. CreateFileManager and FreeFileManager are called once each, by the
// program's start-up and shutdown, on the GUI thread; an opener may be used from any thread (the
// manager locks), but one opener belongs to one reader.
#pragma once

#include <memory>
#include <string>

#include "engine/Books/MMFTypes.h"

namespace orinthe {

// IFileOpener over one TFileManager, which it does not own.
class TFileOpener : public IFileOpener {
  public:
    explicit TFileOpener(TFileManager& manager) : FManager(manager) {}

    // Opens the file in the manager, then makes a view of its mapping.
    std::unique_ptr<TMemoryMappedObject> Open(const std::string& fileName) override;
    void Close(const std::string& fileName) override;
    int64_t GetFileSize(const std::string& fileName) override;

  private:
    TFileManager& FManager;
};

// Creates the global file manager (over the system's file mapper). Raises EInternalException
// when it exists already.
void CreateFileManager();
// Frees the global file manager and with it every file still open.
void FreeFileManager();
// The global file manager; null before CreateFileManager and after FreeFileManager.
TFileManager* FileManager();
// A new opener over the global file manager; raises EInternalException when there is none.
std::shared_ptr<IFileOpener> NewFileOpener();
// A new opener over the given manager, which must outlive it.
std::shared_ptr<IFileOpener> NewFileOpener(TFileManager& manager);

}  // namespace orinthe
