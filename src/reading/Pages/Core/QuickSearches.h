// The quick search of a book page's context menu: the search text taken from what lies under a
// right click (the selection, or the word at the point), and the books each menu entry searches.
// The page reports the text; these rules decide the word, whether it is searchable, and the
// query that runs.
//
// Pure functions over the library manager's lists; GUI thread only (the library is).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Library/LibraryBooks.h"
#include "engine/Search/QueryDefinitions.h"
#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

class TLibraryManager;

// A stretch of page text: its text, its HTML (UTF-8), and the class and "value" attribute of
// the element that holds it.
struct TPageText {
    std::string Text;
    std::string Html;
    std::string ParentClass;
    std::string ParentValue;
};

// What a right click found: the selection (or, without one, the word at the point) and the
// words right before and right after its start.
struct TContextText {
    TPageText Range;
    TPageText Before;
    TPageText After;
};

// A word is searchable only while shorter than this, in characters.
inline constexpr int32_t kSearchWordLimit = 22;

struct TSearchWord {
    // As the captions show it; the topical search's text.
    std::string Word;
    bool Strongs = false;
    bool Enabled = false;
    // The text of the quick search: a word with a blank is searched as a quoted phrase.
    std::string Query() const;
};

// The search word of a right click. A range that starts with ")" or ">" stands for the word
// before it, one that starts with "(" or "<" for the word after it. Strong's tags are taken out
// of the HTML; an element of class "fsstrongsnum" gives its value, and a Strong's number
// ("G" or "H" ending in a digit) is searched as "<G123>". Every "-" becomes a blank.
TSearchWord ContextSearchWord(const TContextText& context);

// The entries of the search menu, by their tag.
enum TQuickSearchTag : int32_t {
    qtStrongsBible = -1,
    qtThisBook = 0,
    qtCategory = 1,
    qtLibrary = 2,
    qtOpenBooks = 3,
};

// An entry for one Bible with Strong's numbers.
struct TStrongsBibleEntry {
    TBookID ID;
    std::string ShortName;  // the set short name, for "<short name> Bible"
    std::string Name;       // "A<pub>A<book>"
};

// Every installed Bible of the library that carries Strong's numbers, in library order.
std::vector<TStrongsBibleEntry> StrongsBibleEntries(const TLibraryManager& library);
std::string StrongsBibleEntryName(TBookID id);
// The book an entry's name ("A<pub>A<book>") names; none for another name.
std::optional<TBookID> StrongsBibleEntryID(std::string_view name);

// The books an entry searches: the shown book (every volume of its set), its category, the
// whole library (books with a file that are not verse lists), the books shown in all windows
// (openBooks), or the Bible an entry names (every volume of its set). Cross-reference books are
// never searched.
TLibraryBookList QuickSearchBooks(const TLibraryManager& library, const TLibraryBookPtr& shown,
                                  int32_t tag, TBookID named, const TLibraryBookList& openBooks);

// A new definition (its defaults apply) of the word over the books.
TQueryDefinitionPtr MakeQuickSearch(const TSearchWord& word, const TLibraryBookList& books);

}  // namespace orinthe
