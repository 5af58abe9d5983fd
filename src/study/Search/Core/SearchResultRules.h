// What the search results window shows of the program's current result set, without a window:
// the quick-jump entries (one per book found, the volumes of a set as one), the texts of the
// "Book", "Description" and "Context" columns, and the link a hit opens. A hit's book
// identifier tells its kind:
//
//   publisher -1        a user document; the book number indexes the results' document files
//   (0, 0)              the notes all Bibles share, read against the desktop's default Bible
//   book number below 0 the notes of the book (publisher, -book number)
//   otherwise           a library book
//
// The texts come from readers that TSearchResultRules opens on demand and keeps while
// consecutive rows belong to the same book. Description and context are compact verse markup
// (reading/Pages/Core/HTMLFilters.h) with the hit words in "sh" tags; the "Book" text is plain
// text. Nothing here raises for a book that cannot be read: a hit of a book the library no longer
// holds, a Bible-notes hit without a default Bible and a book whose files fail get no
// quick-jump entry (the last still gets one), empty texts and no link; each such book is logged
// once until the rules are reset.
//
// Thread-safety: GUI thread only, like the result container it reads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Library/LibraryManagers.h"
#include "engine/Search/QueryTypes.h"
#include "engine/Sets/SetReaders.h"
#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

class IBookReader;
class TBookReader;
class TMorvaReader;
class TResultContainer;

// The columns of the results list.
inline constexpr int32_t kNumberColumn = 0;
inline constexpr int32_t kCheckColumn = 1;
inline constexpr int32_t kBookColumn = 2;
inline constexpr int32_t kDescriptionColumn = 3;
inline constexpr int32_t kContextColumn = 4;

inline constexpr const char* kHitMarkupOn = "<sh>";
inline constexpr const char* kHitMarkupOff = "</sh>";

enum class TSearchHitKind : uint8_t { shkBook, shkBookNotes, shkBibleNotes, shkDocument };
TSearchHitKind SearchHitKind(TBookID id);

// One entry of the quick-jump bar: its caption and the index of the book's first hit.
struct TQuickJumpEntry {
    std::string Caption;
    int32_t HitIndex = 0;

    friend bool operator==(const TQuickJumpEntry&, const TQuickJumpEntry&) = default;
};

// "12 occurrences in 5 sections."
std::string HitCountText(int64_t occurrences, int32_t hits);
// The file name without folder and without everything from its first "." (firstDot), or from
// its last ".".
std::string DocumentTitle(const std::string& fileName, bool firstDot);

// What the rules read of the program.
struct TSearchResultSources {
    // The library; none answers every book as missing.
    const TLibraryManager* Library = nullptr;
    // The desktop's default Bible; false when the desktop has none.
    std::function<bool(TBookID& bible)> DefaultBible;
    // The desktop folder, where the notes files are ("/" at the end).
    std::function<std::string()> DesktopFolder;
    // Openers for the readers; NewFileOpener() when empty.
    TFileOpenerFactory Openers;
};

class TSearchResultRules {
  public:
    explicit TSearchResultRules(TSearchResultSources sources);
    ~TSearchResultRules();
    TSearchResultRules(const TSearchResultRules&) = delete;
    TSearchResultRules& operator=(const TSearchResultRules&) = delete;

    // Forgets the books logged as failing and frees the readers (new results).
    void Reset();
    // Closes both readers.
    void FreeReaders();

    // In result order, one entry per run of hits of one book; a set's volumes make one run.
    // From a later hit, the entries that hits appended since then add to those of the hits
    // before it (a search still filling the results); only a whole list frees the readers.
    std::vector<TQuickJumpEntry> QuickJumpEntries(const TSearchResults& results, int32_t from = 0);

    // Column 2, 3 or 4 of hit I (UTF-8); description and context are computed once and kept
    // in the hit. Another column raises EInternalException "Missing case <column>". A hit
    // index outside the results gives an empty text.
    std::string GetColumnText(const TSearchResults& results, int32_t index, int32_t column);
    // Whether the description and context of hit I are known already (no reader needed).
    bool HasCachedTexts(const TSearchResults& results, int32_t index) const;

    // The book link hit I opens (the readers are freed first); empty when it opens nothing.
    std::string HitLink(const TResultContainer& container, int32_t index);

    // The readers at hand, for tests: the hit reader and, for notes, the book's reader.
    const TMorvaReader* HitReader() const { return FHitReader.get(); }
    const TBookReader* BookReader() const { return FBookReader.get(); }

  private:
    TLibraryBookPtr FindBook(TBookID id) const;
    // The library book a hit is read against: the book, the notes' book, the default Bible;
    // null for documents and for a book that is not there.
    TLibraryBookPtr OwnerBook(TBookID id) const;
    bool DefaultBible(TBookID& bible) const;
    std::string QuickJumpCaption(const TSearchResults& results, TBookID id) const;
    std::string BookText(const TSearchResults& results, TBookID id) const;
    // The reader of the hit's book, opened when needed; null when it cannot be had.
    TMorvaReader* GetHitReader(const TSearchResults& results, TBookID id);
    void OpenHitReader(const TSearchResults& results, TBookID id);
    void ComputeTexts(const TSearchResults& results, TSearchHit& hit);
    std::string Description(TSearchHit& hit);
    std::string Context(TSearchHit& hit);
    std::shared_ptr<IFileOpener> NewOpener() const;
    // Logs the first failure of each book.
    void LogFailure(TBookID id, const std::string& what);

    TSearchResultSources FSources;
    std::unique_ptr<TMorvaReader> FHitReader;
    // FHitReader as a book reader when it is one.
    TBookReader* FHitBookReader = nullptr;
    std::unique_ptr<TBookReader> FBookReader;
    TBookID FHitReaderID{};
    bool FHasHitReader = false;
    std::set<TBookID> FFailed;
    // Rows whose texts are known, by hit address (a hit may hold empty texts).
    std::set<const TSearchHit*> FComputed;
};

}  // namespace orinthe
