/*
 * Keeps the current search results and tells listeners when they change. Results arrive whole
 * through SetResults, or piece by piece through BeginSearch, AppendHits and EndSearch while a run
 * is held. OnChange announces a replaced result set or query text, OnGrow an addition to the set
 * or the end of its search. The position of a hit is found through an index that is built on
 * demand and checked against the list at each use.
 */
#include "engine/Search/SearchResults.h"

#include <iterator>
#include <utility>
#include <vector>

#include "engine/Index/IDXUtils.h"
#include "engine/Search/SearchRuns.h"
#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {
namespace {

std::unique_ptr<TResultContainer> gResultContainer;

bool SameRun(const TSearchHit& a, const TSearchHit& b) {
    return a.GetBookID() == b.GetBookID() && a.Section == b.Section;
}

// Starting at from lets AppendHits count just the new hits. Emptied slots add nothing.
int64_t CountOccurrences(const TSearchHitList& hits, size_t from) {
    int64_t count = 0;
    for (size_t i = from; i < hits.size(); ++i)
        if (hits[i]) count += hits[i]->Occurrences().Count();
    return count;
}

}  // namespace

TResultContainer::TResultContainer() = default;

TResultContainer::~TResultContainer() {
    // The worker goes before the results it fills.
    DropRun();
}

// The run is moved out first, so FRun is already null while the run is being freed.
void TResultContainer::DropRun() {
    // Freeing the run stops its worker and waits for it.
    std::unique_ptr<TSearchRun> run = std::move(FRun);
    run.reset();
    FSearching = false;
}

void TResultContainer::SetResults(std::unique_ptr<TSearchResults> results) {
    DropRun();
    FLastEnd = TSearchEnd::seDone;
    FResults = std::move(results);
    // The index is keyed by the addresses of hits, and those of the old set may be freed and used
    // again.
    FHitIndex.clear();
    FOccurrenceCount = FResults ? CountOccurrences(FResults->Hits(), 0) : 0;
    OnChange.Fire(this);
}

void TResultContainer::BeginSearch(std::unique_ptr<TSearchRun> run, const std::string& queryText,
                                   int32_t bookCount) {
    DropRun();
    FResults = std::make_unique<TSearchResults>();
    FHitIndex.clear();
    FOccurrenceCount = 0;
    FQueryText = queryText;
    FRun = std::move(run);
    // A null run gives an empty result set with no search going on.
    FSearching = FRun != nullptr;
    FLastEnd = TSearchEnd::seDone;
    FBooksSearched = 0;
    FSearchBookCount = bookCount;
    OnChange.Fire(this);
}

void TResultContainer::AppendHits(TSearchResults& batch, int32_t booksSearched) {
    if (!FResults) FResults = std::make_unique<TSearchResults>();
    TSearchHitList& hits = FResults->Hits();
    const size_t from = hits.size();
    // Earlier hits keep their positions, so the index need not be cleared; IndexOfHit rebuilds it
    // when a new hit is missing. With 10 hits held and 3 arriving, from is 10 and slots 10 to 12
    // are counted below.
    hits.insert(hits.end(), std::make_move_iterator(batch.Hits().begin()),
                std::make_move_iterator(batch.Hits().end()));
    // Moving left null pointers in the batch; they are dropped here.
    batch.Hits().clear();
    FOccurrenceCount += CountOccurrences(hits, from);
    // A term's number is its line, so the list is replaced as a whole, and a batch without terms
    // keeps the earlier one. Document files are appended, which leaves the lines of earlier ones
    // unchanged.
    if (!batch.Terms().empty()) FResults->Terms() = batch.Terms();
    std::vector<std::string>& documents = FResults->DocumentFiles();
    documents.insert(documents.end(), batch.DocumentFiles().begin(), batch.DocumentFiles().end());
    FBooksSearched = booksSearched;
    OnGrow.Fire(this);
}

void TResultContainer::EndSearch(TSearchEnd end) {
    DropRun();
    FLastEnd = end;
    // Any other end keeps the count from the last batch.
    if (end == TSearchEnd::seDone) FBooksSearched = FSearchBookCount;
    OnGrow.Fire(this);
}

void TResultContainer::StopSearch() {
    // Passes on the request but keeps the run; FSearching stays set until the run is dropped, as
    // EndSearch does.
    if (FRun) FRun->Stop();
}

void TResultContainer::SetQueryText(const std::string& text) {
    FQueryText = text;
    OnChange.Fire(this);
}

void TResultContainer::ClearHitTexts() {
    if (!FResults) return;
    for (const TSearchHitPtr& hit : FResults->Hits()) {
        if (!hit) continue;
        hit->Caption.clear();
        hit->Location.clear();
    }
}

void TResultContainer::IndexHits() const {
    FHitIndex.clear();
    if (!FResults) return;
    const TSearchHitList& hits = FResults->Hits();
    FHitIndex.reserve(hits.size());
    for (size_t i = 0; i < hits.size(); ++i)
        if (hits[i]) FHitIndex.emplace(hits[i].get(), static_cast<int32_t>(i));
}

// Tries the stored position first and rebuilds the index once if it is missing or stale. A hit
// that is not in the list thus costs a full pass at each call. The pointer is only compared, not
// dereferenced.
int32_t TResultContainer::IndexOfHit(const TSearchHit* hit) const {
    if (!FResults || hit == nullptr) return -1;
    const TSearchHitList& hits = FResults->Hits();
    // The results belong to their readers too, so the index may be out of date.
    const auto holds = [&](int32_t i) {
        return i >= 0 && static_cast<size_t>(i) < hits.size() &&
               hits[static_cast<size_t>(i)].get() == hit;
    };
    auto found = FHitIndex.find(hit);
    if (found != FHitIndex.end() && holds(found->second)) return found->second;
    IndexHits();
    found = FHitIndex.find(hit);
    return found != FHitIndex.end() && holds(found->second) ? found->second : -1;
}

// Widens from the hit to its neighbours with the same book and section; an emptied slot or the end
// of the list stops it. If the hit is at 7 and its run spans 5 to 9, five entries are passed and
// at is 2.
std::string TResultContainer::GetHitText(const TSearchHit* hit) const {
    const int32_t index = IndexOfHit(hit);
    if (index < 0) return {};
    const TSearchHitList& hits = FResults->Hits();
    auto first = static_cast<size_t>(index);
    auto last = first;
    while (first > 0 && hits[first - 1] && SameRun(*hits[first - 1], *hit)) --first;
    while (last + 1 < hits.size() && hits[last + 1] && SameRun(*hits[last + 1], *hit)) ++last;
    std::vector<THitOccurrences> run;
    run.reserve(last - first + 1);
    // The entries point into the hits' own occurrence lists, so the results must not change until
    // the text is made.
    for (size_t i = first; i <= last; ++i)
        run.push_back({hits[i]->GetBookID(), hits[i]->Section, &hits[i]->Occurrences()});
    int32_t at = index - static_cast<int32_t>(first);
    return OccurrenceListsToText(run, at);
}

void CreateResultContainer() {
    if (gResultContainer)
        throw EInternalException("SearchResults: the result container exists already");
    gResultContainer = std::make_unique<TResultContainer>();
}

// Destroying the container also stops a search still running. Pointers obtained from
// ResultContainer are invalid afterwards.
void FreeResultContainer() {
    gResultContainer.reset();
}

TResultContainer* ResultContainer() {
    return gResultContainer.get();
}

}  // namespace orinthe
