/*
 * Opens a library from a folder and runs timed queries over single books. The constructor works
 * out the folders, chooses a cache file and has the library manager build or load the book list. A
 * search then opens a book's index and reader together, runs the query on the index and uses the
 * reader to turn hit positions into distinct verses. Opening a book once with OpenForSearch and
 * searching it repeatedly keeps the cost of opening out of the measured time.
 */
#include "samplesearch/SampleSearch.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "engine/Library/LibraryBuilders.h"
#include "engine/Readers/Readers.h"
#include "engine/Search/Queries.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/IniFiles.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

// An empty name stays empty: adding the slash would turn an unset folder into the root of the file
// system.
std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Origins: 0 the library folder, 1 and 3 the documents folder, 2 the downloads folder.
TLibraryPathSet FoldersOf(const std::string& root) {
    const std::string folder = WithSlash(root);
    // Only the root itself is checked; the folders named in its registry.ini are taken as written.
    if (!platform::FolderExists(folder))
        throw platform::EFileError("The library folder \"" + folder + "\" does not exist", folder,
                                   ENOENT);
    const std::string registry = folder + "registry.ini";
    // Without a registry the root is the library folder itself, and the other three origins have
    // no folder.
    if (!platform::FileExists(registry)) return {folder, "", "", ""};
    const TIniFile ini(platform::ReadWholeFile(registry));
    auto value = [&](const char* key) {
        return WithSlash(ini.ReadValue("Morva", key).value_or(""));
    };
    const std::string documents = value("MyDocumentsFolder");
    return {value("LibraryFolder"), documents, value("MyDownloadsFolder"), documents};
}

class TFixedFolders final : public IPathSupplier {
  public:
    explicit TFixedFolders(TLibraryPathSet folders) : FFolders(std::move(folders)) {}
    // An index outside the known origins gives an empty path instead of reading past the array.
    std::string GetPath(int32_t index) override {
        return index >= 0 && index < kBookOriginCount ? FFolders[static_cast<size_t>(index)]
                                                      : std::string();
    }

  private:
    TLibraryPathSet FFolders;
};

// The cache's validity stamp is only the library folder's entry count, so two sample libraries
// (two build folders) must not share one: the name carries the folder's.
std::string UserCacheName(const std::string& root) {
    // Made absolute and normalised first, so that "lib" and "./lib" from the same working folder
    // lead to one cache file. Symbolic links are not resolved.
    const std::string folder = std::filesystem::absolute(root).lexically_normal().string();
    // Sixteen hexadecimal digits and the closing zero.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(std::hash<std::string>{}(folder)));
    return std::string("bench_search-") + hash + ".cache";
}

}  // namespace

TSampleLibrary::TSampleLibrary(const std::string& root, TSampleCache cache)
    : FPrivateCache(cache == TSampleCache::scPrivate) {
    // The process id keeps programs running at the same time from writing to one private cache
    // file.
    FCacheFile = FPrivateCache ? (std::filesystem::temp_directory_path() /
                                  ("orinthe-samplesearch-" + std::to_string(getpid()) + ".cache"))
                                     .string()
                               : GetUserDataFile(dfData, UserCacheName(root));
    // FoldersOf raises the error for a missing root here, before the builder has been given a
    // cache file to write.
    FManager = std::make_unique<TLibraryManager>(std::make_shared<TFixedFolders>(FoldersOf(root)));
    TLibraryBuilderOptions options;
    options.CacheFileName = FCacheFile;
    options.UKLocale = false;
    TLibraryBuilder builder(options);
    FManager->Rebuild(&builder, FPrivateCache);
    // Read after Rebuild, when the outcome is known, and kept because the builder ends with this
    // constructor.
    FCacheUsed = builder.CacheUsed();
}

TSampleLibrary::~TSampleLibrary() {
    // The manager goes before the cache file it was built with. A user data cache is left for the
    // next opening.
    FManager.reset();
    if (!FPrivateCache) return;
    std::error_code ignored;
    // The overload with an error code does not throw on a failed removal, as a destructor must
    // not.
    std::filesystem::remove(FCacheFile, ignored);
}

std::shared_ptr<IFileOpener> TSampleLibrary::NewOpener() {
    return NewFileOpener(FFiles);
}

// Returns the first match that has a file. Books listed without a file name are passed over, since
// OpenForSearch needs one to open.
TLibraryBookPtr TSampleLibrary::Book(const std::string& shortName) const {
    for (const auto& book : FManager->Books())
        if (book->ShortName == shortName && !book->FileName.empty()) return book;
    throw EInternalException("The library has no book \"" + shortName + "\"");
}

std::unique_ptr<TSearchableBook> TSampleLibrary::OpenForSearch(const TLibraryBookPtr& book) {
    auto open = std::make_unique<TSearchableBook>();
    open->Book = book;
    const auto opener = NewOpener();
    open->Engine = std::make_unique<TBookIndex>(book->FileName, book->GetBookID(), opener);
    open->Reader = std::make_shared<TBookReader>();
    open->Reader->Open(book->FileName, opener, book->GetBookID());
    // Index and reader share one opener and one book ID, and the engine is given the same reader
    // that CountVerses later asks for verses.
    open->Engine->SetReader(open->Reader);
    return open;
}

std::unique_ptr<TSearchResults> TSampleLibrary::Query(TSearchableBook& book,
                                                      const std::string& text, int32_t nearDistance,
                                                      TSearchFlags flags) {
    TQuery query(NewOpener());
    query.SetText(text);
    // Checked before the book is added, so an invalid text costs no search and the message can
    // quote it.
    if (!query.IsValid())
        throw EInternalException("\"" + text + "\": " + TQuery::GetErrorText(query.ErrorCode()));
    query.SetNearDistance(nearDistance);
    query.SetFlags(flags);
    query.AddBook(book.Book->FileName, static_cast<uint8_t>(book.Book->BookType),
                  book.Book->GetBookID(), true);
    // Runs on the index that is already open, so repeated queries do not open the book again. The
    // results are then taken out of the query, which ends with this method.
    query.SearchWith(*book.Engine);
    return query.TakeResults();
}

// Replaces Hits, Refs and Verses but leaves Seconds alone, so a caller may set the time before or
// after.
void TSampleLibrary::CountVerses(TSearchableBook& book, const TSearchResults& results,
                                 TSampleSearch& result) {
    result.Hits = results.GetHitCount();
    result.Refs.clear();
    // A Bible's hits count by verse; a commentary's (whose entries cover verse ranges) and
    // other books' by the unit they fall in.
    std::vector<int32_t> positions;
    positions.reserve(results.Hits().size());
    // Empty slots are left out, so later indexes follow positions and not the hit list.
    for (const auto& hit : results.Hits())
        if (hit) positions.push_back(hit->GetPosition());
    if (book.Book->BookType != TBookType::btBible) {
        // unique only removes neighbours, hence the sort: positions 7, 3, 7 become 3, 7, 7 and
        // count as 2.
        std::sort(positions.begin(), positions.end());
        result.Verses = static_cast<int32_t>(std::unique(positions.begin(), positions.end()) -
                                             positions.begin());
        return;
    }
    // The hits are in text order: their verses come in one pass over the position index.
    std::vector<TBookReader::TPositionVerse> verses;
    book.Reader->PositionsToVerses(positions, verses);
    // Verse entries seen, by entry number.
    std::vector<bool> seen;
    result.Refs.reserve(verses.size());
    int32_t counted = 0;
    for (size_t k = 0; k < verses.size(); ++k) {
        // The answer at k belongs to positions[k]. One whose Unit lies beyond the hit is not
        // counted: Unit 5 for a hit at 2 is skipped.
        const TBookReader::TPositionVerse& verse = verses[k];
        // A heading belongs to the verse it heads; the title page to none.
        if (verse.Ref == 0 || verse.Unit > positions[k] || verse.Entry < 0) continue;
        const auto entry = static_cast<size_t>(verse.Entry);
        // Grows to more than twice the entry number, so rising numbers cause few resizes: entry 10
        // makes room for 21. The new places start as false.
        if (entry >= seen.size()) seen.resize(2 * entry + 1);
        // Several hits in one verse share its entry number and count once, even when other verses
        // come between them.
        if (seen[entry]) continue;
        seen[entry] = true;
        ++counted;
        result.Refs.push_back(verse.Ref);
    }
    result.Verses = counted;
}

TSampleSearch TSampleLibrary::Search(TSearchableBook& book, const std::string& text,
                                     int32_t nearDistance, TSearchFlags flags) {
    TSampleSearch result;
    const auto start = std::chrono::steady_clock::now();
    const auto results = Query(book, text, nearDistance, flags);
    // The clock stops before the counting, so the time covers reading the query text and
    // searching, not the verse lookup.
    result.Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    CountVerses(book, *results, result);
    return result;
}

TSampleSearch TSampleLibrary::Search(const TLibraryBook& book, const std::string& text,
                                     int32_t nearDistance, TSearchFlags flags) {
    const auto start = std::chrono::steady_clock::now();
    for (const auto& b : FManager->Books()) {
        // Compared by address, because opening needs the library's own shared pointer. A copy of a
        // book is therefore not found, even under the same name.
        if (b.get() != &book) continue;
        const auto open = OpenForSearch(b);
        TSampleSearch result = Search(*open, text, nearDistance, flags);
        // Replaces the time of the query alone with one that also covers finding and opening the
        // book and counting the verses.
        result.Seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return result;
    }
    throw EInternalException("The library has no book \"" + book.ShortName + "\"");
}

}  // namespace orinthe
