// Tests of the query nodes and hits: phrase splitting, term numbers, absorbing and the result
// set's bounds.
#include "engine/Search/QueryTypes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

struct TSplitCase {
    const char* Text;
    std::vector<std::string> Words;
};

// Separators such as spaces, commas, colons and semicolons are dropped, whereas a hyphen becomes a
// word of its own. An apostrophe is dropped at the start of a word but kept inside or at its end,
// so "'quoted'" gives "quoted'". A star stays attached to its word, and multi-byte UTF-8 letters
// are not cut apart.
TEST(QueryPhraseTest, SplitWordsTable) {
    const TSplitCase cases[] = {
        {"x-y", {"x", "-", "y"}},
        {"a", {"a"}},
        {"", {}},
        {"  in the   beginning ", {"in", "the", "beginning"}},
        {"don't stop", {"don't", "stop"}},
        {"'quoted' words", {"quoted'", "words"}},
        {"caf\xC3\xA9 au lait", {"caf\xC3\xA9", "au", "lait"}},  // café
        {"\xE1\xBC\x90\xCE\xBD \xE1\xBC\x80\xCF\x81\xCF\x87\xE1\xBF\x87",
         {"\xE1\xBC\x90\xCE\xBD", "\xE1\xBC\x80\xCF\x81\xCF\x87\xE1\xBF\x87"}},  // ἐν ἀρχῇ
        {"beg* end", {"beg*", "end"}},
        {"*ing", {"*ing"}},
        {"3:16, 17", {"3", "16", "17"}},
        {"a,b;c", {"a", "b", "c"}},
    };
    for (const TSplitCase& c : cases)
        EXPECT_THAT(SplitPhraseWords(c.Text), ElementsAreArray(c.Words)) << c.Text;
}

TEST(QueryPhraseTest, TermNumbersComeFromTheCallersCounter) {
    int32_t counter = 0;
    TQueryWord first("god", counter);
    TQueryPhrase phrase("the earth");
    // The phrase takes its numbers here and not in its constructor, so calls must follow the order
    // of the terms. "god" has 0, the two words of the phrase take 1 and 2, and "light" gets 3.
    phrase.SplitWords(counter);
    TQueryWord last("light", counter);
    EXPECT_EQ(first.TermIndex, 0);
    EXPECT_EQ(phrase.FirstTermIndex, 1);
    EXPECT_EQ(last.TermIndex, 3);
    EXPECT_EQ(counter, 4);
    {
        // Destroying a node leaves the counter alone.
        TQueryWord temporary("x", counter);
    }
    // The temporary word took number 4, which is not given back, so term numbers are not reused.
    EXPECT_EQ(counter, 5);
}

TEST(QueryNodeTest, KindsAndTexts) {
    int32_t counter = 0;
    EXPECT_EQ(TQueryWord("w", counter).GetKind(), kNodeWord);
    EXPECT_EQ(TQueryPhrase("a b").GetText(), "a b");
    EXPECT_EQ(TQueryPhrase("a b").GetKind(), kNodePhrase);
    EXPECT_EQ(TQueryOperator(TQueryOperatorKind::qoNear).GetText(), "NEAR");
    EXPECT_EQ(TQueryOperator(TQueryOperatorKind::qoNone).GetText(), "");
    EXPECT_EQ(TQueryOperator(TQueryOperatorKind::qoAnd).GetKind(), kNodeOperator);
    EXPECT_EQ(TQueryGrouping(kNodeOpenGroup).GetText(), "(");
    EXPECT_EQ(TQueryGrouping(kNodeCloseGroup).GetKind(), kNodeCloseGroup);
}

// The parser, the nodes and the search dialog read the operators' words from one table.
TEST(QueryNodeTest, OperatorWordsNameTheirOperatorsWithoutRegardToCase) {
    using enum TQueryOperatorKind;
    // The whole word has to match: "NEARER" and "N" name no operator although each shares a
    // beginning with NEAR.
    struct Case {
        std::string_view word;
        TQueryOperatorKind op;
    } cases[] = {{"AND", qoAnd},     {"or", qoOr}, {"Near", qoNear},
                 {"NEARER", qoNone}, {"", qoNone}, {"N", qoNone}};
    for (const Case& c : cases) EXPECT_EQ(QueryOperatorOfWord(c.word), c.op) << c.word;
    for (TQueryOperatorKind op : {qoAnd, qoOr, qoNear}) {
        EXPECT_EQ(QueryOperatorOfWord(QueryOperatorWord(op)), op);
        EXPECT_EQ(TQueryOperator(op).GetText(), QueryOperatorWord(op));
    }
    EXPECT_EQ(QueryOperatorWord(qoNone), "");
}

TOccurrence Occ(int32_t position, uint16_t word) {
    TOccurrence o;
    o.Position = position;
    o.Word = word;
    o.Kind = kOccHit;
    return o;
}

// Hit a holds (5, 1) and b holds (5, 0) and (5, 1). Absorbing b leaves two occurrences, not three,
// ordered by word within the position, so word 0 comes first. Changing the book ID afterwards
// leaves them untouched.
TEST(SearchHitTest, AbsorbUnitesOccurrences) {
    TSearchHit a(Occ(5, 1), {1, 2});
    TSearchHit b(Occ(5, 0), {1, 2});
    b.Occurrences().Add(Occ(5, 1));
    EXPECT_EQ(a.GetPosition(), 5);
    EXPECT_FALSE(a.Absorb(b));  // (5, 1) was there already
    ASSERT_EQ(a.Occurrences().Count(), 2);
    EXPECT_EQ(a.Occurrences()[0].Word, 0);
    a.SetBookID({-1, 3});
    EXPECT_EQ(a.GetBookID(), (TBookID{-1, 3}));
    EXPECT_EQ(a.Occurrences().Count(), 2);
}

// Removing a hit sets its slot to null and does not erase it, so the indexes of other hits stay
// valid, but readers must expect null entries. The second removal finds no match and returns
// false; the local pointer keeps the hit alive for that call.
TEST(SearchHitTest, ListHelpersAndResultBounds) {
    TSearchResults results;
    auto hit = std::make_shared<TSearchHit>(Occ(1, 0), TBookID{1, 1});
    AddToList(results.Hits(), hit);
    EXPECT_EQ(results.GetHitCount(), 1);
    EXPECT_EQ(results.GetHit(0), hit);
    EXPECT_THROW(results.GetHit(1), EInternalException);
    EXPECT_THROW(results.GetHit(-1), EInternalException);
    EXPECT_TRUE(RemoveFromList(results.Hits(), hit.get()));
    EXPECT_EQ(results.Hits()[0], nullptr);
    EXPECT_FALSE(RemoveFromList(results.Hits(), hit.get()));
}

}  // namespace
}  // namespace orinthe
