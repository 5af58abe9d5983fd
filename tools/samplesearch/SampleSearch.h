// A library folder opened the way the program opens its library, and queries run over one of
// its books: what the sample library's test, its benchmarks and bench_search share. The root is
// a folder with a "registry.ini" naming the library folders (as tools/samplelib writes it), or a
// library folder itself.
//
// Not thread-safe: one thread per TSampleLibrary.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Books/FileOpeners.h"
#include "engine/Index/IDXTypes.h"
#include "engine/Library/LibraryBooks.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/Readers/Readers.h"
#include "engine/Search/SearchResults.h"
#include "engine/Search/SrchEng.h"
#include "foundation/Scripture/BibleTypes.h"

namespace orinthe {

struct TSampleSearch {
    int32_t Hits = 0;
    // Distinct verses of a Bible that hold a hit (a heading counts as the verse it heads, the
    // title page as none); for other books the distinct text positions hit.
    int32_t Verses = 0;
    double Seconds = 0;
    // The verses hit, in text order (books with verses only).
    std::vector<TVerseRef> Refs;
};

// A book opened once for many searches: its index and its reader stay open.
struct TSearchableBook {
    TLibraryBookPtr Book;
    std::shared_ptr<TBookReader> Reader;
    std::unique_ptr<TBookIndex> Engine;
};

// Where the library cache lives.
enum class TSampleCache : uint8_t {
    scPrivate,  // a file of its own in the temporary folder, rebuilt and removed every time
    scUserData  // the user data folder, as the program keeps it: used while valid
};

class TSampleLibrary {
  public:
    // Opens the library of the folders. With a private cache the library is built and its
    // cache written to a file of its own in the system's temporary folder; with the user data
    // cache it opens from a cache file of the folder's own there ("bench_search-<hash>.cache")
    // while that is valid and writes it only when it is not. Raises platform::EFileError for a
    // missing folder.
    explicit TSampleLibrary(const std::string& root, TSampleCache cache = TSampleCache::scPrivate);
    ~TSampleLibrary();
    TSampleLibrary(const TSampleLibrary&) = delete;
    TSampleLibrary& operator=(const TSampleLibrary&) = delete;

    TLibraryManager& Manager() { return *FManager; }
    std::shared_ptr<IFileOpener> NewOpener();
    // The book of that short name; raises EInternalException when the library has none.
    TLibraryBookPtr Book(const std::string& shortName) const;

    // Opens the book's index and reader for searching.
    std::unique_ptr<TSearchableBook> OpenForSearch(const TLibraryBookPtr& book);

    // Runs the query over the whole book, in the kinds of text Flags names, and counts the
    // verses hit. Raises EInternalException with the query's error text for an invalid query.
    TSampleSearch Search(const TLibraryBook& book, const std::string& query,
                         int32_t nearDistance = 3, TSearchFlags flags = kDefaultSearchFlags);
    // The same over an open book; Seconds is the query alone.
    TSampleSearch Search(TSearchableBook& book, const std::string& query, int32_t nearDistance = 3,
                         TSearchFlags flags = kDefaultSearchFlags);
    // The query's hits, as Search would find them, without the counting.
    std::unique_ptr<TSearchResults> Query(TSearchableBook& book, const std::string& query,
                                          int32_t nearDistance = 3,
                                          TSearchFlags flags = kDefaultSearchFlags);
    // Counts the verses of the hits into Result.
    static void CountVerses(TSearchableBook& book, const TSearchResults& results,
                            TSampleSearch& result);

    // Of the opening: the library came from a valid cache.
    bool CacheUsed() const { return FCacheUsed; }

  private:
    std::string FCacheFile;
    bool FPrivateCache = true;
    bool FCacheUsed = false;
    TFileManager FFiles;
    std::unique_ptr<TLibraryManager> FManager;
};

}  // namespace orinthe
