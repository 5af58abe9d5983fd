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

class TResultContainer {
  public:
    TResultContainer() = default;
    TResultContainer(const TResultContainer&) = delete;
    TResultContainer& operator=(const TResultContainer&) = delete;

    // Frees the previous results, keeps these (null for none), counts their occurrence
    // records and fires OnChange.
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

    TEvent<TResultContainer> OnChange;

  private:
    void IndexHits() const;

    std::unique_ptr<TSearchResults> FResults;
    std::string FQueryText;
    int64_t FOccurrenceCount = 0;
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
