/*
 * Checks the container that holds a search's results: when it tells its listeners of a change, how
 * it finds a hit again and how it turns hits into text. Most tests start from the same four hits,
 * spread over two sections and two books, and read the answers back through the container. The
 * last one covers the single global container, which has to be created and freed in pairs.
 */
#include "engine/Search/SearchResults.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Index/IDXUtils.h"
#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {
namespace {

// The list must not be empty: its first pair creates the hit and gives it its position, and the
// rest are added as further occurrences. {{10, 2}, {10, 5}} is one hit at position 10 covering
// words 2 and 5.
TSearchHitPtr Hit(TBookID book, int32_t section, std::vector<std::pair<int32_t, uint16_t>> occ) {
    TOccurrence first;
    first.Position = occ.front().first;
    first.Word = occ.front().second;
    first.Kind = kOccHit;
    auto hit = std::make_shared<TSearchHit>(first, book);
    for (size_t i = 1; i < occ.size(); ++i)
        hit->Occurrences().AddOccurrence(occ[i].first, occ[i].second, kOccHit);
    hit->Section = section;
    return hit;
}

// Hits 0-1 in section 4 of book (1,1), hit 2 in section 5, hit 3 in section 5 of another book.
std::unique_ptr<TSearchResults> SampleResults() {
    auto results = std::make_unique<TSearchResults>();
    results->Hits() = {Hit({1, 1}, 4, {{10, 2}, {10, 5}}), Hit({1, 1}, 4, {{12, 0}}),
                       Hit({1, 1}, 5, {{20, 1}}), Hit({2, 7}, 5, {{21, 3}})};
    return results;
}

class TChangeCounter {
  public:
    void Changed(TResultContainer* sender) {
        Sender = sender;
        ++Count;
    }
    TResultContainer* Sender = nullptr;
    int Count = 0;
};

TEST(ResultContainerTest, NewResultsReplaceTheOldAndAreAnnounced) {
    TResultContainer container;
    TChangeCounter counter;
    container.OnChange.Add(&counter, &TChangeCounter::Changed);
    EXPECT_EQ(container.Results(), nullptr);

    container.SetResults(SampleResults());
    EXPECT_EQ(counter.Count, 1);
    EXPECT_EQ(counter.Sender, &container);
    ASSERT_NE(container.Results(), nullptr);
    EXPECT_EQ(container.Results()->GetHitCount(), 4);
    // 2 + 1 + 1 + 1: the first hit holds two occurrences.
    EXPECT_EQ(container.OccurrenceCount(), 5);

    container.SetQueryText("god AND love");
    EXPECT_EQ(counter.Count, 2);
    EXPECT_EQ(container.QueryText(), "god AND love");

    // Taking the results away is announced like setting them, and an empty container counts 0
    // occurrences.
    container.SetResults(nullptr);
    EXPECT_EQ(counter.Count, 3);
    EXPECT_EQ(container.OccurrenceCount(), 0);
    container.OnChange.Remove(&counter, &TChangeCounter::Changed);
}

TEST(ResultContainerTest, AHitsTextCoversItsNeighboursInTheSameSection) {
    TResultContainer container;
    container.SetResults(SampleResults());
    const TSearchHitList& hits = container.Results()->Hits();

    const std::vector<THitOccurrences> all = {{hits[0]->GetBookID(), 4, &hits[0]->Occurrences()},
                                              {hits[1]->GetBookID(), 4, &hits[1]->Occurrences()}};
    int32_t at = 0;
    // The expected text is built from both hits of section 4, so asking for either of them has to
    // give the same text.
    const std::string sectionFour = OccurrenceListsToText(all, at);
    EXPECT_FALSE(sectionFour.empty());
    EXPECT_EQ(container.GetHitText(hits[0].get()), sectionFour);
    EXPECT_EQ(container.GetHitText(hits[1].get()), sectionFour);

    // Same section number, other book: a run of its own.
    EXPECT_NE(container.GetHitText(hits[2].get()), container.GetHitText(hits[3].get()));
    TOccurrenceList only;
    TextToOccurrenceList(container.GetHitText(hits[3].get()), only);
    ASSERT_EQ(only.Count(), 1);
    EXPECT_EQ(only[0].Position, 21);

    // Same book, section and first occurrence as a stored hit, but another object. Hits are looked
    // up by identity, so it is not found and has no text.
    const auto stranger = Hit({1, 1}, 4, {{10, 2}});
    EXPECT_EQ(container.IndexOfHit(stranger.get()), -1);
    EXPECT_EQ(container.GetHitText(stranger.get()), "");
    EXPECT_EQ(container.IndexOfHit(hits[3].get()), 3);
}

TEST(ResultContainerTest, IndexOfHitFollowsChangesToTheResults) {
    TResultContainer container;
    container.SetResults(SampleResults());
    TSearchHitList& hits = container.Results()->Hits();
    const TSearchHit* last = hits[3].get();
    EXPECT_EQ(container.IndexOfHit(last), 3);
    // Erases through the live list, behind the container's back. The last hit moves from 3 to 2,
    // and a remembered index would now be wrong.
    hits.erase(hits.begin());
    EXPECT_EQ(container.IndexOfHit(last), 2);
    EXPECT_EQ(container.IndexOfHit(nullptr), -1);
}

TEST(ResultContainerTest, ClearHitTextsEmptiesTheCachedTexts) {
    TResultContainer container;
    // Called once with no results set, which has to be accepted.
    container.ClearHitTexts();
    container.SetResults(SampleResults());
    for (const auto& hit : container.Results()->Hits()) {
        hit->Caption = "John 3:16";
        hit->Location = "KJV";
    }
    container.ClearHitTexts();
    for (const auto& hit : container.Results()->Hits()) {
        EXPECT_EQ(hit->Caption, "");
        EXPECT_EQ(hit->Location, "");
    }
}

TEST(ResultContainerTest, TheGlobalContainerIsMadeOnce) {
    EXPECT_EQ(ResultContainer(), nullptr);
    CreateResultContainer();
    EXPECT_NE(ResultContainer(), nullptr);
    // A second creation raises and leaves the first container in place. Freeing it brings the
    // pointer back to null, the state this test itself starts from.
    EXPECT_THROW(CreateResultContainer(), EInternalException);
    FreeResultContainer();
    EXPECT_EQ(ResultContainer(), nullptr);
}

}  // namespace
}  // namespace orinthe
