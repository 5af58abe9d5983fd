/*
 * Builds two maps from full file name to packed date, one by walking a folder tree and one from
 * the library's books, and turns their differences into notices. Names are compared as plain
 * strings, so a path spelled differently on the two sides shows up as a removal and an addition.
 * SyncFolderWithLibrary fills both maps before it posts anything, so the notices rest on one fixed
 * picture of each side. The monitor manager is independent of this and lives between its create
 * and free calls.
 */
#include "engine/Library/TreeMonitors.h"

#include <memory>

#include "engine/Library/LibraryScanners.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

void ListFolderTree(const std::string& folder, const TFileNameFilter& filter, TFileDateList& list) {
    std::vector<platform::TFolderEntry> entries;
    try {
        entries = platform::ListFolder(folder);
    } catch (const platform::EFileError& e) {
        // An unreadable folder ends only its own branch; the caller's loop goes on with the next
        // entry.
        AddAppLog(std::string("Folder sync skips a folder: ") + e.what() + " " + folder);
        return;
    }
    for (const auto& e : entries) {
        if (e.Name.empty() || e.Name.front() == '.') continue;
        const std::string path = folder + e.Name;
        bool isFile = e.Kind == platform::TEntryKind::File;
        // A link that is not accepted as a file matches neither branch below, so a link back to a
        // parent folder cannot make the recursion endless.
        if (e.Kind == platform::TEntryKind::SymLink) isFile = platform::FileExists(path);
        if (isFile) {
            if (!filter || filter(path)) list[path] = FileDosDate(path);
        } else if (e.Kind == platform::TEntryKind::Folder) {
            ListFolderTree(path + "/", filter, list);
        }
    }
}

std::unique_ptr<TMonitorManager> TheMonitorManager;

}  // namespace

void ListFolderFiles(const std::string& folder, const TFileNameFilter& filter,
                     TFileDateList& list) {
    if (folder.empty()) return;
    // ListFolderTree joins folder and entry name directly, so the name it gets must end in a
    // slash.
    ListFolderTree(folder.back() == '/' ? folder : folder + "/", filter, list);
}

void ListLibraryFiles(TFileDateList& list, TBookOrigin origin, const TLibraryBookList* library) {
    if (!library) return;
    for (const auto& book : *library)
        if (book->Origin == origin) list.emplace(book->FileName, book->FileDate);
}

void NotifyRemovedFiles(const TFileDateList& disk, const TFileDateList& library,
                        const std::string& skipFile, const TFileNotifier& notifier) {
    // With an empty skipFile, a library book that has no file name equals it and gets no notice.
    for (const auto& [name, date] : library)
        if (name != skipFile && !disk.contains(name))
            notifier.Notify(name, TFileChangeKind::fcRemoved);
}

void NotifyAddedFiles(const TFileDateList& disk, const TFileDateList& library,
                      const std::string& skipFile, const TFileNotifier& notifier) {
    for (const auto& [name, date] : disk)
        if (name != skipFile && !library.contains(name))
            notifier.Notify(name, TFileChangeKind::fcAdded);
}

void NotifyChangedFiles(const TFileDateList& disk, const TFileDateList& library,
                        const std::string& skipFile, const TFileNotifier& notifier) {
    for (const auto& [name, date] : disk) {
        if (name == skipFile) continue;
        const auto it = library.find(name);
        // Any difference counts, an older date on disk included; files on one side only belong to
        // the other two passes.
        if (it != library.end() && it->second != date)
            notifier.Notify(name, TFileChangeKind::fcChanged);
    }
}

void SyncFolderWithLibrary(const std::string& folder, const TFileNameFilter& filter,
                           TBookOrigin origin, const std::string& skipFile,
                           const TLibraryBookList* library) {
    TFileDateList disk;
    TFileDateList books;
    ListFolderFiles(folder, filter, disk);
    ListLibraryFiles(books, origin, library);
    const TFileNotifier* notifier = FileNotifier();
    if (!notifier) return;
    NotifyRemovedFiles(disk, books, skipFile, *notifier);
    NotifyAddedFiles(disk, books, skipFile, *notifier);
    NotifyChangedFiles(disk, books, skipFile, *notifier);
}

TMonitorManager* MonitorManager() {
    return TheMonitorManager.get();
}

void CreateMonitorManager() {
    // A second call destroys the earlier manager, so pointers taken from MonitorManager before it
    // become invalid.
    TheMonitorManager = std::make_unique<TMonitorManager>();
}

void FreeMonitorManager() {
    TheMonitorManager.reset();
}

}  // namespace orinthe
