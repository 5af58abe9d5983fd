// Tests of the per-book search engine: merging index entries into hits, wildcards, phrases and
// their combinations, verse ranges, the keys the operators use, and cancelling.
#include "engine/Search/SrchEng.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bookwriter/BookWriter.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Books/MMFTypes.h"
#include "engine/Index/ReadIdx.h"
#include "engine/IndexFixtures.h"
#include "engine/SearchFixtures.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using test::Ref;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keeps the order of the hits, so the tests that compare the list check the order as well as the
// positions.
std::vector<int32_t> Positions(const TSearchHitList& hits) {
    std::vector<int32_t> out;
    for (const auto& h : hits) out.push_back(h->GetPosition());
    return out;
}

std::vector<int32_t> OccurrenceCounts(const TSearchHitList& hits) {
    std::vector<int32_t> out;
    for (const auto& h : hits) out.push_back(h->Occurrences().Count());
    return out;
}

class SearchEngineTest : public ::testing::Test {
  protected:
    SearchEngineTest() : FOpener(NewFileOpener(FManager)) {}

    // An engine over an index alone (no text; enough for lookups).
    std::unique_ptr<TBookIndex> IndexOnly(const std::vector<test::TIndexedWord>& words,
                                          const std::string& name = "b") {
        // Only the index is written; the .dat path given to the engine names no file. A second
        // call with the same name in one test would overwrite the first index.
        FDir.Write(name + ".idx", test::BuildIndexBytes(words));
        return std::make_unique<TBookIndex>(FDir.Folder() + name + ".dat", TBookID{7, 9}, FOpener);
    }

    // A test that needs two books at once has to pass a second name, or both would be written to
    // the same file.
    std::unique_ptr<TBookIndex> Book(const TBookDesc& book, const std::string& name = "bible") {
        const std::string dat = WriteBook(book, FDir.Folder() + name + ".dat");
        return std::make_unique<TBookIndex>(dat, TBookID{book.Pub, book.Book}, FOpener);
    }

    std::vector<int32_t> Find(TBookIndex& engine, const std::string& word) {
        TSearchHitList hits;
        engine.SearchWord(word, hits);
        return Positions(hits);
    }

    // Declared first and so destroyed last: the opener goes, then the manager, then the folder
    // their files are in.
    test::TTempDir FDir;
    TFileManager FManager;
    std::shared_ptr<IFileOpener> FOpener;
};

// Words ------------------------------------------------------------------------------------------

TEST_F(SearchEngineTest, OccurrencesOfOnePositionShareOneHit) {
    // Each entry is a word, its position and its word number there. Words 0 and 3 of position 4
    // become one hit with two occurrences.
    auto engine = IndexOnly({{"word", 4, 0}, {"word", 4, 3}, {"word", 9, 1}});
    TSearchHitList hits;
    engine->SearchWord("word", hits);
    EXPECT_THAT(Positions(hits), ElementsAre(4, 9));
    EXPECT_THAT(OccurrenceCounts(hits), ElementsAre(2, 1));
    EXPECT_EQ(hits[0]->GetBookID(), (TBookID{7, 9}));
    EXPECT_EQ(hits[0]->Operand(), nullptr);
}

TEST_F(SearchEngineTest, EntriesOfOneSearchFormMergeInPositionOrder) {
    // "don't" and "dont" are two index entries with the same search form. Position 8 has one of
    // each, so they meet in a single hit with two occurrences.
    auto engine = IndexOnly({{"don't", 2, 0}, {"dont", 5, 1}, {"don't", 8, 0}, {"dont", 8, 4}});
    TSearchHitList hits;
    engine->SearchWord("dont", hits);
    EXPECT_THAT(Positions(hits), ElementsAre(2, 5, 8));
    EXPECT_THAT(OccurrenceCounts(hits), ElementsAre(1, 1, 2));
}

TEST_F(SearchEngineTest, SearchWordsAreLowerCasedAndDecomposed) {
    // Index words are stored as the scanner reports them: decomposed.
    auto engine = IndexOnly({{"e\xCC\x81te\xCC\x81", 3, 0}, {"ete", 6, 0}});  // "été"
    // The capitals are lowered and each accented letter is split into letter and accent, which
    // matches the entry at 3. The plain "ete" at 6 shares the search form and is found too.
    EXPECT_THAT(Find(*engine, "\xC3\x89T\xC3\x89"), ElementsAre(3, 6));       // "ÉTÉ"
    EXPECT_TRUE(engine->ContainsWord("ete"));
    EXPECT_FALSE(engine->ContainsWord("summer"));
}

TEST_F(SearchEngineTest, WildcardMergesEveryMatchingEntry) {
    auto engine = IndexOnly({{"begin", 1, 0},
                             {"beginning", 2, 0},
                             {"begin", 3, 0},
                             {"bet", 3, 2},
                             {"beginning", 3, 5},
                             {"other", 4, 0},
                             {"bet", 7, 1}});
    TSearchHitList hits;
    engine->SearchWord("be*", hits);
    // Three entries match. Position 3 holds all three of them, words 0, 2 and 5, and is still one
    // hit.
    EXPECT_THAT(Positions(hits), ElementsAre(1, 2, 3, 7));
    EXPECT_THAT(OccurrenceCounts(hits), ElementsAre(1, 1, 3, 1));
    // The star may stand inside a word: "beginning" fits at 2 and 3, while "begin" alone lacks the
    // ending.
    EXPECT_THAT(Find(*engine, "beg*ing"), ElementsAre(2, 3));
    EXPECT_THAT(Find(*engine, "zz*"), IsEmpty());
}

// The bare occurrences the operators use are the hits' occurrences, in the hits' order; a word
// searched as a phrase of its parts is left to SearchWord.
TEST_F(SearchEngineTest, OccurrencesWithoutHitsAreTheHitsOccurrences) {
    auto engine = IndexOnly({{"begin", 1, 0},
                             {"don't", 2, 0},
                             {"beginning", 3, 5},
                             {"begin", 3, 0},
                             {"dont", 3, 4},
                             {"don't", 3, 1},
                             {"bet", 7, 1}});
    const struct {
        const char* Word;
        // Whether the engine answers with bare occurrences. "absent" is true as well: no
        // occurrences is an answer, whereas false tells the caller to use SearchWord.
        bool Bare;
    } cases[] = {{"be*", true}, {"dont", true}, {"begin", true}, {"absent", true},
                 {"don't", false}, {"beth-begin", false}};
    for (const auto& c : cases) {
        std::vector<TOccurrence> bare;
        ASSERT_EQ(engine->SearchWordOccurrences(c.Word, bare), c.Bare) << c.Word;
        if (!c.Bare) {
            EXPECT_TRUE(bare.empty()) << c.Word;
            continue;
        }
        TSearchHitList hits;
        engine->SearchWord(c.Word, hits);
        // The hits are flattened to pairs of position and word number, so the comparison covers
        // the order within a hit as well as between hits.
        std::vector<std::pair<int32_t, int32_t>> expected;
        for (const TSearchHitPtr& hit : hits)
            for (const TOccurrence& o : hit->Occurrences()) expected.emplace_back(o.Position, o.Word);
        std::vector<std::pair<int32_t, int32_t>> got;
        for (const TOccurrence& o : bare) got.emplace_back(o.Position, o.Word);
        EXPECT_EQ(got, expected) << c.Word;
    }
    std::vector<TOccurrence> bare;
    // A leading wildcard is an error here too, not a case for returning false.
    EXPECT_THROW(engine->SearchWordOccurrences("*gin", bare), EInvalidSearchWord);
}

// A prepared word's index words: a word of small letters is itself, whatever the scanner would
// cut or spell twice is not.
TEST(QueryWordForms, CutAndSpelledAsTheScannerReadsThem) {
    using TForms = std::vector<std::vector<std::string>>;
    // The outer list holds the alternatives, the inner one the words that have to follow each
    // other. "lord's" is either one word or "lord" and then "s", but "beth-lehem" is only the
    // pair. The curly apostrophe becomes a straight one, and the accented e is split in two.
    const std::pair<const char*, TForms> cases[] = {
        {"love", {{"love"}}},
        {"z", {{"z"}}},
        {"LOVE", {{"love"}}},
        {"lord's", {{"lord's"}, {"lord", "s"}}},
        {"love\xE2\x80\x99s", {{"love's"}, {"love", "s"}}},
        {"beth-lehem", {{"beth", "lehem"}}},
        {"x1", {{"x1"}}},
        {"caf\xC3\xA9", {{"cafe\xCC\x81"}}},
        {"lo*e", {{"lo*e"}}},
    };
    for (const auto& [word, forms] : cases)
        EXPECT_EQ(QueryWordForms(PrepareSearchWord(word)), forms) << word;
}

TEST_F(SearchEngineTest, LeadingWildcardIsRefused) {
    auto engine = IndexOnly({{"going", 1, 0}});
    TSearchHitList hits;
    try {
        engine->SearchWord("*ing", hits);
        FAIL() << "no exception";
    } catch (const EInvalidSearchWord& e) {
        EXPECT_STREQ(e.what(), "Wildcards at the start of a word are not permitted");
    }
}

TEST_F(SearchEngineTest, TermIndexBaseColoursTheOccurrences) {
    auto engine = IndexOnly({{"a", 1, 0}, {"b", 1, 1}});
    // The base is the number of the first term: "a" gets 4 + 0 and "b" 4 + 1.
    engine->SetTermIndexBase(4);
    TResultsLists lists;
    engine->SearchPhrase({"a", "b"}, lists);
    ASSERT_EQ(lists.size(), 1u);
    const TOccurrenceList& occ = lists[0][0]->Occurrences();
    ASSERT_EQ(occ.Count(), 2);
    EXPECT_EQ(occ[0].Index, 4);
    EXPECT_EQ(occ[1].Index, 5);
}

// Phrases ----------------------------------------------------------------------------------------

TEST_F(SearchEngineTest, PhraseMatchesConsecutiveWordNumbers) {
    // Position 7: "in"(3) "the"(4) "beginning"(5). Position 9: "in"(0) "the"(5) "beginning"(6).
    auto engine = IndexOnly({{"in", 7, 3},
                             {"the", 7, 4},
                             {"beginning", 7, 5},
                             {"in", 9, 0},
                             {"beginning", 9, 6},
                             {"the", 9, 5},
                             {"in", 12, 1},
                             {"the", 12, 2},
                             {"beginning", 12, 3},
                             {"in", 12, 8},
                             {"the", 12, 9},
                             {"beginning", 12, 10}});
    TResultsLists lists;
    // Only word numbers in direct sequence match. Position 9 has all three words, but at 0, 5 and
    // 6, so "in" does not touch "the". Position 12 has the phrase at 1 to 3 and again at 8 to 10.
    engine->SearchPhrase({"in", "the", "beginning"}, lists);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_THAT(Positions(lists[0]), ElementsAre(7, 12));
    // Both occurrences of the phrase in position 12 land in its one hit.
    EXPECT_THAT(OccurrenceCounts(lists[0]), ElementsAre(3, 6));
}

// Phrases over long streams (sought through skip points, driven by the rarest word) find what
// a walk through the text finds: the positions, and in each the words of every match.
TEST_F(SearchEngineTest, PhrasesFindWhatAWalkThroughTheTextFinds) {
    // A fixed seed gives the same text in every run, so a failure can be repeated.
    std::mt19937 random(11);
    // "a" is frequent, "b" less so, "c" rare; some positions are title text.
    std::map<int32_t, std::vector<std::string>> text;
    std::set<int32_t> titles;
    std::vector<test::TIndexedWord> words;
    for (int32_t p = 1; p <= 3000; ++p) {
        // About one position in six is title text, and the whole position is either title or not.
        const bool title = random() % 6 == 0;
        if (title) titles.insert(p);
        for (int32_t w = 0, count = 1 + static_cast<int32_t>(random() % 7); w < count; ++w) {
            const uint32_t r = random() % 20;
            // Of twenty values, 0 to 10 give "a", 11 to 18 give "b" and 19 alone gives "c", so a
            // phrase with "c" has one rare word among frequent ones.
            const std::string word = r < 11 ? "a" : r < 19 ? "b" : "c";
            text[p].push_back(word);
            // The word number is the index in text[p], so the places covered by the walk below are
            // the word numbers the engine should report.
            words.push_back({word, p, w, title});
        }
    }
    auto engine = IndexOnly(words);
    using TPhrase = std::vector<std::string>;
    const TPhrase phrases[] = {{"a", "b"},      {"b", "a"},      {"c", "a", "b"},     {"a", "a"},
                               {"a", "a", "a"}, {"b", "c", "a"}, {"a", "b", "a", "c"}};
    for (const bool titlesOnly : {false, true}) {
        // The same engine serves both passes; the flags are set again before each one.
        engine->SetFlags(titlesOnly ? TSearchFlags{TSearchFlag::sfTitleText} : kDefaultSearchFlags);
        for (const TPhrase& phrase : phrases) {
            std::vector<int32_t> positions;
            std::vector<int32_t> counts;
            for (const auto& [p, line] : text) {
                if (titlesOnly && !titles.count(p)) continue;
                // A set, because matches may overlap: "a a" fits twice in "a a a" yet covers three
                // words, not four. The engine's counts have to agree with that.
                std::set<size_t> covered;
                // Written as a sum, because line.size() - phrase.size() would wrap around for a
                // line shorter than the phrase.
                for (size_t w = 0; w + phrase.size() <= line.size(); ++w)
                    if (std::equal(phrase.begin(), phrase.end(), line.begin() + w))
                        for (size_t k = 0; k < phrase.size(); ++k) covered.insert(w + k);
                if (covered.empty()) continue;
                positions.push_back(p);
                counts.push_back(static_cast<int32_t>(covered.size()));
            }
            TResultsLists lists;
            engine->SearchPhrase(phrase, lists);
            const std::string name =
                ::testing::PrintToString(phrase) + (titlesOnly ? " in titles" : "");
            // A phrase without a match gives no list at all, not one empty list.
            ASSERT_EQ(lists.size(), positions.empty() ? 0u : 1u) << name;
            if (positions.empty()) continue;
            EXPECT_EQ(Positions(lists[0]), positions) << name;
            EXPECT_EQ(OccurrenceCounts(lists[0]), counts) << name;
        }
    }
}

TEST_F(SearchEngineTest, PhraseWordThatDoesNotOccurGivesNoLists) {
    auto engine = IndexOnly({{"in", 7, 3}, {"the", 7, 4}});
    TResultsLists lists;
    // One word that is missing from the index is enough to rule out the phrase, although "in" and
    // "the" stand side by side.
    engine->SearchPhrase({"in", "absent", "the"}, lists);
    EXPECT_THAT(lists, IsEmpty());
    engine->SearchPhrase({}, lists);
    EXPECT_THAT(lists, IsEmpty());
    // A phrase of one word is allowed and finds what the word itself would.
    engine->SearchPhrase({"the"}, lists);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_THAT(Positions(lists[0]), ElementsAre(7));
}

TEST_F(SearchEngineTest, PhraseRunsOneCombinationPerEntry) {
    auto engine =
        IndexOnly({{"don't", 1, 0}, {"go", 1, 1}, {"dont", 4, 2}, {"go", 4, 3}, {"dont", 6, 0}});
    TResultsLists lists;
    engine->SearchPhrase({"dont", "go"}, lists);
    // "dont" stands for two entries, and each is combined with "go" on its own. "don't go" at 1
    // fills the first list, "dont go" at 4 the second; the "dont" at 6 has no "go" after it and
    // adds nothing.
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_THAT(Positions(lists[0]), ElementsAre(1));
    EXPECT_THAT(Positions(lists[1]), ElementsAre(4));
}

TEST_F(SearchEngineTest, WildcardInPhraseIsRefusedBeforeAnyCombination) {
    std::vector<test::TIndexedWord> words;
    // All 400 words fit "w*", so two such words would mean 400 * 400 = 160,000 combinations if the
    // phrase were tried entry by entry. It is refused instead.
    for (int i = 0; i < 400; ++i) words.push_back({"w" + std::to_string(i), i + 1, 0});
    auto engine = IndexOnly(words);
    TResultsLists lists;
    EXPECT_THROW(engine->SearchPhrase({"w*", "w*"}, lists), EInvalidSearchWord);
    EXPECT_THROW(engine->SearchPhrase({"*", "w1"}, lists), EInvalidSearchWord);
}

// Ranges and keys --------------------------------------------------------------------------------

struct TRangeCase {
    const char* Name;
    TVerseRange Range;
    // The positions where "and" should still be found. An empty list also means that the engine
    // should have no search range.
    std::vector<int32_t> Hits;
};

TEST_F(SearchEngineTest, RestrictToRangeNarrowsToTheVersesOfTheRange) {
    // "and" occurs in units 1, 2, 3, 4 and 8.
    const TRangeCase cases[] = {
        {"book 0 is the whole book", {0, 0}, {1, 2, 3, 4, 8}},
        {"a chapter ends at its last verse", {Ref(1, 1, 1), Ref(1, 1, 0)}, {1, 2, 3}},
        {"verses", {Ref(1, 1, 2), Ref(1, 1, 3)}, {2, 3}},
        {"one verse", {Ref(43, 3, 19), 0}, {8}},
        {"a whole book", {Ref(1, 0, 0), 0}, {1, 2, 3, 4}},
        {"across books", {Ref(1, 2, 1), Ref(43, 3, 20)}, {4, 8}},
        {"a chapter the book lacks", {Ref(1, 3, 1), Ref(1, 3, 0)}, {}},
        {"a book the Bible lacks", {Ref(2, 1, 1), Ref(2, 40, 38)}, {}},
    };
    WriteBook(test::SampleBible(), FDir.Folder() + "bible.dat");
    for (const TRangeCase& c : cases) {
        // A new engine for each case, so that no range is left over from the case before; the book
        // itself is written once.
        TBookIndex engine(FDir.Folder() + "bible.dat", {3, 30}, FOpener);
        engine.RestrictToRange(c.Range);
        EXPECT_EQ(Find(engine, "and"), c.Hits) << c.Name;
        // After a restriction that matches no verse HasSearchRange is false, and the search still
        // finds nothing: false does not mean that the whole book is searched.
        EXPECT_EQ(engine.HasSearchRange(), !c.Hits.empty()) << c.Name;
    }
}

TEST_F(SearchEngineTest, BibleWithoutTheRangeGivesNoHits) {
    // Regression: the range used to move to the nearest verse, so a Genesis search of a New
    // Testament found hits in John.
    auto engine = Book(test::NewTestamentOnly());
    engine->RestrictToRange({Ref(1, 1, 1), Ref(1, 1, 0)});
    EXPECT_THAT(Find(*engine, "god"), IsEmpty());
    TResultsLists lists;
    // Phrases have to respect the empty range as well as single words.
    engine->SearchPhrase({"god", "so"}, lists);
    EXPECT_THAT(lists, IsEmpty());

    // The same text under another file name, with a range it does contain. The hits here show that
    // the first search was empty because of its range and not for lack of the word.
    auto john = Book(test::NewTestamentOnly(), "nt2");
    john->RestrictToRange({Ref(43, 3, 1), Ref(43, 3, 0)});
    EXPECT_THAT(Find(*john, "god"), ElementsAre(1, 2));
}

TEST_F(SearchEngineTest, KeysOfPositions) {
    auto engine = Book(test::SampleBible());
    // Searching works from the index alone, but keys come from the book's text, so the reader has
    // to be opened first.
    engine->EnsureReader();
    // Verses 3:16 to 3:21 take positions 5 to 10, which puts John 4:1 at 11.
    EXPECT_EQ(engine->VerseKeyOf(5), static_cast<int32_t>(Ref(43, 3, 16)));
    EXPECT_EQ(engine->VerseKeyOf(11), static_cast<int32_t>(Ref(43, 4, 1)));
    EXPECT_EQ(engine->ParagraphOf(6), 6);
    EXPECT_EQ(engine->SectionOfPosition(1), 2);  // block 0 is the head, 1 the title
}

// The engine answers a run of positions from the span of the section it last found: in any
// order, and past either end of the book, it answers as the reader does.
TEST_F(SearchEngineTest, SectionsOfPositionsInAnyOrderAreTheReaders) {
    auto engine = Book(test::SampleBible());
    engine->EnsureReader();
    IBookReader& reader = *engine->Reader();
    // Goes three positions past the end of the last section, as the loops below start at -2,
    // before the first.
    const int32_t last = reader.GetSectionEnd(reader.GetSectionCount() - 1) + 3;
    std::vector<int32_t> positions;
    for (int32_t p = -2; p <= last; ++p) positions.push_back(p);
    // Downwards in steps of two, then jumps between both ends, so that an answer kept from the
    // previous position would show up as wrong.
    for (int32_t p = last; p >= -2; p -= 2) positions.push_back(p);
    for (int32_t p : {0, last, 1, last - 1, 0}) positions.push_back(p);
    for (int32_t p : positions)
        EXPECT_EQ(engine->SectionOfPosition(p), reader.SectionFromPosition(p)) << "position " << p;
}

// Default hits share blocks: each stays whole while it is held, after its engine, its factory
// and the other hits of its block are gone.
TEST_F(SearchEngineTest, HitsOutliveTheirEngineAndTheirBlock) {
    std::vector<test::TIndexedWord> words;
    // Hit i lies at position 3 * i + 1 with word number i % 4, so each kept hit can be checked by
    // its index alone.
    for (int i = 0; i < 700; ++i) words.push_back({"often", 3 * i + 1, i % 4});
    TSearchHitList kept;
    {
        auto engine = IndexOnly(words);
        TSearchHitList hits;
        engine->SearchWord("often", hits);
        ASSERT_EQ(hits.size(), 700u);
        // Every 97th hit, 0 to 679, is eight in all. The other hits go away with the inner scope,
        // and the engine with them.
        for (size_t i = 0; i < hits.size(); i += 97) kept.push_back(hits[i]);
    }
    ASSERT_EQ(kept.size(), 8u);
    for (size_t k = 0; k < kept.size(); ++k) {
        const int32_t i = static_cast<int32_t>(97 * k);
        ASSERT_EQ(kept[k]->Occurrences().Count(), 1) << k;
        // For k = 2, i is 194: position 583, word number 2.
        EXPECT_EQ(kept[k]->GetPosition(), 3 * i + 1);
        EXPECT_EQ(kept[k]->Occurrences()[0].Word, i % 4);
    }
}

// Files and cancelling ---------------------------------------------------------------------------

TEST_F(SearchEngineTest, MissingIndexRaisesTheOpenersError) {
    // The index is opened in the constructor, so the error comes before there is an engine to
    // search with.
    EXPECT_THROW(TBookIndex(FDir.Folder() + "none.dat", {1, 1}, FOpener), EFileAccessError);
}

TEST_F(SearchEngineTest, DocumentsAndNotesHaveTheirOwnIdentifiers) {
    // A user document's index is named by its whole file name, a notes file's as a book's.
    const std::string index = test::BuildIndexBytes({{"note", 2, 0}}, {4, 0, 0, 0}, -1, 0, 7);
    FDir.Write("doc.htm.idx", index);
    FDir.Write("doc.idx", index);
    FDir.Write("doc.htm", "<html><head></head><body><p>a note</p></body></html>");
    // Reads doc.htm.idx, while the notes engine below reads doc.idx. Both files hold the same
    // bytes, so only the identifiers of the hits can differ.
    TDocIndex doc(FDir.Folder() + "doc.htm", 4, FOpener);
    TSearchHitList hits;
    doc.SearchWord("note", hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->GetBookID(), (TBookID{-1, 4}));
    doc.EnsureReader();
    EXPECT_EQ(doc.SectionOfPosition(2), 1);

    TNotesIndex notes(FDir.Folder() + "doc.htm", {5, 9}, FOpener);
    hits.clear();
    notes.SearchWord("note", hits);
    ASSERT_EQ(hits.size(), 1u);
    // Notes carry their book's numbers with the second one negated, which keeps their hits apart
    // from those of the book itself.
    EXPECT_EQ(hits[0]->GetBookID(), (TBookID{5, -9}));
    notes.EnsureReader();
    EXPECT_NE(notes.DocReader(), nullptr);
}

TEST_F(SearchEngineTest, CancelFlagStopsALongMerge) {
    std::vector<test::TIndexedWord> words;
    for (int i = 0; i < 5000; ++i) words.push_back({"often", i + 1, 0});
    auto engine = IndexOnly(words);
    std::atomic<bool> cancel{false};
    engine->SetCancelFlag(&cancel);
    TSearchHitList hits;
    // The first search runs with the flag attached but clear and must find everything, so the
    // later stop is due to the flag's value.
    engine->SearchWord("often", hits);
    EXPECT_EQ(hits.size(), 5000u);
    cancel = true;
    hits.clear();
    // The flag is read and not reset by the engine, so the next search stops as well.
    EXPECT_THROW(engine->SearchWord("often", hits), ESearchCancelled);
    // The operators' occurrences of one stream, decoded in one go, stop too.
    std::vector<TOccurrence> occurrences;
    EXPECT_THROW(engine->SearchWordOccurrences("often", occurrences), ESearchCancelled);
}

TEST_F(SearchEngineTest, HitFactoryMakesTheHits) {
    // Inherits the constructors and adds nothing; only its type tells a hit made by the factory
    // from a default one.
    struct TTaggedHit : TSearchHit {
        using TSearchHit::TSearchHit;
    };
    auto engine = IndexOnly({{"word", 4, 0}});
    // The factory gets the first occurrence and the book's identifier, the same two things a
    // default hit is made from.
    engine->SetHitFactory([](const TOccurrence& o, const TBookID& id) {
        return std::make_shared<TTaggedHit>(o, id);
    });
    TSearchHitList hits;
    engine->SearchWord("word", hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NE(dynamic_cast<TTaggedHit*>(hits[0].get()), nullptr);
}

}  // namespace
}  // namespace orinthe
