/*
 * Narrows the select-book menu of the shown book's category to the books that can replace it,
 * keeping the menu's order, and maps a clicked entry to the book to open.
 */
#include "reading/Links/Core/BookSelectorCore.h"

#include "shell/MainWindow/Core/MainCommands.h"

namespace orinthe {

std::vector<TBookSelectorEntry> BookSelectorEntries(const TLibraryManager& library, TBookID shown) {
    std::vector<TBookSelectorEntry> entries;
    const TLibraryBookPtr book = library.Books().FindByID(shown);
    if (!book) return entries;
    // The category's menu lists the installed books, a set once, with the check as wanted here.
    for (const TBookMenuEntry& e : BuildSelectBookMenu(library, book->Category, shown)) {
        if (e.Separator || e.LastUsed) continue;
        TLibraryBookPtr b = library.Books().FindByID(e.Book);
        if (!b || b->FileName.empty() || b->BookType != book->BookType) continue;
        if (book->BookType != TBookType::btBible && b->SubType != book->SubType) continue;
        // The pointer is moved into the entry, so this must stay the last use of b in the loop.
        entries.push_back({e.Caption, std::move(b), e.Checked});
    }
    return entries;
}

TLibraryBookPtr ChosenBook(const TBookSelectorEntry& entry) {
    return entry.Checked ? nullptr : entry.Book;
}

}  // namespace orinthe
