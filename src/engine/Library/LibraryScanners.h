// The base of the folder scanners that turn files into library books. A scanner walks its root
// folder, with the sub-folders when Recursive is set, and hands every file to ProcessFile, which
// a subclass implements for its kind of file. A file that ProcessFile cannot handle (it raises a
// std::exception) is reported to the user and skipped; any other exception ends the scan.
//
// The walk takes every entry, hidden ones included, in name order; it enters no folder whose
// name begins with "." and follows no link to a folder, so a link loop or a link to "/" cannot
// make it run away. A folder that cannot be listed is logged and skipped.
//
// Thread-safety: a scanner lives for one scan on one thread; reports go through UserPrompter().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Library/LibraryBooks.h"
#include "engine/Library/XRefBooks.h"
#include "platform/Files.h"

namespace orinthe {

// The report of a file that could not be processed: its full path, then the error message.
inline constexpr const char* kScanFileErrorMessage =
    "An error occurred processing the file %s. The error message is:\r\n\r\n%s";

// The report of folders a scan could not read; their names follow, one a line.
inline constexpr const char* kUnreadableFolderMessage =
    "These folders could not be read; their books are missing from the library until they can "
    "be read:";

// A file found by the walk.
struct TScanEntry {
    // The name without its folder.
    std::string Name;
    // Packed DOS date-time of its last change; 0 when unknown.
    int32_t Time = 0;
    int64_t Size = 0;
};

class TLibraryScanner {
  public:
    explicit TLibraryScanner(std::string rootFolder);
    virtual ~TLibraryScanner() = default;
    TLibraryScanner(const TLibraryScanner&) = delete;
    TLibraryScanner& operator=(const TLibraryScanner&) = delete;

    const std::string& RootFolder() const { return FRootFolder; }
    bool Recursive() const { return FRecursive; }
    void SetRecursive(bool recursive) { FRecursive = recursive; }

    // Walks the root folder ("/" added when missing), calling ProcessFile for every file. A
    // folder that cannot be listed is logged, skipped and kept in SkippedFolders.
    void Scan(TLibraryBookList& books, TXRefBookList& xrefBooks);
    // Lists a folder for the walk; platform::ListFolder when unset (tests make it fail).
    using TFolderLister = std::function<std::vector<platform::TFolderEntry>(const std::string&)>;
    void SetFolderLister(TFolderLister lister) { FLister = std::move(lister); }
    // The folders the last scan could not read: what it found is not the whole library.
    const std::vector<std::string>& SkippedFolders() const { return FSkipped; }

    // The library book of one file; null when the file is no book. The base makes none.
    virtual TLibraryBookPtr ReadBookFile(const std::string& fileName);

  protected:
    // Handles one file of folder (which ends with "/"), appending what it makes to the lists.
    virtual void ProcessFile(const std::string& folder, const TScanEntry& entry,
                             TLibraryBookList& books, TXRefBookList& xrefBooks) = 0;

  private:
    void ScanFolder(const std::string& folder, TLibraryBookList& books, TXRefBookList& xrefBooks);

    std::string FRootFolder;
    bool FRecursive = false;
    std::vector<std::string> FSkipped;
    TFolderLister FLister;
};

// The message of a file that could not be processed.
std::string ScanFileErrorText(const std::string& fileName, const std::string& error);

// The packed DOS date-time of a file's last change; 0 when it cannot be read.
int32_t FileDosDate(const std::string& fileName);

}  // namespace orinthe
