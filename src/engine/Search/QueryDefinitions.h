// Saved searches. A TQueryDefinition is one search as the user set it up: the text, the verse
// range, the kinds of text, the scope (books, notes), the NEAR distance and the books. The recent
// definitions of the current desktop form the one TQueryList, kept in the desktop's category
// "Queries" (at most kMaxStoredQueries of them):
//
//   QueryCount               number stored
//   Query<i>Text             the search text
//   Query<i>BibleRangePreset the name of the range preset
//   Query<i>BibleRange       the range as text ("Ge 1:1-Rev 22:21")
//   Query<i>Scope            set text, "[scfBooks]"
//   Query<i>Flags            set text, "[sfNormalText,sfTitleText]"
//   Query<i>NearRange        decimal
//   Query<i>Books            "pub:book" pairs joined by ","
//
// A stored definition keeps only the publisher and book numbers of its books; the search dialog
// sets them again before it is run. A stored definition that cannot be read is left out and
// logged, so a damaged desktop file never stops a desktop from loading.
//
// Thread-safety: GUI thread only; the global list belongs to it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Index/IDXTypes.h"
#include "engine/Library/LibraryBooks.h"
#include "foundation/Books/MorvaTypes.h"
#include "foundation/Containers/EnumSets.h"
#include "foundation/Scripture/BibleTypes.h"

namespace orinthe {

class IPropertyCategory;

// What the engine needs of the current desktop. The shell's desktop implements it: a category is
// the section of that name in the file "<category>.ini" of the desktop folder.
class IDesktopSettings {
  public:
    virtual ~IDesktopSettings() = default;
    virtual std::shared_ptr<IPropertyCategory> OpenCategory(const std::string& category) = 0;
    // The desktop folder, ending in "/"; the user's notes files live there.
    virtual std::string GetFolder() const = 0;
};

// Where a search looks: the books themselves, the user's notes on them.
enum class TSearchScopeFlag : uint8_t { scfBooks = 0, scfNotes = 1 };

using TSearchScopeFlags = TEnumSet<TSearchScopeFlag, 3>;

std::string SearchScopeToString(TSearchScopeFlags scope);
// Raises EConvertError for a name that is not a scope flag.
TSearchScopeFlags StringToSearchScope(std::string_view text);

// Genesis 1:1 to Revelation 22:21, and to 4 Maccabees 18:24 for books with the apocrypha.
inline constexpr TVerseRange kWholeBibleRange{0x010101, 0x421615};
inline constexpr TVerseRange kWholeBibleApocRange{0x010101, 0x541218};
inline constexpr const char* kEntireBiblePreset = "Entire Bible";
inline constexpr int32_t kDefaultNearRange = 3;
inline constexpr TSearchScopeFlags kDefaultSearchScope{TSearchScopeFlag::scfBooks};

inline constexpr int32_t kMaxStoredQueries = 10;
inline constexpr const char* kQueriesCategory = "Queries";

// One book of a definition.
struct TBookRecord {
    TBookOrigin Origin = TBookOrigin::boLibrary;
    int32_t Pub = 0;
    int32_t Book = 0;
    TBookType BookType = TBookType::btBible;
    // The library book's file (a book's ".mbp", a document's HTML file).
    std::string FileName;
    // The definition's range covered the whole Bible when the books were set, so the range is
    // not applied to this book.
    bool WholeBook = false;

    friend bool operator==(const TBookRecord&, const TBookRecord&) = default;
};

using TBookArray = std::vector<TBookRecord>;

class TQueryDefinition {
  public:
    int32_t GetBookCount() const { return static_cast<int32_t>(FBooks.size()); }
    // Book I (0..count-1); anything else raises EInternalException.
    const TBookRecord& GetBook(int32_t i) const;
    const TBookArray& Books() const { return FBooks; }
    // One record per book in list order. Set the range first: it decides the whole-book flags.
    void SetBooks(const TLibraryBookList& books);
    void SetBookArray(TBookArray records) { FBooks = std::move(records); }

    std::string Text;
    TVerseRange BibleRange = kWholeBibleRange;
    TSearchFlags Flags = kDefaultSearchFlags;
    TSearchScopeFlags Scope = kDefaultSearchScope;
    int32_t NearRange = kDefaultNearRange;
    std::string BibleRangePreset = kEntireBiblePreset;

  private:
    TBookArray FBooks;
};

using TQueryDefinitionPtr = std::shared_ptr<TQueryDefinition>;

// The recent definitions, most recent first.
class TQueryList {
  public:
    int32_t GetCount() const { return static_cast<int32_t>(FItems.size()); }
    // Item I (0..count-1); anything else raises EInternalException.
    const TQueryDefinitionPtr& GetItem(int32_t i) const;
    // At the end; a null definition raises EInternalException.
    void Add(TQueryDefinitionPtr definition);
    // At the front.
    void Insert(TQueryDefinitionPtr definition);
    void MoveToFront(int32_t i);
    void Clear() { FItems.clear(); }

    // Replaces the list with the stored definitions; those that cannot be read are logged and
    // left out.
    void LoadFromCategory(IPropertyCategory& category);
    // Erases the category and writes the first kMaxStoredQueries definitions.
    void SaveToCategory(IPropertyCategory& category) const;

  private:
    std::vector<TQueryDefinitionPtr> FItems;
};

// Loads / saves the list in the desktop's category "Queries".
void LoadQueryList(TQueryList& list, IDesktopSettings& desktop);
void SaveQueryList(const TQueryList& list, IDesktopSettings& desktop);

// The global list: created and loaded from the desktop; saved to it (when given) and freed.
// Creating it twice raises EInternalException.
void CreateQueryList(IDesktopSettings& desktop);
void FreeQueryList(IDesktopSettings* desktop);
// Null before CreateQueryList and after FreeQueryList.
TQueryList* QueryList();

}  // namespace orinthe
