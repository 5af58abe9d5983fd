/*
 * Fills the library from its folders, taking the library folder's books from a cache file when
 * that may be used and loads, and scanning otherwise. Build drives the steps: it stores the
 * folders, takes the cache stamp, tries the cache, runs the scanners, loads the sets and perhaps
 * saves the cache. The steps share their results through FFolders, FRootEntryCount, FCacheUsed and
 * FLibraryScanComplete, so their order matters. Folders that could not be read are gathered during
 * the scans and shown to the user in one message.
 */
#include "engine/Library/LibraryBuilders.h"

#include <algorithm>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "engine/Library/FolderScanners.h"
#include "engine/Library/LibraryCaches.h"
#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

// Folders the user has been told could not be read; each is told once.
std::set<std::string>& ToldUnreadableFolders() {
    // The set lives as long as the program and is shared by all builders, so a rebuild with a new
    // builder does not repeat a message.
    static std::set<std::string> folders;
    return folders;
}

void TellUnreadableFolders(const std::vector<std::string>& folders) {
    std::string names;
    // insert reports true in second only for a folder not yet in the set, so a folder named twice
    // in one call also appears once.
    for (const std::string& folder : folders)
        if (ToldUnreadableFolders().insert(folder).second) names += "\r\n" + folder;
    if (names.empty()) return;
    UserPrompter().ShowMessage(TPromptKind::pkInformation,
                               kUnreadableFolderMessage + std::string(names));
}

}  // namespace

// Defaults are settled here once: an empty cache name becomes the standard one, and a UKLocale
// given in the options outranks the system's.
TLibraryBuilder::TLibraryBuilder(TLibraryBuilderOptions options) : FOptions(std::move(options)) {
    if (FOptions.CacheFileName.empty()) FOptions.CacheFileName = LibraryCacheFileName();
    FUKLocale = FOptions.UKLocale.value_or(IsUKLocale());
}

void TLibraryBuilder::Build(TLibraryBookList& books, TXRefBookList& xrefBooks, bool force,
                            const TLibraryPathSet& folders, TLibrarySetList& sets) {
    // FFolders must be set before the stamp is taken, since the steps below read their folders
    // from it. The stamp in turn comes before the scan, and the same value serves both loading and
    // saving the cache.
    FFolders = folders;
    books.Clear();
    xrefBooks.Clear();
    CountRootEntries();
    FCacheUsed = !force && LoadFromCache(books, xrefBooks);
    FLibraryScanComplete = true;
    RunScanners(books, xrefBooks);
    // Sets are read from their files on each build, whether or not the books came from the cache.
    LoadSets(sets);
    // A scan that missed a folder would keep its books out until a forced rebuild.
    if (!FCacheUsed && FLibraryScanComplete) SaveToCache(books, xrefBooks);
}

std::unique_ptr<TLibraryScanner> TLibraryBuilder::CreateScanner(TBookOrigin origin,
                                                                const std::string& folder) const {
    switch (origin) {
        case TBookOrigin::boLibrary:
            return std::make_unique<TStandardScanner>(folder, FUKLocale, FOptions.FontNeedsInstall);
        case TBookOrigin::boVerseList:
            return std::make_unique<TVerseListScanner>(folder);
        case TBookOrigin::boDownload:
            // Without a factory for download scanners the result is null, and RunScanners passes
            // over that folder.
            if (!FOptions.MakeDownloadScanner) return nullptr;
            return FOptions.MakeDownloadScanner(folder);
        case TBookOrigin::boMyDocument:
            return std::make_unique<TMyDocsScanner>(folder);
    }
    return nullptr;
}

void TLibraryBuilder::CountRootEntries() {
    FRootEntryCount = LibraryCacheStamp(FFolders[static_cast<size_t>(TBookOrigin::boLibrary)]);
}

bool TLibraryBuilder::LoadFromCache(TLibraryBookList& books, TXRefBookList& xrefBooks) const {
    return LoadLibraryCache(FOptions.CacheFileName, FRootEntryCount, books, xrefBooks,
                            FFolders[static_cast<size_t>(TBookOrigin::boLibrary)]);
}

// When the cache was used, origin 0 is skipped and origins 2 and 3 are still scanned, so downloads
// and documents are read from their folders on each build. The verse-list folder is not scanned
// here, although CreateScanner can make a scanner for it.
void TLibraryBuilder::RunScanners(TLibraryBookList& books, TXRefBookList& xrefBooks) {
    std::vector<std::string> skipped;
    for (uint8_t o = 0; o < kBookOriginCount; ++o) {
        const auto origin = static_cast<TBookOrigin>(o);
        if (origin == TBookOrigin::boVerseList) continue;
        if (origin == TBookOrigin::boLibrary && FCacheUsed) continue;
        const std::string& folder = FFolders[o];
        if (folder.empty()) continue;
        if (std::unique_ptr<TLibraryScanner> scanner = CreateScanner(origin, folder)) {
            // The lister has to be in place before Scan, which does the reading.
            if (FOptions.ListFolder) scanner->SetFolderLister(FOptions.ListFolder);
            scanner->Scan(books, xrefBooks);
            const std::vector<std::string>& missed = scanner->SkippedFolders();
            // Only a folder missed in the library scan prevents saving the cache; one missed among
            // the downloads or documents is just reported.
            if (origin == TBookOrigin::boLibrary && !missed.empty()) FLibraryScanComplete = false;
            skipped.insert(skipped.end(), missed.begin(), missed.end());
        }
    }
    TellUnreadableFolders(skipped);
}

// The sets are emptied first, so each early return leaves an empty list and not the sets of an
// earlier build.
void TLibraryBuilder::LoadSets(TLibrarySetList& sets) const {
    sets.Clear();
    const std::string& library = FFolders[static_cast<size_t>(TBookOrigin::boLibrary)];
    // Without a library folder there is no "sets" folder (never one of the working folder).
    if (library.empty()) return;
    const std::string folder = platform::WithTrailingSlash(library) + kSetsFolderName + "/";
    if (!platform::FolderExists(folder)) return;
    std::vector<std::string> names;
    // A listing that fails partway ends in the log with no sets loaded, even if some names had
    // already been collected.
    try {
        for (const auto& entry : platform::ListFolder(folder)) {
            if (!FileMatchesMask(entry.Name, std::string("*") + kSetFileExt)) continue;
            if (!platform::FileExists(folder + entry.Name)) continue;  // folders and dead links
            names.push_back(entry.Name);
        }
    } catch (const platform::EFileError& e) {
        AddAppLog(std::string("Library sets not read: ") + e.what() + " " + folder);
        return;
    }
    // Name order, so that set indexes do not change from one build to the next.
    std::sort(names.begin(), names.end());
    // Each file has its own try block, so one that cannot be loaded is reported to the user and
    // the rest still load. A null result adds nothing.
    for (const std::string& name : names) {
        const std::string path = folder + name;
        try {
            if (TLibrarySetPtr set = LoadLibrarySet(path)) sets.Add(std::move(set));
        } catch (const std::exception& e) {
            UserPrompter().ShowMessage(TPromptKind::pkInformation,
                                       ScanFileErrorText(path, e.what()));
        }
    }
}

void TLibraryBuilder::SaveToCache(const TLibraryBookList& books,
                                  const TXRefBookList& xrefBooks) const {
    SaveLibraryCache(FOptions.CacheFileName, books, xrefBooks, FRootEntryCount,
                     FFolders[static_cast<size_t>(TBookOrigin::boLibrary)]);
}

std::shared_ptr<ILibraryBuilder> CreateLibraryBuilder(TLibraryBuilderOptions options) {
    return std::make_shared<TLibraryBuilder>(std::move(options));
}

}  // namespace orinthe
