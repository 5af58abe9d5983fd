/*
 * Walks a folder tree and hands its files to a subclass that turns them into library books. Scan
 * starts at the root, and ScanFolder calls itself for sub-folders with the same two lists, so
 * results gather in walk order. Failures stay local: an unreadable folder ends only its own level
 * and is kept in FSkipped, while a file whose handler raises a std::exception is reported and the
 * loop goes on.
 */
#include "engine/Library/LibraryScanners.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "platform/DosDateTimes.h"
#include "platform/Files.h"

namespace orinthe {

TLibraryScanner::TLibraryScanner(std::string rootFolder) : FRootFolder(std::move(rootFolder)) {}

TLibraryBookPtr TLibraryScanner::ReadBookFile(const std::string&) {
    return nullptr;
}

void TLibraryScanner::Scan(TLibraryBookList& books, TXRefBookList& xrefBooks) {
    // Emptied first, so that the skipped folders tell of this scan alone and not of an earlier
    // one.
    FSkipped.clear();
    ScanFolder(platform::IncludeTrailingSlash(FRootFolder), books, xrefBooks);
}

void TLibraryScanner::ScanFolder(const std::string& folder, TLibraryBookList& books,
                                 TXRefBookList& xrefBooks) {
    std::vector<platform::TFolderEntry> entries;
    try {
        entries = FLister ? FLister(folder) : platform::ListFolder(folder);
    } catch (const platform::EFileError& e) {
        // A folder that is not there holds no books; only one that cannot be read is missed.
        if (!FLister && !platform::EntryExists(folder)) return;
        AddAppLog(std::string("Library scan skips a folder: ") + e.what() + " " + folder);
        FSkipped.push_back(folder);
        return;
    }
    // Names compare byte by byte, so "B.html" comes before "a.html", whatever order the listing
    // had.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.Name < b.Name; });

    for (const auto& e : entries) {
        const std::string path = folder + e.Name;
        bool isFile = e.Kind == platform::TEntryKind::File;
        // A link counts as the file it leads to; a link to a folder is not followed.
        if (e.Kind == platform::TEntryKind::SymLink) isFile = platform::FileExists(path);
        if (isFile) {
            TScanEntry entry;
            entry.Name = e.Name;
            entry.Time = FileDosDate(path);
            std::error_code ec;
            // The error-code form does not raise, so a file that vanished after the listing still
            // reaches ProcessFile, with size 0.
            const auto size = std::filesystem::file_size(path, ec);
            entry.Size = ec ? 0 : static_cast<int64_t>(size);
            try {
                ProcessFile(folder, entry, books, xrefBooks);
            } catch (const std::exception& error) {
                // What ProcessFile appended before it raised stays in the lists.
                UserPrompter().ShowMessage(TPromptKind::pkInformation,
                                           ScanFileErrorText(path, error.what()));
            }
        } else if (e.Kind == platform::TEntryKind::Folder && FRecursive && e.Name.front() != '.') {
            ScanFolder(path + "/", books, xrefBooks);
        }
    }
}

std::string ScanFileErrorText(const std::string& fileName, const std::string& error) {
    return FormatText(kScanFileErrorMessage, fileName, error);
}

int32_t FileDosDate(const std::string& fileName) {
    const auto date = platform::FileDate(fileName);
    return date ? platform::DateTimeToDosDateTime(*date) : 0;
}

}  // namespace orinthe
