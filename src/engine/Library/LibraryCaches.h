// The library cache file "librarycache.dat": the library-folder books and cross-reference books
// of the last scan, so that an ordinary start reads one file instead of every book's property
// file. The user's documents and downloads are never cached; they are scanned every time.
//
// Layout (little-endian, int32 signed):
//   0   5  magic "ORLCX" (compared without regard to case)
//   5   4  version, 14
//   9   4  book count
//   13  4  offset of the first book record (29)
//   17  4  cross-reference count
//   21  4  offset of the first cross-reference record
//   25  4  stamp: the number of entries directly in the library folder when it was written
//   29     book records (TLibraryBook::SaveToStream), then cross-reference records
//          (TXRefBook::SaveToStream)
//   then the folder trailer: the library folder the cache describes (its bytes), their count
//          as a u16, and "ORLCF". A cache without it, or for another folder, is not valid.
//
// The cache lives in the user's data folder (LibraryCacheFileName). The file is written whole to
// a temporary file and renamed over the old one. A cache whose header does not match is simply
// not used; one whose body is damaged is refused as a whole (ELibraryCacheError), and the
// LoadLibraryCache helper then deletes it so that the next build rescans and rewrites it.
//
// Thread-safety: none; one object is used by one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/Library/LibraryBooks.h"
#include "engine/Library/XRefBooks.h"

namespace orinthe {

inline constexpr const char* kLibraryCacheFileName = "librarycache.dat";
inline constexpr const char* kLibraryCacheMagic = "ORLCX";
inline constexpr int32_t kLibraryCacheVersion = 14;
inline constexpr int32_t kLibraryCacheHeaderSize = 29;
inline constexpr const char* kLibraryCacheFolderTag = "ORLCF";
inline constexpr size_t kLibraryCacheTrailerSize = 2 + 5;

// Field offsets of the header.
namespace LibraryCacheHeader {
inline constexpr size_t Magic = 0;
inline constexpr size_t Version = 5;
inline constexpr size_t BookCount = 9;
inline constexpr size_t BookOffset = 13;
inline constexpr size_t XRefCount = 17;
inline constexpr size_t XRefOffset = 21;
inline constexpr size_t Stamp = 25;
}  // namespace LibraryCacheHeader

// A cache whose body cannot be read as it claims.
class ELibraryCacheError : public std::runtime_error {
  public:
    explicit ELibraryCacheError(const std::string& message) : std::runtime_error(message) {}
};

struct TLibraryCacheHeader {
    std::array<char, 5> Magic{};
    int32_t Version = 0;
    int32_t BookCount = 0;
    int32_t BookOffset = 0;
    int32_t XRefCount = 0;
    int32_t XRefOffset = 0;
    int32_t Stamp = 0;
};

class TLibraryCache {
  public:
    // Opens nothing.
    explicit TLibraryCache(std::string fileName);

    const std::string& FileName() const { return FFileName; }
    // The header as last read or written; all zero for a file shorter than a header.
    const TLibraryCacheHeader& Header() const { return FHeader; }
    bool IsOpen() const { return FData.has_value(); }

    // Reads the file when it exists; a missing file leaves the cache closed. Raises
    // platform::EFileError when the file exists but cannot be read.
    void Open();
    // Open, with the magic, the version and the stamp as expected, and written for the library
    // folder (compared with a trailing "/").
    bool IsValid(int32_t stamp, const std::string& folder = {}) const;
    // The library folder the file was written for; empty when it names none.
    std::optional<std::string> Folder() const;
    // Appends the cached books and cross-reference books to the lists. The whole body is read
    // first: a damaged one raises ELibraryCacheError and leaves both lists as they were.
    void Load(TLibraryBookList& books, TXRefBookList& xrefBooks);
    void Close();
    // Writes the whole file, creating its folder, and leaves the cache closed. Only
    // library-origin books with a book number above 0 and a file name are written; every
    // cross-reference book is. Raises platform::EFileError, or EInternalException for a text
    // too long for the file.
    void Save(const TLibraryBookList& books, const TXRefBookList& xrefBooks, int32_t stamp,
              const std::string& folder = {});
    // Deletes the file; true when it was deleted.
    bool Delete();

  private:
    std::string FFileName;
    std::optional<std::string> FData;
    TLibraryCacheHeader FHeader;
};

// The cache's place: "librarycache.dat" in the user's data folder.
std::string LibraryCacheFileName();

// The validity stamp of a library folder: the number of entries directly in it whose names do
// not begin with "." (hidden). 0 for a folder that cannot be listed.
int32_t LibraryCacheStamp(const std::string& libraryFolder);

// The reading side of a library build: true when the cache exists, is valid for the stamp and
// loaded, its books then appended to the lists. A cache that cannot be read, or whose body is
// damaged, is logged (and a damaged one deleted) and gives false; nothing here raises for the
// file's sake.
bool LoadLibraryCache(const std::string& fileName, int32_t stamp, TLibraryBookList& books,
                      TXRefBookList& xrefBooks, const std::string& folder = {});
// The writing side: false, with the failure logged, when the cache could not be written.
bool SaveLibraryCache(const std::string& fileName, const TLibraryBookList& books,
                      const TXRefBookList& xrefBooks, int32_t stamp,
                      const std::string& folder = {});

}  // namespace orinthe
