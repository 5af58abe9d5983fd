// Folder sync: compares a folder tree on disk with the library books of one origin and posts the
// differences as file notices (FileNotifiers.h), so the library manager adds, updates and drops
// the user's documents or downloads. Its callers are the parts that change those folders: the
// library pane after a deletion, the document editor after a save, the community download.
//
// Also the folder-monitor manager. No folder is watched in this program: the manager only keeps
// the place where monitors would live.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/Books/FileTypes.h"
#include "engine/Library/FileNotifiers.h"
#include "engine/Library/LibraryBooks.h"

namespace orinthe {

// Admits a file by its name.
using TFileNameFilter = std::function<bool(const std::string& fileName)>;

// Full file names with their packed DOS dates. File names compare exactly.
using TFileDateList = std::map<std::string, int32_t>;

// Every file in folder and its sub-folders that the filter admits, with its date. Entries whose
// name begins with "." are skipped, folders included; links to folders are not followed.
void ListFolderFiles(const std::string& folder, const TFileNameFilter& filter, TFileDateList& list);
// FileName and FileDate of every book of the origin in library (nothing when library is null).
void ListLibraryFiles(TFileDateList& list, TBookOrigin origin, const TLibraryBookList* library);

// fcRemoved for every library file, other than skipFile, that disk lacks.
void NotifyRemovedFiles(const TFileDateList& disk, const TFileDateList& library,
                        const std::string& skipFile, const TFileNotifier& notifier);
// fcAdded for every disk file, other than skipFile, that library lacks.
void NotifyAddedFiles(const TFileDateList& disk, const TFileDateList& library,
                      const std::string& skipFile, const TFileNotifier& notifier);
// fcChanged for every disk file, other than skipFile, whose date in library differs.
void NotifyChangedFiles(const TFileDateList& disk, const TFileDateList& library,
                        const std::string& skipFile, const TFileNotifier& notifier);

// Posts, through FileNotifier() (nothing when there is none), the removals, then the additions,
// then the date changes between the folder tree and library's books of the origin. skipFile (a
// full name, or empty) gets no notice at all.
void SyncFolderWithLibrary(const std::string& folder, const TFileNameFilter& filter,
                           TBookOrigin origin, const std::string& skipFile,
                           const TLibraryBookList* library);

class TMonitorManager {
  public:
    TMonitorManager() = default;
    TMonitorManager(const TMonitorManager&) = delete;
    TMonitorManager& operator=(const TMonitorManager&) = delete;

    // The folder monitors; nothing ever adds one.
    int32_t Count() const { return 0; }
};

// The program's monitor manager; null before CreateMonitorManager and after FreeMonitorManager.
TMonitorManager* MonitorManager();
void CreateMonitorManager();
void FreeMonitorManager();

}  // namespace orinthe
