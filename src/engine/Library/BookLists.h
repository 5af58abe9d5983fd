// The user's book list ("booklist.xml" in the "Data" sub-folder of the shared folder) loaded
// into plain items sorted by identifier. The library merges it after every rebuild
// (TLibraryManager::AddListedBooks), so books the user has but has not installed appear in the
// library without a file.
//
// Thread-safety: a list belongs to one thread; loading keeps no state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Library/BookListModel.h"

namespace orinthe {

inline constexpr const char* kBookListFileName = "booklist.xml";
inline constexpr const char* kBookListFolderName = "Data";
inline constexpr const char* kBookListMissingMessage = "The book list file is missing.";

struct TBookListItem {
    int32_t PubNum = 0;
    int32_t BookNum = 0;
    std::string Title;
    std::string ShortName;
    std::string Category;
    bool IsPublic = false;
};

class TBookList {
  public:
    TBookList() = default;
    // Makes the list and loads the file (LoadFromFile).
    explicit TBookList(const std::string& fileName);

    // Replaces the items by the file's, sorted by (PubNum, BookNum) ascending; entries with the
    // same pair keep their document order. A missing file raises EBookListError with
    // kBookListMissingMessage; a malformed file or a value that does not convert raises
    // EBookListError (platform::EFileError when it cannot be read). The items are left as they
    // were on every error.
    void LoadFromFile(const std::string& fileName);

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // Raises EInternalException for an index outside the list.
    const TBookListItem& GetItem(int32_t i) const;
    const std::vector<TBookListItem>& Items() const { return FItems; }

    // Binary search by (PubNum, BookNum): true with the index of a match, or false with the
    // index where the pair would be inserted.
    bool Find(int32_t pub, int32_t book, int32_t& index) const;

  private:
    std::vector<TBookListItem> FItems;
};

// The book list of the shared folder; empty when no shared folder is set.
std::string BookListFileName();

}  // namespace orinthe
