// The books a reading window can switch to in place: the installed books of the shown book's
// category and book type (and, for all but Bibles, of its subtype), each set once under its
// name, sorted by name, the shown book (or its set) checked. The menu under the window's
// "SelectBookBtn" shows them (BookSelectors.h).
//
// Thread-safety: GUI thread only (it reads the library manager).
#pragma once

#include <string>
#include <vector>

#include "engine/Library/LibraryManagers.h"

namespace orinthe {

struct TBookSelectorEntry {
    std::string Caption;  // "&" doubled for a menu
    TLibraryBookPtr Book;
    bool Checked = false;
};

// Empty when the library does not know the shown book.
std::vector<TBookSelectorEntry> BookSelectorEntries(const TLibraryManager& library, TBookID shown);

// The book a click on the entry chooses; null for the checked entry, which changes nothing.
TLibraryBookPtr ChosenBook(const TBookSelectorEntry& entry);

}  // namespace orinthe
