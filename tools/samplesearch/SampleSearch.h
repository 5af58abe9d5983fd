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

class TSampleLibrary {
  public:
    // Builds the library from the folders; the library cache goes to a file of its own in the
    // system's temporary folder. Raises platform::EFileError for a missing folder.
    explicit TSampleLibrary(const std::string& root);
    ~TSampleLibrary();
    TSampleLibrary(const TSampleLibrary&) = delete;
    TSampleLibrary& operator=(const TSampleLibrary&) = delete;

    TLibraryManager& Manager() { return *FManager; }
    std::shared_ptr<IFileOpener> NewOpener();
    // The book of that short name; raises EInternalException when the library has none.
    TLibraryBookPtr Book(const std::string& shortName) const;

    // Runs the query over the whole book, in the kinds of text Flags names. Raises
    // EInternalException with the query's error text for an invalid query.
    TSampleSearch Search(const TLibraryBook& book, const std::string& query,
                         int32_t nearDistance = 3, TSearchFlags flags = kDefaultSearchFlags);

  private:
    std::string FCacheFile;
    TFileManager FFiles;
    std::unique_ptr<TLibraryManager> FManager;
};

}  // namespace orinthe
