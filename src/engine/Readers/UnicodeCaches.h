// The table-of-contents cache: per book one array of 32-bit integers kept on disk, so that the
// sorted order a headword list works out for a book survives between runs. The array is opaque
// here; the headword list decides what it holds and checks it before use.
//
// Files, all in the "Cache" folder of the shared folder:
//   "toccache.ver"    16 bytes: int32 version (3), then three int32 0; another version drops
//                     every ".toc" file at the first use of the cache
//   "<pub>-<book>.toc" the array of a single book, int32 little-endian, no header; the file
//                     carries the book's file date
//   "<set>.toc"       the array of a volume of a set (the set file's name without extension);
//                     all volumes of a set share it
//   "<set>.svc"       the stamp of that array: per volume present in the library with a file,
//                     in volume order, int32 PubNum, int32 BookNum, int32 file date
// A cached array is current while the book's file date (for a set, every volume's identifier and
// file date) is the one stored with it.
//
// Thread-safety: GUI thread only; the cache reads the library manager's books and sets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Library/LibraryBooks.h"
#include "engine/Library/LibrarySets.h"
#include "engine/Readers/ReaderIntf.h"
#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

class TLibraryManager;

inline constexpr const char* kTOCCacheFolderName = "Cache";
inline constexpr const char* kTOCCacheVersionFileName = "toccache.ver";
inline constexpr int32_t kTOCCacheVersion = 3;
inline constexpr size_t kTOCCacheVersionRecordSize = 16;
inline constexpr const char* kTOCCacheExt = ".toc";
inline constexpr const char* kTOCSetStampExt = ".svc";
inline constexpr size_t kTOCSetStampRecordSize = 12;

class TTOCCache : public ITOCCache {
  public:
    // Folder: the cache folder. Library: where books are looked up; null takes the program's
    // library manager at each call.
    explicit TTOCCache(std::string folder, const TLibraryManager* library = nullptr);

    // The first-use check: creates the folder and the version file when missing; on any version
    // but the current one deletes every ".toc" file of the folder and writes the current one.
    // Raises platform::EFileError.
    void CheckVersion();

    // The stored array when the book's file is current and holds exactly RowCount integers;
    // empty otherwise, and for a book the library does not hold. Raises platform::EFileError
    // when a cache file cannot be read.
    std::vector<int32_t> Load(const TBookID& book, int32_t rowCount) override;
    // Writes the array, dated like the book, and for a set volume the set's stamp. Writes
    // nothing for a book the library does not hold, or a single book without a known file date
    // (its array could never be judged current). Raises platform::EFileError.
    void Store(const TBookID& book, const std::vector<int32_t>& order) override;

    const std::string& Folder() const { return FFolder; }

    // Where a book's array and (for a set volume) its stamp live; Book is null when the library
    // does not hold the identifier.
    struct TCacheFiles {
        TLibraryBookPtr Book;
        TLibrarySetPtr Set;
        std::string Array;
        std::string Stamp;  // empty for a single book
    };
    TCacheFiles FilesOf(const TBookID& book) const;

  private:
    const TLibraryManager* Library() const;
    // The set's volumes that the library holds with a file name, in volume order.
    std::vector<TLibraryBookPtr> PresentVolumes(const TLibrarySet& set) const;
    bool IsCurrent(const TCacheFiles& files) const;

    std::string FFolder;
    const TLibraryManager* FLibrary;
};

// The program's cache over SharedFolderPath("Cache"); the first call creates it and runs the
// version check. Raises EInternalException when no shared folder is set, platform::EFileError
// when the check fails (a later call tries again).
std::shared_ptr<ITOCCache> GetTOCCache();
// Releases the program's cache (at shutdown).
void FreeTOCCache();

}  // namespace orinthe
