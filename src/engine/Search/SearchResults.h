// The program's one current result set. Every finished search replaces the results held here
// (with the normalized text of the query that found them); the search-results view and the book
// views listen to OnChange and read the hits from here. The container also gives a hit's
// occurrence text: the occurrences of all neighbouring hits in the hit's book section, which a
// book view marks on its page.
//
// Thread-safety: GUI thread only, like the views that listen to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/Search/QueryTypes.h"
#include "foundation/Containers/Events.h"

namespace orinthe {

class TSearchRun;

enum class TSearchEnd : uint8_t { seDone, seStopped, seFailed };

class TResultContainer {
  public:
    TResultContainer();
    ~TResultContainer();
    TResultContainer(const TResultContainer&) = delete;
    TResultContainer& operator=(const TResultContainer&) = delete;

    // Frees the previous results (a running search stopped first), keeps these (null for
    // none), counts their occurrence records and fires OnChange.
    void SetResults(std::unique_ptr<TSearchResults> results);
    // Stores the text and fires OnChange.
    void SetQueryText(const std::string& text);

    // Null before the first search.
    TSearchResults* Results() const { return FResults.get(); }
    const std::string& QueryText() const { return FQueryText; }
    // The occurrence records of all hits of the results.
    int64_t OccurrenceCount() const { return FOccurrenceCount; }

    // Empties the cached caption and location texts of every hit (the views fill them again).
    void ClearHitTexts();
    // The hit's position in the results, or -1.
    int32_t IndexOfHit(const TSearchHit* hit) const;
    // The occurrence text (IDXUtils.h) of the run of neighbouring hits that share the hit's book
    // and section; empty for a hit that is not in the results.
    std::string GetHitText(const TSearchHit* hit) const;

    // A search filling the container while it runs: empty results with the query's text, over
    // that many books; the run is kept until it ends. Fires OnChange once.
    void BeginSearch(std::unique_ptr<TSearchRun> run, const std::string& queryText,
                     int32_t bookCount);
    // Appends the batch's hits and documents, takes its terms; BooksSearched counts the books
    // done. Fires OnGrow.
    void AppendHits(TSearchResults& batch, int32_t booksSearched);
    // The running search ended; its worker is freed. Fires OnGrow.
    void EndSearch(TSearchEnd end);
    // Asks a running search to stop; the end comes later.
    void StopSearch();
    bool Searching() const { return FSearching; }
    // How the last search ended (seDone also for results set at once).
    TSearchEnd LastEnd() const { return FLastEnd; }
    int32_t BooksSearched() const { return FBooksSearched; }
    int32_t SearchBookCount() const { return FSearchBookCount; }

    TEvent<TResultContainer> OnChange;
    // Hits appended, or the running search ended.
    TEvent<TResultContainer> OnGrow;

  private:
    void IndexHits() const;
    void DropRun();

    std::unique_ptr<TSearchResults> FResults;
    std::string FQueryText;
    int64_t FOccurrenceCount = 0;
    std::unique_ptr<TSearchRun> FRun;
    bool FSearching = false;
    TSearchEnd FLastEnd = TSearchEnd::seDone;
    int32_t FBooksSearched = 0;
    int32_t FSearchBookCount = 0;
    // Hit to position, made on first need; checked against the results before it is trusted.
    mutable std::unordered_map<const TSearchHit*, int32_t> FHitIndex;
};

// The global container: created at start-up, freed at the end. Creating it twice raises
// EInternalException.
void CreateResultContainer();
void FreeResultContainer();
// Null before CreateResultContainer and after FreeResultContainer.
TResultContainer* ResultContainer();

}  // namespace orinthe
