// The library builder: the one ILibraryBuilder, which fills the library manager's books,
// cross-reference books and sets from the four library folders.
//
// A build takes the library-folder books from the library cache while the cache is valid for
// the folder (its stamp, the number of entries directly in the library folder, is unchanged;
// engine/Library/LibraryCaches.h), and otherwise scans the library folder and rewrites the cache.
// The documents folder is scanned at every build, and the set files of the library folder's
// "sets" sub-folder are read at every build. The downloads folder is scanned by the scanner the
// options' maker makes (an upper layer's; unscanned without one), and the verse-list folder is
// never scanned. A cache that cannot be read or written, a file that cannot
// be processed and a set file that cannot be read are reported or logged, never fatal.
//
// Thread-safety: a builder is made for one rebuild and used on the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Library/BookPropertiesModel.h"
#include "engine/Library/LibraryBuilderIntf.h"
#include "engine/Library/LibraryScanners.h"

namespace orinthe {

// Makes the scanner of the downloads folder.
using TDownloadScannerMaker =
    std::function<std::unique_ptr<TLibraryScanner>(const std::string& folder)>;

struct TLibraryBuilderOptions {
    // The library cache; LibraryCacheFileName() when empty.
    std::string CacheFileName;
    // The regional forms of the built-in books; IsUKLocale() when unset.
    std::optional<bool> UKLocale;
    // Admits the fonts books list; every font when empty.
    TFontNeedsInstall FontNeedsInstall;
    // Lists the folders the scanners walk; platform::ListFolder when unset.
    TLibraryScanner::TFolderLister ListFolder;
    // The downloads folder's scanner; the folder stays unscanned when empty.
    TDownloadScannerMaker MakeDownloadScanner;
};

// What the layers above put into the options of the program's builders (the downloads
// folder's scanner, the font check); GUI thread.
class ILibraryBuilderOptionsSource {
  public:
    virtual ~ILibraryBuilderOptionsSource() = default;
    virtual void FillLibraryBuilderOptions(TLibraryBuilderOptions& options) = 0;
};

class TLibraryBuilder final : public ILibraryBuilder {
  public:
    explicit TLibraryBuilder(TLibraryBuilderOptions options = {});

    void Build(TLibraryBookList& books, TXRefBookList& xrefBooks, bool force,
               const TLibraryPathSet& folders, TLibrarySetList& sets) override;
    bool AddsPlannerBook() override { return true; }

    // Of the last build: the library-folder books came from the cache, and the cache stamp.
    bool CacheUsed() const { return FCacheUsed; }
    int32_t RootEntryCount() const { return FRootEntryCount; }

    // The scanner of an origin over its folder; null for an origin no scanner serves.
    std::unique_ptr<TLibraryScanner> CreateScanner(TBookOrigin origin,
                                                   const std::string& folder) const;

  private:
    void CountRootEntries();
    bool LoadFromCache(TLibraryBookList& books, TXRefBookList& xrefBooks) const;
    void RunScanners(TLibraryBookList& books, TXRefBookList& xrefBooks);
    void LoadSets(TLibrarySetList& sets) const;
    void SaveToCache(const TLibraryBookList& books, const TXRefBookList& xrefBooks) const;

    TLibraryBuilderOptions FOptions;
    bool FUKLocale = false;
    TLibraryPathSet FFolders;
    bool FCacheUsed = false;
    bool FLibraryScanComplete = true;
    int32_t FRootEntryCount = 0;
};

std::shared_ptr<ILibraryBuilder> CreateLibraryBuilder(TLibraryBuilderOptions options = {});

}  // namespace orinthe
