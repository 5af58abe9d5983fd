// Library sets: multi-volume works shown and opened as one. A set is defined by an ini file with
// the extension ".set" in the "sets" sub-folder of the library folder:
//
//   [Contents]
//   Count=2            the number of volumes; missing, no number, 0 or less: no set
//   book0=12-7         volume identifiers "pub-book" (or "pub:book"), indexed from 0
//   book1=12:8
//   [Properties]
//   Longname=...       Shortname=...       Category=...
//
// Sections and keys compare without regard to case. A volume that does not parse is (-1, -1)
// and matches no book. Set files come with downloaded packages, so a count that the file cannot
// hold (more volumes than it has lines) is refused.
//
// Thread-safety: none; sets belong to the GUI thread. LoadLibrarySet keeps no state.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

inline constexpr const char* kSetFileExt = ".set";
inline constexpr const char* kSetsFolderName = "sets";
inline constexpr const char* kSetContentsSection = "Contents";
inline constexpr const char* kSetCountKey = "Count";
// The volume keys: this prefix and the volume index in decimal.
inline constexpr const char* kSetBookKeyPrefix = "book";
inline constexpr const char* kSetPropertiesSection = "Properties";
inline constexpr const char* kSetLongNameKey = "Longname";
inline constexpr const char* kSetShortNameKey = "Shortname";
inline constexpr const char* kSetCategoryKey = "Category";

// A set file that cannot be what it claims.
class ELibrarySetError : public std::runtime_error {
  public:
    explicit ELibrarySetError(const std::string& message) : std::runtime_error(message) {}
};

class TLibrarySet {
  public:
    int32_t GetBookCount() const { return static_cast<int32_t>(Books.size()); }
    // Raises EInternalException for an index outside the volumes.
    TBookID GetBook(int32_t i) const;
    // The first volume with that identifier, or -1 (linear).
    int32_t IndexOfID(TBookID id) const;
    int32_t IndexOfBook(int32_t pub, int32_t book) const { return IndexOfID(TBookID{pub, book}); }
    bool ContainsID(TBookID id) const { return IndexOfID(id) != -1; }
    bool ContainsBook(int32_t pub, int32_t book) const { return IndexOfBook(pub, book) != -1; }

    // The set file's name without its folder.
    std::string FileName;
    std::string ShortName;
    std::string LongName;
    // The volumes in the order of their index.
    TBookIDArray Books;
    std::string Category;
};

using TLibrarySetPtr = std::shared_ptr<TLibrarySet>;

// The sets in the order the builder found their files. A book's SetIndex indexes this list.
class TLibrarySetList {
  public:
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // Raises EInternalException for an index outside the list.
    const TLibrarySetPtr& GetSet(int32_t i) const;
    // A null set raises EInternalException.
    int32_t Add(TLibrarySetPtr set);
    void Clear() { FItems.clear(); }
    // The first set in list order that lists the identifier; null when none.
    TLibrarySetPtr FindSetOfBook(TBookID id) const;
    std::vector<TLibrarySetPtr>::const_iterator begin() const { return FItems.begin(); }
    std::vector<TLibrarySetPtr>::const_iterator end() const { return FItems.end(); }

  private:
    std::vector<TLibrarySetPtr> FItems;
};

// Reads a set file; null when it defines no set. Raises platform::EFileError when it cannot be
// read and ELibrarySetError when its count is more than the file can hold.
TLibrarySetPtr LoadLibrarySet(const std::string& fileName);
// The same for a set file's text (of a package member, say); fileName names it in messages.
TLibrarySetPtr LoadLibrarySetFromText(const std::string& text, const std::string& fileName);

}  // namespace orinthe
