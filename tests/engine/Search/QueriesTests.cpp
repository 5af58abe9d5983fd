// Tests of the query language and its executor: the parser's tokens, trees and error codes, the
// hyphen rewrite, the OR/AND/NEAR merges, and whole queries over books made with the book
// writer (operators, nesting, phrases, wildcards, NEAR distances, ranges, documents, notes,
// progress and cancelling).
#include "engine/Search/Queries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bookwriter/BookWriter.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Books/MMFTypes.h"
#include "engine/Index/ReadIdx.h"
#include "engine/IndexFixtures.h"
#include "engine/Readers/Readers.h"
#include "engine/SearchFixtures.h"
#include "foundation/Containers/GlobalTypes.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using test::Ref;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Gives one position for each hit, in list order, so a whole result can be compared with a literal
// list. Occurrences merged into a hit do not show here; OccurrencePositions lists those.
std::vector<int32_t> Positions(const TSearchHitList& hits) {
    std::vector<int32_t> out;
    for (const auto& h : hits) out.push_back(h->GetPosition());
    return out;
}

// Keeps the stored order and repeated positions, so several words found at one position give that
// number several times, as in {1, 3, 3, 3}.
std::vector<int32_t> OccurrencePositions(const TSearchHit& hit) {
    std::vector<int32_t> out;
    for (const TOccurrence& o : hit.Occurrences()) out.push_back(o.Position);
    return out;
}

// Parsing ----------------------------------------------------------------------------------------

struct TErrorCase {
    const char* Text;
    int32_t Code;
    // Zero-based offset into the text after the hyphen rewrite, not the text as typed. The typed
    // god well-kn*wn has 14 characters, but its error ends at 16 because the two added quotes
    // count.
    int32_t Start;
    // Exclusive end: "lord ?!" gives 5 to 7 for its last two characters. Start and End are equal
    // when the text stops too early, and -1 is expected where no end is reported, as for a quote
    // left open.
    int32_t End;
};

TEST(QueryParserTest, ErrorCodesAndSpans) {
    // For a misplaced operator the span covers just its first character: in "god and or man" the
    // second operator begins at 8, so the span is 8 to 9.
    const TErrorCase cases[] = {
        {"and god", 8, 0, 1},
        {"OR", 8, 0, 1},
        {"god and or man", 1, 8, 9},
        {"god near and man", 1, 9, 10},
        {"god \"so loved", 2, 4, -1},
        {"god (", 9, 4, -1},
        {"(god", 9, 4, 4},
        {"   ", 9, 0, 0},
        {"god or", 9, 6, 6},
        {"god)", 10, 3, 3},
        {"(a) b)", 10, 5, 5},
        {") god", 11, 0, -1},
        {"god ( )", 9, 4, -1},
        {"()", 11, 1, -1},
        {"a*b*c", 6, 0, 5},
        {"god lo**", 6, 4, 8},
        {"\"a**\"", 6, 0, 5},
        {"\"ab* cd\"", 7, 0, 8},
        {"\"* *\"", 7, 0, 5},
        // The hyphen rewrite makes a phrase: god "well kn*wn".
        {"god well-kn*wn", 7, 4, 16},
        // No term an index can hold: refused as "*" is.
        {"*", 12, 0, 1},
        {"?", 12, 0, 1},
        {"lord ?!", 12, 5, 7},
        {"\"\" lord", 12, 0, 2},
        {"lord OR \"? ?\"", 12, 8, 13},
        {"\"-\"", 12, 0, 3},
    };
    for (const TErrorCase& c : cases) {
        // A null opener is enough here because these tests only parse; no book is added and Search
        // is not called.
        TQuery query(nullptr);
        query.SetText(c.Text);
        EXPECT_EQ(query.ErrorCode(), c.Code) << c.Text;
        EXPECT_EQ(query.ErrorStart(), c.Start) << c.Text;
        EXPECT_EQ(query.ErrorEnd(), c.End) << c.Text;
        EXPECT_FALSE(query.IsValid()) << c.Text;
    }
}

TEST(QueryParserTest, ValidTextsParse) {
    // Near misses of the refused texts. One wildcard in a phrase of a single word is allowed
    // though "ab* cd" is not, a phrase may hold a bare ? beside a real word, and words that merely
    // begin with near, or and and are not operators.
    for (const char* text : {"god", "beg*", "\"beg*\"", "(a OR b) c", "a-b-c", "g\"od", "\"? god\"",
                             "nearly oration andes"}) {
        TQuery query(nullptr);
        query.SetText(text);
        EXPECT_EQ(query.ErrorCode(), 0) << text;
        EXPECT_TRUE(query.IsValid()) << text;
    }
    // Empty text leaves nothing to run, so it must not count as valid either. Only IsValid is
    // checked here, not an error code.
    TQuery empty(nullptr);
    empty.SetText("");
    EXPECT_FALSE(empty.IsValid());
}

TEST(QueryParserTest, ErrorTexts) {
    EXPECT_EQ(TQuery::GetErrorText(1),
              "The search text cannot contain two sequential occurrences of AND, OR, or NEAR.");
    EXPECT_EQ(TQuery::GetErrorText(2), "Unterminated phrase");
    EXPECT_EQ(TQuery::GetErrorText(6), "Each search word may contain only one wildcard");
    EXPECT_EQ(TQuery::GetErrorText(7), "Wildcards are not allowed in phrases");
    EXPECT_EQ(TQuery::GetErrorText(9), "The search text is incomplete.");
    EXPECT_EQ(TQuery::GetErrorText(101), "Interrupted by ESC key.");
    EXPECT_EQ(TQuery::GetErrorText(255), "The search text contains an error.");
    // A code without a text of its own gets a fallback that names the number, so GetErrorText
    // answers unknown codes too.
    EXPECT_EQ(TQuery::GetErrorText(42), "Unknown error code: 42");
    // rfind with start 0 can match only at the beginning, so a result of 0 would mean that the
    // code fell through to the fallback text.
    for (int32_t code : {1, 3, 4, 5, 8, 10, 11})
        EXPECT_NE(TQuery::GetErrorText(code).rfind("Unknown", 0), 0u) << code;
    EXPECT_EQ(TQuery::GetHelpContext(7), 0);
}

struct TNormalCase {
    const char* Text;
    const char* Normalized;
};

// Normalizing lower-cases words, upper-cases operators, writes out implied ANDs and drops extra
// spaces, but keeps brackets and quotes because they carry the grouping.
TEST(QueryParserTest, NormalizedText) {
    const TNormalCase cases[] = {
        {"god so loved", "god AND so AND loved"},
        {"(a b) or c", "(a AND b) OR c"},
        {"\"The Earth\" near God", "\"the earth\" NEAR god"},
        {"so-called fire", "\"so called\" AND fire"},
        {"\"well-known\"", "\"well known\""},
        {"(well-known)", "(\"well known\")"},
        {"  a  Or  b  ", "a OR b"},
    };
    for (const TNormalCase& c : cases) {
        TQuery query(nullptr);
        query.SetText(c.Text);
        // ASSERT leaves the whole test at the first text that does not parse, since its normalized
        // form would mean nothing.
        ASSERT_EQ(query.ErrorCode(), 0) << c.Text;
        EXPECT_EQ(query.GetNormalizedText(), c.Normalized) << c.Text;
    }
}

TEST(QueryParserTest, TokensOfImplicitAnd) {
    TQuery query(nullptr);
    query.SetText("god so loved");
    std::vector<std::string> texts;
    std::vector<uint8_t> kinds;
    // The token list includes the ANDs that the parser inserts between neighbouring words, so
    // three typed words give five tokens.
    for (const auto& node : query.Tokens()) {
        texts.push_back(node->GetText());
        kinds.push_back(node->GetKind());
    }
    EXPECT_THAT(texts, ElementsAre("god", "AND", "so", "AND", "loved"));
    // Kind 3 is a word and 2 an operator, as the texts checked just before show.
    EXPECT_THAT(kinds, ElementsAre(3, 2, 3, 2, 3));
    // An implied AND has no characters of its own in the text; it takes the offset of the word
    // after it, here "so" at 4.
    EXPECT_EQ(query.Tokens()[1]->TextOffset, 4);
}

// AND does not bind tighter than OR: a OR b AND c is read as (a OR b) AND c, and only brackets
// change that.
TEST(QueryParserTest, OperatorsGroupFromTheLeft) {
    TQuery query(nullptr);
    query.SetText("a OR b AND c");
    // The cast gives null when the root is a plain word or phrase, so the ASSERT after it must
    // come before any use of the node.
    auto* root = dynamic_cast<TQueryOperator*>(query.Root());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Operator, TQueryOperatorKind::qoAnd);
    auto* left = dynamic_cast<TQueryOperator*>(root->Left);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->Operator, TQueryOperatorKind::qoOr);
    EXPECT_EQ(left->Left->GetText(), "a");
    EXPECT_EQ(left->Right->GetText(), "b");
    EXPECT_EQ(root->Right->GetText(), "c");

    // Setting a new text parses again, so the root has to be fetched anew. The pointer left
    // belongs to the first tree and is not used from here on.
    query.SetText("a OR (b AND c)");
    root = dynamic_cast<TQueryOperator*>(query.Root());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Operator, TQueryOperatorKind::qoOr);
    EXPECT_EQ(root->Left->GetText(), "a");
    // The text of an operator node is the operator itself, which is enough to show that the
    // bracketed pair became the right operand.
    EXPECT_EQ(root->Right->GetText(), "AND");
}

TEST(QueryParserTest, HyphenRewrite) {
    EXPECT_EQ(RewriteHyphens("  well-known  "), "\"well known\"");
    EXPECT_EQ(RewriteHyphens("so-called fire"), "\"so called\" fire");
    // A hyphen inside quotes only becomes a space; a second pair of quotes would break the phrase
    // apart.
    EXPECT_EQ(RewriteHyphens("\"a well-known man\""), "\"a well known man\"");
    // Only the last hyphen of a word becomes a space, so a-b stays joined within the phrase. Names
    // with several hyphens are still found, as the searches for beth-lehem-judah further down
    // show.
    EXPECT_EQ(RewriteHyphens("a-b-c"), "\"a-b c\"");
    // The added quotes go inside the bracket, so the group still opens and closes where it was
    // typed.
    EXPECT_EQ(RewriteHyphens("(x-y OR z)"), "(\"x y\" OR z)");
    EXPECT_EQ(RewriteHyphens("plain words"), "plain words");
}

TEST(QueryParserTest, TermCounterBelongsToEachQueryAndRestartsAtEveryParse) {
    // Regression: one process-wide counter let two live queries renumber each other's terms.
    TQuery first(nullptr);
    first.SetText("a \"b c\" d");
    {
        // Parsed while first is still alive: its numbering must start at 0 and leave the indexes
        // already given to first untouched.
        TQuery second(nullptr);
        second.SetText("x y");
        EXPECT_EQ(static_cast<TQueryWord*>(second.Tokens()[0].get())->TermIndex, 0);
    }
    // Implied ANDs stand at 1 and 3, so the operands are tokens 0, 2 and 4, which is what makes
    // the static casts valid. A phrase takes one index for each of its words: a gets 0, "b c" gets
    // 1 and 2, and d gets 3.
    const auto& tokens = first.Tokens();
    EXPECT_EQ(static_cast<TQueryWord*>(tokens[0].get())->TermIndex, 0);
    EXPECT_EQ(static_cast<TQueryPhrase*>(tokens[2].get())->FirstTermIndex, 1);
    EXPECT_EQ(static_cast<TQueryWord*>(tokens[4].get())->TermIndex, 3);
    first.SetText("e f");
    EXPECT_EQ(static_cast<TQueryWord*>(first.Tokens()[0].get())->TermIndex, 0);
    EXPECT_EQ(static_cast<TQueryWord*>(first.Tokens()[2].get())->TermIndex, 1);
}

// Hit list operators -----------------------------------------------------------------------------

TOccurrence Occ(int32_t position, uint16_t word = 0) {
    TOccurrence o;
    o.Position = position;
    // The merge tests give the right-hand list another word number, so that occurrences from the
    // two sides differ even at the same position.
    o.Word = word;
    o.Kind = kOccHit;
    return o;
}

TSearchHitList List(const std::vector<int32_t>& positions, uint16_t word = 0) {
    // Builds hits with a single occurrence each, all in the same book. Callers pass ascending
    // positions, the order in which the merges are tested.
    TSearchHitList list;
    for (int32_t p : positions)
        list.push_back(std::make_shared<TSearchHit>(Occ(p, word), TBookID{1, 1}));
    return list;
}

TEST(HitListOperatorTest, OrMergesInOrderAndUnitesEqualPositions) {
    TSearchHitList left = List({1, 3, 9});
    TSearchHitList right = List({3, 5}, 1);
    TSearchHitList result;
    OrHitLists(left, right, result);
    EXPECT_THAT(Positions(result), ElementsAre(1, 3, 5, 9));
    // Position 3 is in both operands: it gives one hit, but that hit keeps the occurrence from
    // each side.
    EXPECT_EQ(result[1]->Occurrences().Count(), 2);
    // The merge uses up its operands: both lists are empty afterwards, so a caller that still
    // needs one must copy it first.
    EXPECT_THAT(left, IsEmpty());
    EXPECT_THAT(right, IsEmpty());

    TSearchHitList one = List({4});
    TSearchHitList none;
    // The result list is reused, so it is emptied to let the next merge be judged alone.
    result.clear();
    OrHitLists(one, none, result);
    EXPECT_THAT(Positions(result), ElementsAre(4));
}

TEST(HitListOperatorTest, AndKeepsCommonKeysInTheShortListsOrder) {
    TSearchHitList left = List({1, 3, 5, 7});
    TSearchHitList right = List({3, 7, 8}, 1);
    TSearchHitList result;
    AndHitLists(left, right, result);
    // Of 1, 3, 5, 7 and 3, 7, 8 only 3 and 7 are common, and each surviving hit carries the
    // occurrences of both sides.
    EXPECT_THAT(Positions(result), ElementsAre(3, 7));
    EXPECT_EQ(result[0]->Occurrences().Count(), 2);
    // On equal counts the right operand is the short list: its hits are the ones kept.
    left = List({2, 4});
    right = List({2, 4}, 1);
    // The address has to be taken before the merge, which may empty the operand. It is only
    // compared, never dereferenced, so the check stays valid whichever hit is kept.
    const TSearchHit* kept = right[0].get();
    result.clear();
    AndHitLists(left, right, result);
    EXPECT_EQ(result[0].get(), kept);
    TSearchHitList empty;
    left = List({1});
    result.clear();
    // An empty operand leaves nothing in common, so the result must be empty and not a copy of the
    // other side.
    AndHitLists(left, empty, result);
    EXPECT_THAT(result, IsEmpty());
}

TEST(HitListOperatorTest, AndMatchesByKey) {
    // Keys by tens: 11 and 14 share a "paragraph".
    TSearchHitList left = List({11, 25});
    TSearchHitList right = List({14, 31, 36});
    TSearchHitList result;
    // The key decides what counts as the same place. 11 and 14 both give 1, while 25 gives 2 and
    // 31 and 36 give 3, so a single pair matches although no positions are equal.
    AndHitLists(left, right, result, [](const TSearchHit& h) { return h.GetPosition() / 10; });
    ASSERT_EQ(result.size(), 1u);
    EXPECT_THAT(OccurrencePositions(*result[0]), ElementsAre(11, 14));
}

TEST(HitListOperatorTest, NearAbsorbsEveryHitWithinTheDistance) {
    TSearchHitList left = List({10, 40});
    TSearchHitList right = List({8, 12, 20, 41});
    TSearchHitList result;
    // With distance 2, the hit at 10 takes in both 8 and 12, and 40 takes in 41. The hit at 20 is
    // 10 away from its nearest neighbour and drops out.
    NearHitLists(left, right, result, 2);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_THAT(OccurrencePositions(*result[0]), ElementsAre(8, 10, 12));
    EXPECT_THAT(OccurrencePositions(*result[1]), ElementsAre(40, 41));
}

TEST(HitListOperatorTest, NearJoinsAShortHitNearThePreviousMatch) {
    TSearchHitList left = List({10, 12});
    // 50 and 60 match nothing; they make this list the longer one, so that 10 and 12 are both hits
    // of the short list.
    TSearchHitList right = List({11, 50, 60});
    TSearchHitList result;
    // 12 is 2 away from 10 but only 1 from 11, which the first hit has already absorbed. It must
    // therefore join that hit and not start a second one.
    NearHitLists(left, right, result, 1);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_THAT(OccurrencePositions(*result[0]), ElementsAre(10, 11, 12));
}

// Queries over books -----------------------------------------------------------------------------

class QueryTest : public ::testing::Test {
  protected:
    QueryTest() : FOpener(NewFileOpener(FManager)) {}

    std::string Write(const TBookDesc& book, const std::string& name) {
        return WriteBook(book, FDir.Folder() + name + ".dat");
    }

    std::string Bible() {
        // Written at the first call and reused within the test. GoogleTest builds a new fixture
        // for each test, so a test that damages the file does not affect the others.
        if (FBible.empty()) FBible = Write(test::SampleBible(), "bible");
        return FBible;
    }

    // The positions of the hits of the text over one book searched whole.
    std::vector<int32_t> Run(const std::string& text, const std::string& file, uint8_t type,
                             int32_t nearDistance = 3) {
        // The query lives only during this call, so the result is returned as plain positions and
        // not as hits.
        TQuery query(FOpener);
        query.SetText(text);
        // EXPECT does not stop the run. After an invalid text, Search throws its own exception,
        // and this message tells which text and code caused it.
        EXPECT_TRUE(query.IsValid()) << text << " error " << query.ErrorCode();
        query.SetNearDistance(nearDistance);
        // The last argument asks for the book to be searched whole, so no range limits the result.
        query.AddBook(file, type, {3, 30}, true);
        query.Search();
        return Positions(query.Results()->Hits());
    }

    // A document file and its index: "name.htm.idx" for a user document, "name.idx" for notes.
    std::string Document(const std::string& name, const std::vector<test::TIndexedWord>& words,
                         uint8_t kind = 7) {
        // The index is built straight from the given words and positions, independent of the page
        // text. Hits for a word like alpha therefore come from the index, since the page does not
        // contain it.
        FDir.Write(name + (kind == kSearchBookDocument ? ".htm.idx" : ".idx"),
                   test::BuildIndexBytes(words, {4, 0, 0, 0}, -1, 0, kind));
        return FDir.Write(name + ".htm", "<html><head></head><body><p>text</p></body></html>");
    }

    test::TTempDir FDir;
    // Must stay declared before FOpener, which is built from it: members are constructed in
    // declaration order and destroyed in reverse.
    TFileManager FManager;
    std::shared_ptr<IFileOpener> FOpener;
    std::string FBible;
};

struct TQueryCase {
    const char* Text;
    std::vector<int32_t> Hits;
};

TEST_F(QueryTest, OperatorsNestingPhrasesAndWildcardsInABible) {
    // The expected lists follow from those of the single words. god OR light AND earth is (god OR
    // light) AND earth, which leaves 1; with brackets around light AND earth that part is empty,
    // so the four hits of god remain.
    const TQueryCase cases[] = {
        {"god", {1, 3, 5, 6}},
        {"GOD", {1, 3, 5, 6}},
        {"light", {3, 8, 9}},
        {"nothere", {}},
        {"god earth", {1}},
        {"god AND earth", {1}},
        {"god and earth", {1}},
        {"god AND nothere", {}},
        {"god OR light", {1, 3, 5, 6, 8, 9}},
        {"nothere OR epsilon", {11}},
        {"god OR light AND earth", {1}},
        {"god OR (light AND earth)", {1, 3, 5, 6}},
        {"(god OR light) AND (earth OR condemnation)", {1, 8}},
        {"((god))", {1, 3, 5, 6}},
        {"((god) light)", {3}},
        {"\"the earth\"", {1, 2, 4}},
        {"\"THE Heaven\"", {1}},
        {"\"earth the\"", {}},
        {"\"the earth was\" OR \"the light\"", {2, 9}},
        {"heav*", {1, 4}},
        {"\"heav*\"", {1, 4}},
        {"cond*ion", {8}},
        {"b* AND g*", {1, 3, 12}},
        {"well-known", {12}},
        {"so-called blessing", {12}},
        {"so-called fire", {}},
        {"\"a well-known so\"", {12}},
        {"alpha NEAR beta", {5}},
        {"alpha NEAR gamma", {}},
        {"delta NEAR epsilon", {}},
        {"god NEAR light", {1, 5}},
        {"light NEAR god", {1, 5}},
        {"(alpha NEAR beta) OR epsilon", {5, 11}},
        {"(alpha OR delta) NEAR (beta OR epsilon)", {5}},
    };
    const std::string bible = Bible();
    // Type 0 searches the file as a Bible, with the default NEAR distance of 3. That reaches from
    // alpha to beta but not to gamma.
    for (const TQueryCase& c : cases) EXPECT_EQ(Run(c.Text, bible, 0), c.Hits) << c.Text;
}

TEST_F(QueryTest, NearDistanceCountsVersesInABibleAndPositionsElsewhere) {
    const std::string bible = Bible();
    // Gamma comes within reach at distance 4, while the default 3 finds nothing, which pins the
    // limit exactly.
    EXPECT_THAT(Run("alpha NEAR gamma", bible, 0, 4), ElementsAre(5));
    EXPECT_THAT(Run("alpha NEAR beta", bible, 0, 2), IsEmpty());
    // John 3:36 and 4:1 are far apart as verses, next to each other as positions.
    EXPECT_THAT(Run("delta NEAR epsilon", bible, 0, 100), IsEmpty());
    // The same content under another name, searched as type 4, so any difference from the results
    // above comes from the type alone.
    const std::string book = Write(test::SampleBible(), "literature");
    EXPECT_THAT(Run("delta NEAR epsilon", book, 4, 1), ElementsAre(10));
    EXPECT_THAT(Run("alpha NEAR beta", book, 4, 3), ElementsAre(5));
    EXPECT_THAT(Run("alpha NEAR beta", book, 4, 2), IsEmpty());
}

TEST_F(QueryTest, NearHitHoldsEveryOccurrence) {
    TQuery query(FOpener);
    query.SetText("god NEAR light");
    query.AddBook(Bible(), 0, {3, 30}, true);
    query.Search();
    const TSearchHitList& hits = query.Results()->Hits();
    ASSERT_EQ(hits.size(), 2u);
    // Both words occur at position 3, and each occurrence is listed separately. Three entries for
    // two words mean that one of them stands there twice.
    EXPECT_THAT(OccurrencePositions(*hits[0]), ElementsAre(1, 3, 3, 3));
    // god at 5 and 6 and light at 8 and 9 form one hit: 8 is within 3 of 5, and 9 is within 3 of
    // 6.
    EXPECT_THAT(OccurrencePositions(*hits[1]), ElementsAre(5, 6, 8, 9));
}

TEST_F(QueryTest, AndInACommentaryMatchesByParagraph) {
    TBookDesc book = test::VerseBook({{Ref(1, 1, 1), "alpha one"},
                                      {Ref(1, 1, 2), "beta two"},
                                      {Ref(1, 1, 3), "alpha three"},
                                      {Ref(1, 1, 4), "beta four"}},
                                     TBookType::btCommentary);
    // One number for each block, and block 0 comes before the first verse. The verses at positions
    // 1 and 2 share paragraph 1, while those at 3 and 4 have paragraphs 2 and 3, so only the first
    // alpha and beta belong together.
    const uint32_t paragraphs[] = {0, 1, 1, 2, 3};
    for (size_t i = 0; i < 5; ++i) book.HeadBlocks[0].Blocks[i].Units[0].Paragraph = paragraphs[i];
    const std::string file = Write(book, "commentary");
    EXPECT_THAT(Run("alpha AND beta", file, 1), ElementsAre(1));
    // As type 4 the same file is matched by position, and no single position holds both words.
    EXPECT_THAT(Run("alpha AND beta", file, 4), IsEmpty());
}

TEST_F(QueryTest, AccentedGreekAndHebrewPhrases) {
    // Regression: phrase words used to drop every character above 127.
    const std::string file =
        Write(test::VerseBook(
                  {{0, "Il a bu un caf\xC3\xA9 au lait."},
                   {0,
                    "\xE1\xBC\x98\xCE\xBD \xE1\xBC\x80\xCF\x81\xCF\x87\xE1\xBF\x87 "
                    "\xE1\xBC\xA6\xCE\xBD \xE1\xBD\x81 \xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82"},
                   {0,
                    "\xD7\x91\xD6\xBC\xD6\xB0\xD7\xA8\xD6\xB5\xD7\x90\xD7\xA9\xD7\x81\xD6\xB4"
                    "\xD7\x99\xD7\xAA \xD7\x91\xD6\xBC\xD6\xB8\xD7\xA8\xD6\xB8\xD7\x90"}},
                  TBookType::btLiterature, true),
              "utf8");
    // The upper-case French phrase checks that case is folded beyond ASCII too. The last entry has
    // the right words in the wrong order and must find nothing.
    const TQueryCase cases[] = {
        {"\"caf\xC3\xA9 au lait\"", {1}},  // "café au lait"
        {"\"CAF\xC3\x89 AU LAIT\"", {1}},  // "CAFÉ AU LAIT"
        {"\"\xE1\xBC\x90\xCE\xBD \xE1\xBC\x80\xCF\x81\xCF\x87\xE1\xBF\x87\"", {2}},  // "ἐν ἀρχῇ"
        {"\"\xE1\xBD\x81 \xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82\"", {2}},  // "ὁ λόγος"
        {"\"\xD7\x91\xD6\xBC\xD6\xB0\xD7\xA8\xD6\xB5\xD7\x90\xD7\xA9\xD7\x81\xD6\xB4\xD7\x99\xD7"
         "\xAA "
         "\xD7\x91\xD6\xBC\xD6\xB8\xD7\xA8\xD6\xB8\xD7\x90\"",
         {3}},  // "בְּרֵאשִׁית בָּרָא"
        {"\"au caf\xC3\xA9\"", {}},
    };
    for (const TQueryCase& c : cases) EXPECT_EQ(Run(c.Text, file, 4), c.Hits) << c.Text;
}

// Regression: these passed IsValid and then failed in Search; the dialog's check refuses them
// now with the message the search would raise.
TEST_F(QueryTest, LeadingWildcardIsRefusedByTheCheck) {
    // The wildcard is refused in a lone word, in a phrase, in a later operand and behind an
    // apostrophe, so a character that is not part of the word does not hide it.
    for (const char* text : {"*ing", "\"*ing\"", "god OR *od", "'*s", "*"}) {
        TQuery query(FOpener);
        query.SetText(text);
        EXPECT_FALSE(query.IsValid()) << text;
        // The same code 12 that the parser test expects for a bare star.
        EXPECT_EQ(query.ErrorCode(), kQueryErrorLeadingWildcard) << text;
        EXPECT_EQ(TQuery::GetErrorText(query.ErrorCode()), kLeadingWildcardMessage);
    }
    // A star after at least one letter stays allowed, also in a phrase of one word.
    for (const char* text : {"g*", "\"g*\"", "god OR he*h"}) {
        TQuery query(FOpener);
        query.SetText(text);
        EXPECT_TRUE(query.IsValid()) << text;
    }
}

// Regression: query words were cut differently from the indexed words. "David’s" (U+2019) is
// indexed as "david" and "s", so "david’s" and "david's" found nothing; words with two hyphens
// never matched.
TEST_F(QueryTest, QueryWordsAreCutAsTheIndexCutsTheText) {
    // The curly apostrophe splits the name into two indexed words, while the straight one gives
    // davids. The last verse has david followed by a word that only begins with s, and must not
    // count as a match for david's.
    const std::string file = Write(test::VerseBook({{0, "the city of David\xE2\x80\x99s house"},
                                                    {0, "in Beth-lehem-judah of old"},
                                                    {0, "call his name Maher-shalal-hash-baz."},
                                                    {0, "Moses' law and David's harp"},
                                                    {0, "David said, see the house"}},
                                                   TBookType::btLiterature, true),
                                   "words");
    // david finds 1 and 5 but not 4, where the index holds davids. david's finds 1 and 4 since it
    // must match both forms, and AND house then leaves 1, as verse 4 has no house.
    const TQueryCase cases[] = {
        // Typed with either apostrophe, the word is found in both spellings.
        {"david\xE2\x80\x99s", {1, 4}},
        {"david's", {1, 4}},
        {"davids", {4}},
        {"\"of david's house\"", {1}},
        {"\"david\xE2\x80\x99s harp\"", {4}},
        {"beth-lehem-judah", {2}},
        {"\"in beth-lehem-judah of\"", {2}},
        {"maher-shalal-hash-baz", {3}},
        {"shalal-hash", {3}},
        {"moses'", {4}},
        {"david", {1, 5}},
        {"david's AND house", {1}},
        {"house AND david's", {1}},
        {"house NEAR david's", {1}},
    };
    for (const TQueryCase& c : cases) EXPECT_EQ(Run(c.Text, file, 4), c.Hits) << c.Text;
}

// Regression: evaluation recursed once per operator, and 60,000 words overflowed the stack.
// Such a text is refused now; the longest query allowed runs without recursion.
TEST_F(QueryTest, LongQueryIsBoundedAndEvaluatedWithoutRecursion) {
    std::string text;
    for (int i = 0; i < 60000; ++i) text += "zzq ";
    TQuery query(FOpener);
    query.SetText(text);
    EXPECT_EQ(query.ErrorCode(), kQueryErrorTooManyWords);
    EXPECT_EQ(TQuery::GetErrorText(kQueryErrorTooManyWords),
              "The search text has more than 1000 words.");
    // Words inside quotes count towards the limit as well, so a single huge phrase is no way round
    // it.
    query.SetText("\"" + text + "\"");
    EXPECT_EQ(query.ErrorCode(), kQueryErrorTooManyWords);

    std::string ors = "god";
    // Starts at 1 because god is already the first word; the text ends up with exactly the largest
    // number of words allowed.
    for (int i = 1; i < kMaxQueryWords; ++i) ors += " OR light";
    EXPECT_EQ(Run(ors, Bible(), 0), (std::vector<int32_t>{1, 3, 5, 6, 8, 9}));
    // zzq is not in the book, so the long chain of implied ANDs must end empty, however often god
    // itself matches.
    std::string ands = "zzq";
    for (int i = 1; i < kMaxQueryWords; ++i) ands += " god";
    EXPECT_THAT(Run(ands, Bible(), 0), IsEmpty());
}

// Regression: every open group held its left operand's hits while the group was searched, so
// a query nested a thousand deep took gigabytes.
TEST_F(QueryTest, NestingIsBoundedWithAClearMessage) {
    // Depth 2 gives god AND (god AND (god)): one bracket pair for each level, closed together at
    // the end.
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "god AND (";
        text += "god";
        text += std::string(static_cast<size_t>(depth), ')');
        return text;
    };
    // The limit itself is still accepted. Joining god with itself at each level leaves its four
    // hits unchanged.
    EXPECT_EQ(Run(nested(kMaxQueryNesting), Bible(), 0), (std::vector<int32_t>{1, 3, 5, 6}));
    // One level past the limit tests the boundary; 5000 tests that a far deeper text is refused in
    // the same way.
    for (const int depth : {kMaxQueryNesting + 1, 5000}) {
        TQuery query(FOpener);
        query.SetText(nested(depth));
        EXPECT_FALSE(query.IsValid());
        EXPECT_EQ(query.ErrorCode(), kQueryErrorTooDeep);
        EXPECT_NE(TQuery::GetErrorText(kQueryErrorTooDeep).find("32"), std::string::npos);
    }
    // Groups side by side are not nested.
    std::string flat = "god";
    // A hundred groups are well over the nesting limit of 32, but each closes before the next
    // opens, so the depth never exceeds one.
    for (int i = 0; i < 100; ++i) flat += " OR (light)";
    EXPECT_EQ(Run(flat, Bible(), 0), (std::vector<int32_t>{1, 3, 5, 6, 8, 9}));
}

// Regression: "cp new.dat book.dat" over an open book shrank the mapped file, and the next read
// killed the program with SIGBUS.
TEST_F(QueryTest, ABookCopiedOverAnOpenReaderGivesTheDamagedBookError) {
    const std::string dat = Bible();
    TBookReader reader;
    reader.Open(dat, FOpener, {3, 30});
    const int32_t section = reader.GetSectionCount() - 1;
    // Shows that the section can be read before the damage, so the later exception is due to the
    // shortened file.
    EXPECT_FALSE(reader.GetSectionText(section).empty());
    const std::string bytes = platform::ReadWholeFile(dat);
    {
        // Truncating rewrites the same file in place, so the open reader meets the change. The
        // inner scope closes the stream, which puts the short content on disk before the next
        // read.
        std::ofstream out(dat, std::ios::binary | std::ios::trunc);
        out << bytes.substr(0, 64);
    }
    EXPECT_THROW(reader.GetSectionText(section), EBookReadError);
    // The book written back whole (by rename, as the program's writers do) searches again.
    platform::WriteFileAtomic(dat, bytes);
    // Run goes through the same opener as the damaged reader, so this also shows that the restored
    // file is opened afresh.
    EXPECT_EQ(Run("beginning", dat, 0), (std::vector<int32_t>{1}));
}

TEST_F(QueryTest, InvalidQueryIsNotExecuted) {
    TQuery query(FOpener);
    query.SetText("and god");
    query.AddBook(Bible(), 0, {3, 30}, true);
    // A try block instead of EXPECT_THROW, because the message is checked as well as the type.
    try {
        query.Search();
        FAIL() << "no exception";
    } catch (const EInternalException& e) {
        EXPECT_STREQ(e.what(), "Attempted to execute an invalid query");
    }
}

TEST_F(QueryTest, RangeAppliesToBiblesNotSearchedWhole) {
    const std::string bible = Bible();
    const std::string nt = Write(test::NewTestamentOnly(), "nt");
    TQuery query(FOpener);
    query.SetText("god");
    // The end has verse 0, below the start's 1, yet the range is not empty: it lets through
    // positions 1 and 3 of the book it applies to.
    query.SetRange({Ref(1, 1, 1), Ref(1, 1, 0)});
    // The same file is added several times under different book numbers, so that each hit shows
    // which entry it came from.
    query.AddBook(bible, 0, {3, 30}, false);
    query.AddBook(bible, 0, {3, 31}, true);
    query.AddBook(nt, 0, {3, 32}, false);     // no Genesis: no hits
    query.AddBook(bible, 4, {3, 33}, false);  // not a Bible or commentary
    query.Search();
    // Pairs of book number and position. The hits stay grouped by book in the order the books were
    // added and are not sorted by position across books.
    std::vector<std::pair<int32_t, int32_t>> found;
    for (const auto& h : query.Results()->Hits())
        found.emplace_back(h->GetBookID().Book, h->GetPosition());
    EXPECT_THAT(found,
                ElementsAre(std::pair{30, 1}, std::pair{30, 3}, std::pair{31, 1}, std::pair{31, 3},
                            std::pair{31, 5}, std::pair{31, 6}, std::pair{33, 1}, std::pair{33, 3},
                            std::pair{33, 5}, std::pair{33, 6}));
    // Two hits from the book limited by the range, four from each of the two unlimited ones and
    // none from the New Testament.
    EXPECT_EQ(query.HitCount(), 10);
}

TEST_F(QueryTest, TitleTextFollowsTheFlags) {
    TBookDesc book = test::SampleBible();
    // Turns the first block, at position 0, into a title, so a hit at 0 can only come from title
    // text.
    book.HeadBlocks[0].Blocks[0].Units[0].Title = true;
    const std::string file = Write(book, "titled");
    // The title is found with bits 3 and 2 but not with 1, so the bit of value 2 is the one that
    // admits title text.
    for (const auto& [bits, hits] : {std::pair{uint8_t{3}, std::vector<int32_t>{0}},
                                     std::pair{uint8_t{1}, std::vector<int32_t>{}},
                                     std::pair{uint8_t{2}, std::vector<int32_t>{0}}}) {
        TQuery query(FOpener);
        query.SetText("title");
        query.SetFlags(TSearchFlags::FromBits(bits));
        query.AddBook(file, 0, {3, 30}, true);
        query.Search();
        // Without the cast, the uint8_t would be printed as a character and not as a number.
        EXPECT_EQ(Positions(query.Results()->Hits()), hits) << int(bits);
    }
}

TEST_F(QueryTest, ResultsCarryTermsSectionsAndOperands) {
    TQuery query(FOpener);
    query.SetText("god \"the earth\" OR light");
    query.AddBook(Bible(), 0, {3, 30}, true);
    query.AddBook(Bible(), 0, {3, 31}, true);
    query.Search();
    std::unique_ptr<TSearchResults> results = query.TakeResults();
    ASSERT_NE(results, nullptr);
    // Taking the results moves them out, so the query has none left and the caller owns them.
    EXPECT_EQ(query.Results(), nullptr);
    EXPECT_THAT(results->Terms(), ElementsAre("god", "the", "earth", "light"));
    // (god AND "the earth") OR light, in each of the two books.
    ASSERT_EQ(results->GetHitCount(), 8);
    // In each book god AND "the earth" leaves 1, and light adds 3, 8 and 9. The second book's hits
    // follow the first's, which gives eight.
    EXPECT_THAT(Positions(results->Hits()), ElementsAre(1, 3, 8, 9, 1, 3, 8, 9));
    const TSearchHit& light = *results->GetHit(2);
    // Sections are counted one higher than positions here: this hit is at position 8.
    EXPECT_EQ(light.Section, 9);
    ASSERT_NE(light.Operand(), nullptr);
    // Indexes run over the words of the whole query, phrase words included: god 0, the 1, earth 2
    // and light 3.
    EXPECT_EQ(light.Occurrences()[0].Index, 3);
    // The first hit holds god (term 0) and the phrase (terms 1 and 2).
    std::vector<int> indexes;
    for (const TOccurrence& o : results->GetHit(0)->Occurrences()) indexes.push_back(o.Index);
    EXPECT_THAT(indexes, ElementsAre(0, 1, 2));
    // Hits keep their words alive after the query is gone.
    {
        TQuery gone(FOpener);
        gone.SetText("light");
        gone.AddBook(Bible(), 0, {3, 30}, true);
        gone.Search();
        // Replaces the earlier results, which may destroy the hit that the reference light points
        // to; it must not be used after this line.
        results = gone.TakeResults();
    }
    ASSERT_EQ(results->GetHitCount(), 3);
    EXPECT_EQ(results->GetHit(0)->Operand()->GetText(), "light");
}

TEST_F(QueryTest, SecondSearchReturnsTheFirstResults) {
    TQuery query(FOpener);
    query.SetText("god");
    query.AddBook(Bible(), 0, {3, 30}, true);
    query.Search();
    EXPECT_TRUE(query.Executed());
    // The second call must not search again: another pass over the book would turn the four hits
    // into eight.
    query.Search();
    EXPECT_EQ(query.Results()->GetHitCount(), 4);
    EXPECT_EQ(query.HitCount(), 4);
}

TEST_F(QueryTest, DocumentsAndNotesFiles) {
    const std::string empty = Document("empty", {{"other", 1, 0}});
    const std::string doc = Document("doc", {{"alpha", 2, 0}, {"alpha", 5, 1}});
    const std::string notes = Document("notes", {{"alpha", 3, 0}}, 8);
    TQuery query(FOpener);
    query.SetText("alpha");
    query.AddBook(Bible(), 0, {3, 30}, true);
    query.AddBook(empty, 7, {-1, 0}, true);
    query.AddBook(doc, 7, {-1, 0}, true);
    query.AddBook(notes, 8, {5, 9}, true);
    query.Search();
    const TSearchResults& results = *query.Results();
    // The document without a hit is not listed, although it was searched before the one that
    // matched.
    EXPECT_THAT(results.DocumentFiles(), ElementsAre(doc));
    std::vector<TBookID> ids;
    std::vector<int32_t> sections;
    for (const auto& h : results.Hits()) {
        ids.push_back(h->GetBookID());
        sections.push_back(h->Section);
    }
    // A notes hit carries its book number negated, 9 becoming -9, which tells it apart from a hit
    // in the book with that number.
    EXPECT_THAT(ids, ElementsAre(TBookID{3, 30}, TBookID{-1, 0}, TBookID{-1, 0}, TBookID{5, -9}));
    EXPECT_THAT(sections, ElementsAre(6, 1, 1, 1));
}

TEST_F(QueryTest, ProgressAndAMissingIndex) {
    // Only the .dat file is created, so opening its index must fail.
    FDir.Write("noindex.dat", "");
    std::vector<std::pair<TQueryProgressKind, int32_t>> events;
    TQuery query(FOpener);
    query.SetText("god");
    query.SetOnProgress(
        [&](TQuery&, TQueryProgressKind kind, int32_t i) { events.emplace_back(kind, i); });
    query.AddBook(Bible(), 0, {3, 30}, true);
    query.AddBook(FDir.Folder() + "noindex.dat", 0, {3, 31}, true);
    EXPECT_THROW(query.Search(), EFileAccessError);
    // A search ended by an exception does not count as executed, although the first book was
    // finished.
    EXPECT_FALSE(query.Executed());
    using K = TQueryProgressKind;
    // The event for a book comes before its index is opened, so book 1 is reported even though it
    // fails. The end event arrives despite the exception, so a progress window can rely on it to
    // close.
    EXPECT_THAT(events, ElementsAre(std::pair{K::qpStart, 0}, std::pair{K::qpBook, 0},
                                    std::pair{K::qpBook, 1}, std::pair{K::qpEnd, 0}));
}

// An engine kept open for many searches checks its index once per query: a query after the
// index was copied over it, and a lookup outside any query, give the damaged-book error.
TEST_F(QueryTest, AnIndexCopiedOverAKeptEngineFailsTheNextQuery) {
    const std::string dat = Bible();
    TBookIndex engine(dat, {3, 30}, FOpener);
    // Each call makes a new query but shares the one engine, as repeated searches in an open book
    // do.
    auto search = [&](const std::string& text) {
        TQuery query(FOpener);
        query.SetText(text);
        query.AddBook(dat, 0, {3, 30}, true);
        query.SearchWith(engine);
        return Positions(query.Results()->Hits());
    };
    EXPECT_EQ(search("beginning"), (std::vector<int32_t>{1}));
    // Replaces the four characters .dat that Write appended, turning bible.dat into bible.idx.
    const std::string idx = dat.substr(0, dat.size() - 4) + ".idx";
    const std::string bytes = platform::ReadWholeFile(idx);
    {
        // Written in place, not renamed, so the index that the engine already has open becomes
        // shorter under it.
        std::ofstream out(idx, std::ios::binary | std::ios::trunc);
        out << bytes.substr(0, 40);
    }
    EXPECT_THROW(search("beginning AND god"), EBookReadError);
    TSearchHitList hits;
    // A direct lookup has no query around it to make the check, so it must notice the damage by
    // itself.
    EXPECT_THROW(engine.SearchWord("beginning", hits), EBookReadError);
}

TEST_F(QueryTest, CancelFlagEndsTheSearchWithError101) {
    // The query is given this flag's address, so the flag is declared first and outlives the
    // query.
    std::atomic<bool> cancel{false};
    TQuery query(FOpener);
    query.SetText("god");
    query.SetCancelFlag(&cancel);
    query.AddBook(Bible(), 0, {3, 30}, true);
    query.AddBook(Bible(), 0, {3, 31}, true);
    // The GUI sets the flag while the first book is searched.
    query.SetOnProgress([&](TQuery&, TQueryProgressKind kind, int32_t i) {
        if (kind == TQueryProgressKind::qpBook && i == 0) cancel = true;
    });
    // Returns normally: cancelling is reported through the query's state and not as an exception
    // to the caller.
    query.Search();
    EXPECT_TRUE(query.Interrupted());
    EXPECT_FALSE(query.Executed());
    EXPECT_EQ(query.ErrorCode(), kQueryErrorInterrupted);
    EXPECT_FALSE(query.IsValid());
    // Cancelling also clears the text, so the query cannot be run again without setting a new one.
    EXPECT_EQ(query.Text(), "");
    // The hits found before the interruption are dropped, but Results is still a valid, empty
    // object.
    EXPECT_EQ(query.Results()->GetHitCount(), 0);
    EXPECT_EQ(query.GetNormalizedText(), "");
}

TEST_F(QueryTest, SilentAbortWithoutTheFlagKeepsTheHitsSoFar) {
    TQuery query(FOpener);
    query.SetText("god");
    query.AddBook(Bible(), 0, {3, 30}, true);
    query.AddBook(Bible(), 0, {3, 31}, true);
    query.SetOnProgress([&](TQuery&, TQueryProgressKind kind, int32_t i) {
        // Thrown as the second book begins, so the first book is complete by then.
        if (kind == TQueryProgressKind::qpBook && i == 1) throw ESearchCancelled();
    });
    // Search catches this exception itself. With no cancel flag set it leaves the error code at 0
    // and keeps the first book's four hits, whereas cancelling by flag empties the results.
    query.Search();
    EXPECT_FALSE(query.Interrupted());
    EXPECT_FALSE(query.Executed());
    EXPECT_EQ(query.ErrorCode(), 0);
    EXPECT_EQ(query.Results()->GetHitCount(), 4);
}

}  // namespace
}  // namespace orinthe
