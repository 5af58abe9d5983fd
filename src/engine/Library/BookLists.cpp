/*
 * Copies the book list document into plain items that no longer depend on the XML, and looks them
 * up by identifier. Loading sorts the items by the same pair of numbers that the binary search
 * compares, so the two orders must change together.
 */
#include "engine/Library/BookLists.h"

#include <algorithm>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Settings/MorvaPaths.h"
#include "platform/Files.h"

namespace orinthe {

TBookList::TBookList(const std::string& fileName) {
    LoadFromFile(fileName);
}

void TBookList::LoadFromFile(const std::string& fileName) {
    if (!platform::FileExists(fileName)) throw EBookListError(kBookListMissingMessage);
    const TXMLBooksType books = LoadBookListDocument(fileName);
    // Items gather in a local vector because any getter may throw halfway; FItems changes only in
    // the final move.
    std::vector<TBookListItem> items;
    for (int32_t i = 0, n = books.Count(); i < n; ++i) {
        const TXMLBookType book = books.GetBook(i);
        TBookListItem item;
        item.PubNum = book.Pubnum();
        item.BookNum = book.Booknum();
        item.Title = book.Title();
        item.ShortName = book.Shortname();
        item.Category = book.Category();
        item.IsPublic = book.Ispublic();
        items.push_back(std::move(item));
    }
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return a.PubNum != b.PubNum ? a.PubNum < b.PubNum : a.BookNum < b.BookNum;
    });
    FItems = std::move(items);
}

const TBookListItem& TBookList::GetItem(int32_t i) const {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (i < 0 || i >= Count())
        throw EInternalException("BookLists: list index out of bounds (" + std::to_string(i) + ")");
    return FItems[static_cast<size_t>(i)];
}

// With (12,7), (12,9), (13,1), a search for (12,8) tries index 1, then 0, and returns false with
// index 1. An empty list gives false with index 0. Among equal pairs it returns whichever the
// halving meets, not necessarily the first.
bool TBookList::Find(int32_t pub, int32_t book, int32_t& index) const {
    int32_t low = 0;
    int32_t high = Count() - 1;
    while (high >= low) {
        const int32_t middle = low + (high - low) / 2;
        const TBookListItem& item = FItems[static_cast<size_t>(middle)];
        const int c = item.PubNum != pub ? (item.PubNum < pub ? -1 : 1)
                                         : (item.BookNum == book  ? 0
                                            : item.BookNum < book ? -1
                                                                  : 1);
        if (c < 0) {
            low = middle + 1;
        } else if (c == 0) {
            index = middle;
            return true;
        } else {
            high = middle - 1;
        }
    }
    index = low;
    return false;
}

std::string BookListFileName() {
    // Without a shared folder there is no base for the path, so callers must check for an empty
    // name.
    if (GetMorvaPath(cpShared).empty()) return {};
    return SharedFilePath(kBookListFolderName, kBookListFileName);
}

}  // namespace orinthe
