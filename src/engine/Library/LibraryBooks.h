// The books of the library as the rest of the program sees them. A TLibraryBook is one entry:
// a book of the library folder, a cross-reference collection, one of the user's HTML documents,
// a downloaded page or a built-in pseudo-book. TLibraryBookList is a list of them with lookups
// by identifier and file name, an optional index sorted by identifier that the list keeps in
// step with itself, and the sort orders the library uses.
//
// Books are shared (TLibraryBookPtr): the library manager holds the one full list, and views,
// dialogs and searches hold lists of the same objects. A holder that missed a rebuild keeps a
// stale book, never a freed one.
//
// Thread-safety: none; books and lists belong to the GUI thread.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

// Where a library book comes from. The value also indexes the library manager's four folders.
// Books of origins 1 to 3 are the user's: their book numbers are given by the library manager
// after every change of the library and name them only until the next one.
enum class TBookOrigin : uint8_t {
    boLibrary = 0,     // book files and cross-reference collections of the library folder
    boVerseList = 1,   // ".vrs" verse lists; Pub -2
    boDownload = 2,    // downloaded HTML pages; Pub -1
    boMyDocument = 3,  // the user's HTML documents; Pub -1
};

inline constexpr uint8_t kBookOriginCount = 4;

struct TAuthor {
    std::string LastName;
    std::string FirstName;
    friend bool operator==(const TAuthor&, const TAuthor&) = default;
};

class TLibraryBook {
  public:
    TLibraryBook() = default;
    virtual ~TLibraryBook() = default;

    void AddAuthor(const std::string& lastName, const std::string& firstName);
    // Raises std::out_of_range for an index outside the authors.
    TAuthor GetAuthor(int32_t i) const;
    int32_t GetAuthorCount() const { return static_cast<int32_t>(Authors.size()); }

    // Sets the line "ident=value" of Attributes, replacing the line of the same identifier
    // (compared without regard to ASCII case); an empty value removes it. Creates the list.
    void SetAttribute(const std::string& ident, const std::string& value);
    // The value of the identifier's line, or empty.
    std::string GetAttribute(const std::string& ident) const;
    // Appends a font name, creating the list.
    void AddFont(const std::string& name);

    // ShortName, or Title when it is empty.
    std::string GetShortName() const;
    // SetShortName, or ShortName when it is empty (no fall-back to the title).
    std::string GetSetShortName() const;
    const std::string& GetCategory() const { return Category; }
    TBookID GetBookID() const { return TBookID{PubNum, BookNum}; }

    // The book record of the library cache. LoadFromStream sets every field the record holds
    // and leaves the others alone; a damaged record (a count that cannot fit the stream, a kind
    // outside its enumeration, a record cut short) raises EStreamError.
    void SaveToStream(std::ostream& stream) const;
    void LoadFromStream(std::istream& stream);

    int32_t PubNum = 0;
    int32_t BookNum = 0;
    TBookType BookType = TBookType::btBible;
    TBookSubType SubType = TBookSubType::bstNone;
    // The library category; for user documents the sub-folder below the documents folder.
    std::string Category;
    // The file that stands for the book: its ".mbp" file, a collection's ".mxp" file, a
    // document's HTML file, "BRP" for the reading planner; empty for a book not installed.
    std::string FileName;
    std::vector<TAuthor> Authors;
    std::string Title;
    TBookOrigin Origin = TBookOrigin::boLibrary;
    bool HasStrongs = false;
    bool HasRedWords = false;
    // Packed DOS date-time of the file; 0 or less is unknown.
    int32_t FileDate = 0;
    std::string ShortName;
    bool HasApoc = false;
    bool AlwaysShowTOC = false;
    bool HasOT = false;
    bool HasNT = false;
    // Bytes of the book's folder tree; 0 until the library wizard computes it.
    int64_t Size = 0;
    // "ident=value" lines; no list until the first is set.
    std::optional<std::vector<std::string>> Attributes;
    // Index into the library manager's sets of the set this book is a volume of, or -1.
    int32_t SetIndex = -1;
    // Fonts the book needs that still have to be installed; no list until the first is added.
    std::optional<std::vector<std::string>> Fonts;
    std::string SetShortName;
    std::string SetLongName;
    // Work flag of dialogs that let the user tick books; never saved.
    bool Selected = false;
};

using TLibraryBookPtr = std::shared_ptr<TLibraryBook>;

// The smallest book record of the library cache: every count 0 and every text empty.
inline constexpr int32_t kMinBookRecordSize =
    4 + 4 + 1 + 1 + 2 + 2 + 4 + 2 + 1 + 1 + 1 + 4 + 1 + 2 + 1 + 1 + 1 + 1 + 4 + 4;

// A folder path as a category path: its levels joined by "\" (categories split at "\" only, so
// a book's own "Greek/Hebrew Lexicons" stays one level).
std::string FolderCategory(std::string folder);

// The library book of a user HTML file: Pub -1, book number 0 (numbered by the library
// manager), btUnstructured. Its category is the file's folder relative to rootFolder ("a\b",
// "..\x" for a file outside it, empty for a file directly in it); its title the file name
// without its last extension.
TLibraryBookPtr CreateDocumentBook(const std::string& fileName, int32_t fileDate,
                                   TBookOrigin origin, const std::string& rootFolder);

class TLibraryBookList {
  public:
    TLibraryBookList() = default;

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    // Raises EInternalException for an index outside the list.
    const TLibraryBookPtr& GetBook(int32_t i) const;
    const TLibraryBookPtr& operator[](int32_t i) const { return GetBook(i); }
    const std::vector<TLibraryBookPtr>& Items() const { return FItems; }
    std::vector<TLibraryBookPtr>::const_iterator begin() const { return FItems.begin(); }
    std::vector<TLibraryBookPtr>::const_iterator end() const { return FItems.end(); }

    // Every change keeps the index in step. A null book raises EInternalException.
    int32_t Add(TLibraryBookPtr book);
    void Insert(int32_t i, TLibraryBookPtr book);
    void Delete(int32_t i);
    // Takes the first entry of the book out of the list and returns it; null when absent.
    TLibraryBookPtr Extract(const TLibraryBook* book);
    // Takes the book out of the list; its former position, or -1.
    int32_t Remove(const TLibraryBook* book);
    int32_t IndexOf(const TLibraryBook* book) const;
    void Clear();

    // The first book in list order with that identifier; null when none. A binary search of a
    // lookup sorted by identifier that the first call builds and every change keeps in step;
    // whoever changes the identifier of a listed book calls IdentifiersChanged.
    TLibraryBookPtr FindByID(TBookID id) const;
    TLibraryBookPtr FindBook(int32_t pub, int32_t book) const;
    void IdentifiersChanged() { FLookup.reset(); }
    // The first book whose FileName equals name (file names compare exactly); null when none.
    TLibraryBookPtr FindByFileName(const std::string& name) const;

    // Makes the index, a copy of the list sorted by identifier, unless it exists.
    void BuildIndex();
    void FreeIndex();
    bool HasIndex() const { return FIndex.has_value(); }
    // Binary search of the index; null when absent. Raises EInternalException without an
    // index: callers build it first.
    TLibraryBookPtr FindIndexed(TBookID id) const;

    // Stable sorts, so books that compare equal keep their order.
    void SortByID();      // Pub, then Book, ascending
    void SortByOrigin();  // Origin ascending
    void SortBySize();    // Size descending
    void SortByTitle();   // Title, ASCII letters without regard to case, by character codes

    // Takes the book out of the list and its index.
    void RemoveBook(const TLibraryBook* book) { Remove(book); }

  private:
    void IndexAdded(const TLibraryBookPtr& book);
    void IndexRemoved(const TLibraryBook* book);

    std::vector<TLibraryBookPtr> FItems;
    std::optional<std::vector<TLibraryBookPtr>> FIndex;
    // FindByID's own index, kept apart from the Index the callers build and free.
    mutable std::optional<std::vector<TLibraryBookPtr>> FLookup;
};

// Negative, 0 or positive as a's identifier is below, equal to or above b's.
int CompareBookIDs(TBookID a, TBookID b);

// Binary search of books sorted by identifier: true with the position of a match, or false with
// the position where id would be inserted.
bool SearchBookIndex(std::span<const TLibraryBookPtr> list, TBookID id, int32_t& position);

}  // namespace orinthe
