/*
 * Turns a search text with AND, OR, NEAR, phrases and parentheses into a tree and runs it over the
 * added books one after another. SetText cuts the text into a flat list of nodes, which owns them,
 * and BuildTree links these by plain pointers. For each book the tree is worked from the leaves
 * up: every node leaves its hits in its own list, an operator consumes the lists of its two
 * operands, and Collect moves the root's hits into the results. Cancelling travels as an
 * ESearchCancelled exception up to Execute. The text has to be valid before a search, and a search
 * that ran to its end is not repeated.
 */
#include "engine/Search/Queries.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <utility>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"

namespace orinthe {

namespace {

// ttEnd is also what a default token holds, so NextToken can return one untouched at the end of
// the text.
enum class TTokenType : uint8_t {
    ttEnd = 1,
    ttOperator = 2,
    ttWord = 3,
    ttPhrase = 4,
    ttUnterminated = 5,
    ttOpen = 6,
    ttClose = 7,
};

// Works on bytes: those outside A to Z, including the bytes of multi-byte UTF-8 characters, pass
// unchanged.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Nothing searchable before the wildcard: the index would answer EInvalidSearchWord.
bool HasLeadingWildcard(std::string_view word) {
    const size_t star = word.find('*');
    return star != std::string_view::npos && IndexSearchForm(word.substr(0, star)).empty();
}

// BuildTree checks the top of its stack before it pops, so this is reached only if those checks
// and the pops get out of step.
[[noreturn]] void StackUnderflow() {
    throw EInternalException("stack underflow");
}

int32_t PositionKey(const TSearchHit& hit) {
    return hit.GetPosition();
}

// The short list has fewer hits; on equal counts it is the right operand's.
std::pair<TSearchHitList*, TSearchHitList*> ShortAndLong(TSearchHitList& left,
                                                         TSearchHitList& right) {
    if (left.size() < right.size()) return {&left, &right};
    return {&right, &left};
}

// The first of Keys from From on that is not below Key (Less orders the two): searched from
// From outwards, as a key is mostly a few places after the one before. Keys has size() and
// operator[].
template <class TKeys, class TKey, class TLess>
size_t LowerBoundFrom(const TKeys& keys, size_t from, const TKey& key, const TLess& less) {
    // Probes at growing strides of 1, 2, 4 and so on until a key is not below the wanted one, then
    // halves the last stride. With From 0 and the answer at 5, the probes at 0, 1 and 3 are below,
    // 7 is not, and [4, 7) is left to halve. Keys must ascend under Less.
    size_t step = 1;
    size_t high = from;
    while (high < keys.size() && less(keys[high], key)) {
        from = high + 1;
        high += step;
        step *= 2;
    }
    // The last stride may have jumped past the end, so high is cut to size(); from is at most
    // size(), and count cannot go below zero.
    size_t count = std::min(high, keys.size()) - from;
    // Halving with conditional moves: the branch would be mispredicted half the time.
    while (count > 0) {
        // The answer lies in [from, from + count], its end included: if every key left is below
        // the wanted one, from ends just behind them. That may be size(), so callers test before
        // they index.
        const size_t half = count / 2;
        const bool right = less(keys[from + half], key);
        from = right ? from + half + 1 : from;
        count = right ? count - half - 1 : half;
    }
    return from;
}

// The keys of a hit list, ascending like its positions.
template <class TKeyOf>
std::vector<int32_t> KeysOf(const TSearchHitList& hits, const TKeyOf& keyOf) {
    // Each pointer is dereferenced, so the list must hold no null. Taking the keys beforehand also
    // lets the operators reset long hits while they are still searching.
    std::vector<int32_t> keys;
    keys.reserve(hits.size());
    for (const TSearchHitPtr& hit : hits) keys.push_back(keyOf(*hit));
    return keys;
}

}  // namespace

// ---- The hyphen rewrite

std::string RewriteHyphens(std::string_view text) {
    text = TrimBlankChars(text);
    std::string out;
    // Each rewritten word outside a phrase grows by two quotes; the spare 8 bytes hold four of
    // them before the string has to grow.
    out.reserve(text.size() + 8);
    bool inPhrase = false;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            inPhrase = !inPhrase;
            out.push_back(c);
            ++i;
            continue;
        }
        // Parentheses end a word too, so that "(well-known)" keeps its grouping.
        if (c == ' ' || c == '(' || c == ')') {
            out.push_back(c);
            ++i;
            continue;
        }
        // The character at i is no delimiter here, so the word has at least one character and the
        // loop moves on.
        size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '"' && text[end] != '(' &&
               text[end] != ')')
            ++end;
        std::string word(text.substr(i, end - i));
        // Only the last hyphen is replaced: well-known becomes the phrase "well known", while
        // a-b-c becomes "a-b c".
        const size_t hyphen = word.rfind('-');
        if (hyphen != std::string::npos) {
            word[hyphen] = ' ';
            // Inside a phrase the blank is enough; more quotes would close the phrase in the
            // middle.
            if (!inPhrase) word = '"' + word + '"';
        }
        out += word;
        i = end;
    }
    return out;
}

// ---- Hit list operators

namespace {

// AND over keys in ascending order: Match(s, l) for each short entry s whose key equals that
// of a long entry l no entry before matched. Short keys are read only while long ones remain.
template <class TShortKey, class TLongKeys, class TMatch>
void AndKeys(size_t shortCount, const TShortKey& shortKey, const TLongKeys& longKeys,
             const TMatch& match) {
    // Long entries before Lower are matched or below every key still to come.
    size_t lower = 0;
    // Each long entry matches at most one short one. Short keys 5, 5, 9 against long keys 2, 5, 9
    // match 5 with 5; the second 5 finds 9 instead and is dropped, and 9 then matches 9.
    for (size_t s = 0; s < shortCount && lower < longKeys.size(); ++s) {
        const int32_t k = shortKey(s);
        const size_t low = LowerBoundFrom(longKeys, lower, k, std::less<>());
        if (low < longKeys.size() && longKeys[low] == k) {
            match(s, low);
            lower = low + 1;
        } else {
            // The entry at low is above this key but may equal a later one, so it is not stepped
            // over.
            lower = low;
        }
    }
}

// NEAR over keys in ascending order: each short entry s takes the long entries [From, To) near
// it that no entry before took. Keep(s, From, To, Joins) for each short entry kept: Joins when
// it is near the last long entry the kept entry before it took (it joins that result),
// otherwise it took some (a result of its own).
template <class TShortKey, class TLongKeys, class TKeep>
void NearKeys(size_t shortCount, const TShortKey& shortKey, const TLongKeys& longKeys,
              int32_t distance, const TKeep& keep) {
    // Taken in 64 bits, as the difference of two 32-bit keys may not fit in 32. The bound is
    // inclusive: at distance 5, keys 10 and 15 are near.
    auto near = [distance](int64_t a, int64_t b) { return std::llabs(a - b) <= distance; };
    size_t lower = 0;
    bool hasPrevious = false;
    int32_t previousMatch = 0;
    for (size_t s = 0; s < shortCount; ++s) {
        // With distance 5, short keys 10, 12 and long keys 8, 20: 10 takes 8 and starts a result.
        // 12 finds no long entry left within reach, but 8 is within 5 of it, so it joins that
        // result with an empty range.
        const int32_t k = shortKey(s);
        // The first long entry that is near k or after it.
        lower = LowerBoundFrom(longKeys, lower, int64_t{k} - distance,
                               [](int32_t a, int64_t b) { return int64_t{a} < b; });
        const size_t from = lower;
        while (lower < longKeys.size() && near(longKeys[lower], k)) ++lower;
        const bool matched = lower > from;
        if (hasPrevious && near(previousMatch, k))
            keep(s, from, lower, true);
        else if (matched)
            keep(s, from, lower, false);
        // Only an entry that took long entries can be joined by the next. In the example 12 took
        // none, so a following 13 is not compared with 8 and falls away.
        hasPrevious = matched;
        previousMatch = matched ? longKeys[lower - 1] : 0;
    }
}

template <class TKeyOf>
void AndHitListsBy(TSearchHitList& left, TSearchHitList& right, TSearchHitList& result,
                   const TKeyOf& keyOf) {
    // The hits of the short list survive as the results and take in the long ones, so a result
    // carries the operand of the shorter side. Both lists must ascend by the key.
    auto [shortList, longList] = ShortAndLong(left, right);
    TSearchHitList& shortHits = *shortList;
    TSearchHitList& longHits = *longList;
    AndKeys(
        shortHits.size(), [&](size_t s) { return keyOf(*shortHits[s]); }, KeysOf(longHits, keyOf),
        [&](size_t s, size_t l) {
            shortHits[s]->Absorb(*longHits[l]);
            longHits[l].reset();
            result.push_back(std::move(shortHits[s]));
        });
    // What remains is null pointers and hits without a partner; both operands end up empty,
    // whichever was the short one.
    left.clear();
    right.clear();
}

template <class TKeyOf>
void NearHitListsBy(TSearchHitList& left, TSearchHitList& right, TSearchHitList& result,
                    int32_t distance, const TKeyOf& keyOf) {
    auto [shortList, longList] = ShortAndLong(left, right);
    TSearchHitList& shortHits = *shortList;
    TSearchHitList& longHits = *longList;
    // Long hits never absorb, so their keys are read once.
    const std::vector<int32_t> longKeys = KeysOf(longHits, keyOf);
    // NearKeys reads the key of short hit s before it calls back with s, so moving that hit away
    // in the callback does no harm.
    NearKeys(
        shortHits.size(), [&](size_t s) { return keyOf(*shortHits[s]); }, longKeys, distance,
        [&](size_t s, size_t from, size_t to, bool joins) {
            // The short hit takes its long hits first, so that one joining the last result brings
            // them along. A join follows only an entry that was kept, so result.back() exists.
            for (size_t l = from; l < to; ++l) {
                shortHits[s]->Absorb(*longHits[l]);
                longHits[l].reset();
            }
            if (joins)
                result.back()->Absorb(*shortHits[s]);
            else
                result.push_back(std::move(shortHits[s]));
        });
    left.clear();
    right.clear();
}

// One word's occurrences in ascending order, cut into runs of one text position each: run I
// is [Starts[I], Starts[I + 1]).
struct TWordRuns {
    // Must ascend by position, or one position would be split into several runs.
    std::vector<TOccurrence> Occurrences;
    // One entry more than there are runs; the last is the number of occurrences and serves as the
    // end of the last run.
    std::vector<uint32_t> Starts;

    // Positions 4, 4, 9 give Starts 0, 2, 3, thus two runs. Without occurrences Starts is just 0
    // and Count is 0.
    void Split() {
        Starts.clear();
        Starts.reserve(Occurrences.size() + 1);
        for (size_t i = 0; i < Occurrences.size(); ++i)
            if (i == 0 || Occurrences[i].Position != Occurrences[i - 1].Position)
                Starts.push_back(static_cast<uint32_t>(i));
        Starts.push_back(static_cast<uint32_t>(Occurrences.size()));
    }
    // Needs Split first: on an empty Starts the unsigned subtraction would wrap round.
    size_t Count() const { return Starts.size() - 1; }
    int32_t Position(size_t run) const { return Occurrences[Starts[run]].Position; }
    const TOccurrence* Begin(size_t run) const { return Occurrences.data() + Starts[run]; }
    const TOccurrence* End(size_t run) const { return Occurrences.data() + Starts[run + 1]; }
};

// AND or NEAR of two words' runs, with a hit made for each result only (each with the operand
// of the short word, like the hits of the hit lists' operators).
template <class TKeyOf>
void CombineRuns(TBookIndex& engine, TQueryOperatorKind op, int32_t distance,
                 const TWordRuns& shortRuns, const TWordRuns& longRuns,
                 const std::shared_ptr<TQueryOperand>& operand, const TKeyOf& keyOf,
                 TSearchHitList& result) {
    // The long runs' keys, each found when first asked for (kUnknownKey until then): the
    // searches skip most of them.
    constexpr int64_t kUnknownKey = std::numeric_limits<int64_t>::min();
    // Offers size() and operator[] as LowerBoundFrom expects of its keys, so the searches can use
    // it in place of a vector.
    struct TLongKeys {
        const TWordRuns& Runs;
        const TKeyOf& KeyOf;
        // Wider than the keys themselves, so that kUnknownKey cannot equal a real 32-bit one.
        // Mutable because the searches take the keys by const reference while lookups fill them
        // in.
        mutable std::vector<int64_t> Keys;
        size_t size() const { return Runs.Count(); }
        int32_t operator[](size_t l) const {
            if (Keys[l] == kUnknownKey) Keys[l] = KeyOf(Runs.Position(l));
            return static_cast<int32_t>(Keys[l]);
        }
    } longKeys{longRuns, keyOf, std::vector<int64_t>(longRuns.Count(), kUnknownKey)};
    auto shortKey = [&](size_t s) { return keyOf(shortRuns.Position(s)); };
    auto add = [](TSearchHit& hit, const TOccurrence* begin, const TOccurrence* end) {
        for (const TOccurrence* o = begin; o < end; ++o) hit.Occurrences().Add(*o);
    };
    // A hit starts with the short word's occurrences; the long word's are added by the callbacks
    // below.
    auto push = [&](size_t s) {
        result.push_back(engine.MakeHit(shortRuns.Begin(s), shortRuns.End(s)));
        result.back()->SetOperand(operand);
    };
    if (op == TQueryOperatorKind::qoAnd) {
        AndKeys(shortRuns.Count(), shortKey, longKeys, [&](size_t s, size_t l) {
            push(s);
            add(*result.back(), longRuns.Begin(l), longRuns.End(l));
        });
        return;
    }
    NearKeys(shortRuns.Count(), shortKey, longKeys, distance,
             [&](size_t s, size_t from, size_t to, bool joins) {
                 // A joining run gets no hit of its own: its occurrences go into the last result,
                 // which exists because joins follows a kept run.
                 if (joins)
                     add(*result.back(), shortRuns.Begin(s), shortRuns.End(s));
                 else
                     push(s);
                 // Neighbouring runs lie next to each other in Occurrences, so one span covers
                 // them all. The test is needed for a join that took no long run: there to equals
                 // from, and to - 1 could wrap below zero.
                 if (to > from) add(*result.back(), longRuns.Begin(from), longRuns.End(to - 1));
             });
}

}  // namespace

// Both lists must ascend by the key in use. They come back empty, and the matches are appended to
// result.
void AndHitLists(TSearchHitList& left, TSearchHitList& right, TSearchHitList& result,
                 const THitKey& key) {
    // Without a key of its own the position keys each hit, with no call through a function.
    if (key)
        AndHitListsBy(left, right, result, key);
    else
        AndHitListsBy(left, right, result, PositionKey);
}

// Asks for the same order and empties its operands like AndHitLists. Distance is measured in units
// of the key, so a key of its own changes what it means.
void NearHitLists(TSearchHitList& left, TSearchHitList& right, TSearchHitList& result,
                  int32_t distance, const THitKey& key) {
    if (key)
        NearHitListsBy(left, right, result, distance, key);
    else
        NearHitListsBy(left, right, result, distance, PositionKey);
}

// ---- TQuery

struct TQuery::TToken {
    // The defaults describe the end of the text: a token of no length and no operator.
    TTokenType Type = TTokenType::ttEnd;
    size_t Offset = 0;  // where it starts
    size_t Length = 0;  // the whole token, quotes included
    TQueryOperatorKind Operator = TQueryOperatorKind::qoNone;
};

TQuery::TQuery(std::shared_ptr<IFileOpener> opener)
    : FOpener(std::move(opener)), FResults(std::make_unique<TSearchResults>()) {}

// Hits in the node lists hold their word by shared pointer while the word holds the list; without
// emptying them these cycles would keep both alive.
TQuery::~TQuery() {
    ClearAll();
}

// Code 0, no error, has no case of its own and gives "Unknown error code: 0", so callers should
// ask only after an error.
std::string TQuery::GetErrorText(int32_t code) {
    switch (code) {
        case 1:
            return "The search text cannot contain two sequential occurrences of AND, OR, or "
                   "NEAR.";
        case 2:
            return "Unterminated phrase";
        case 3:
            return "One or more words in the search text cannot be searched for because they "
                   "occur too frequently in the selected work(s).";
        case 4:
            return "Word does not occur in the selected work(s).";
        case 5:
            return "This phrase is made up entirely of words which occur too frequently to be "
                   "searched for; try adding to the phrase to make it more meaningful.";
        case 6:
            return "Each search word may contain only one wildcard";
        case 7:
            return "Wildcards are not allowed in phrases";
        case 8:
            return "AND, OR, and NEAR cannot be the first word of the search text.";
        case 9:
            return "The search text is incomplete.";
        case 10:
            return "A right parenthesis was found without a matching left parenthesis.";
        case 11:
            return "The search text contains a right parenthesis where a word or a phrase was "
                   "expected.";
        case kQueryErrorLeadingWildcard:
            return kLeadingWildcardMessage;
        case kQueryErrorTooManyWords:
            // The limits are put in from the constants Parse tests, so the messages follow a
            // change of either.
            return "The search text has more than " + std::to_string(kMaxQueryWords) + " words.";
        case kQueryErrorTooDeep:
            return "The search text nests parentheses more than " +
                   std::to_string(kMaxQueryNesting) + " deep.";
        case 101:
            return "Interrupted by ESC key.";
        case 255:
            return "The search text contains an error.";
        default:
            return "Unknown error code: " + std::to_string(code);
    }
}

void TQuery::SetText(std::string_view text) {
    // FText is kept in lower case, so this shortcut applies to text that comes in that form; the
    // same text with capitals is parsed again.
    if (text == FText) return;
    FText.assign(text);
    for (char& c : FText) c = AsciiLower(c);
    // Must be cleared before Parse, which decides by FErrorCode whether to build a tree; a code
    // left from the last text would make it drop the new tokens.
    FErrorStart = -1;
    FErrorEnd = -1;
    FErrorCode = 0;
    Parse();
}

// The offsets Parse and BuildTree pass count bytes in FParsedText, the text after the hyphen
// rewrite, and can differ from places in what was typed.
void TQuery::SetError(int32_t code, int32_t start, int32_t end) {
    FErrorCode = code;
    FErrorStart = start;
    FErrorEnd = end;
}

// Expects pos at a non-blank character or at the end. On a blank it would return a word of length
// 0, and a caller adding Length would stand still.
TQuery::TToken TQuery::NextToken(size_t pos) const {
    const std::string& t = FParsedText;
    TToken token;
    token.Offset = pos;
    if (pos >= t.size()) return token;
    const char c = t[pos];
    if (c == '"') {
        // For "ab cd" in quotes at offset 0 the closing quote is at 6 and the length is 7.
        const size_t close = t.find('"', pos + 1);
        if (close == std::string::npos) {
            token.Type = TTokenType::ttUnterminated;
            token.Length = t.size() - pos;
        } else {
            token.Type = TTokenType::ttPhrase;
            token.Length = close + 1 - pos;
        }
        return token;
    }
    if (c == '(' || c == ')') {
        token.Type = c == '(' ? TTokenType::ttOpen : TTokenType::ttClose;
        token.Length = 1;
        return token;
    }
    size_t end = pos;
    while (end < t.size() && !IsXmlSpace(t[end]) && t[end] != '(' && t[end] != ')') ++end;
    token.Length = end - pos;
    const std::string_view text = std::string_view(t).substr(pos, token.Length);
    // The quote branch has returned by now, so an operator word in quotes is searched as a phrase
    // and does not act as an operator.
    token.Operator = QueryOperatorOfWord(text);
    token.Type =
        token.Operator == TQueryOperatorKind::qoNone ? TTokenType::ttWord : TTokenType::ttOperator;
    return token;
}

// Goes through the text once, left to right, and adds one node per token. The first error ends the
// loop. Only what can be told from neighbouring tokens is checked here; the matching of
// parentheses and the completeness of the whole are left to BuildTree.
void TQuery::Parse() {
    ReleaseTokens();
    FTermCounter = 0;
    FNormalized = false;
    FNormalizedText.clear();
    FParsedText = RewriteHyphens(FText);

    // True where an operand must come next: at the start, after an operator and after an opening
    // parenthesis.
    bool operandExpected = true;
    int32_t nesting = 0;
    size_t pos = 0;
    for (;;) {
        while (pos < FParsedText.size() && IsXmlSpace(FParsedText[pos])) ++pos;
        const TToken token = NextToken(pos);
        const auto offset = static_cast<int32_t>(token.Offset);
        const auto tokenEnd = static_cast<int32_t>(token.Offset + token.Length);
        // Blank text and text ending in an operator come through here without an error; BuildTree
        // then finds no complete operand and reports kQueryErrorIncomplete.
        if (token.Type == TTokenType::ttEnd) break;
        if (token.Type == TTokenType::ttUnterminated) {
            SetError(kQueryErrorUnterminatedPhrase, offset, -1);
            break;
        }
        if (token.Type == TTokenType::ttOperator) {
            // "and cat" gives the operator-first error, "cat and or dog" the sequential one. "(and
            // cat)" gets the sequential one too, since the parenthesis is already in FTokens.
            if (operandExpected) {
                SetError(
                    FTokens.empty() ? kQueryErrorOperatorFirst : kQueryErrorSequentialOperators,
                    offset, offset + 1);
                break;
            }
            auto node = std::make_shared<TQueryOperator>(token.Operator);
            node->TextOffset = offset;
            FTokens.push_back(std::move(node));
            pos += token.Length;
            operandExpected = true;
            continue;
        }
        if (token.Type == TTokenType::ttOpen) {
            // No AND is put in before a parenthesis as it is before a word: "cat (dog)" is an
            // error.
            if (!operandExpected) {
                SetError(kQueryErrorIncomplete, offset, -1);
                break;
            }
            // Each open group holds its left operand's hits while the group is searched.
            if (++nesting > kMaxQueryNesting) {
                SetError(kQueryErrorTooDeep, offset, offset + 1);
                break;
            }
            auto node = std::make_shared<TQueryGrouping>(kNodeOpenGroup);
            node->TextOffset = offset;
            FTokens.push_back(std::move(node));
            ++pos;
            continue;
        }
        if (token.Type == TTokenType::ttClose) {
            if (operandExpected) {
                SetError(kQueryErrorMisplacedRight, offset, -1);
                break;
            }
            // A parenthesis too many is not reported here, only kept from making the depth
            // negative. Groups side by side do not add up, as each one closed is taken off again.
            if (nesting > 0) --nesting;
            auto node = std::make_shared<TQueryGrouping>(kNodeCloseGroup);
            node->TextOffset = offset;
            FTokens.push_back(std::move(node));
            ++pos;
            continue;
        }
        // A word or a phrase.
        if (!operandExpected) {
            // Two operands in a row are joined by AND, so "cat dog" is read as "cat and dog". pos
            // stays where it is, and the next round reads the same word again, now as the expected
            // operand.
            auto node = std::make_shared<TQueryOperator>(TQueryOperatorKind::qoAnd);
            node->TextOffset = offset;
            FTokens.push_back(std::move(node));
            operandExpected = true;
            continue;
        }
        if (token.Type == TTokenType::ttWord) {
            std::string text = FParsedText.substr(token.Offset, token.Length);
            // Tested before the leading wildcard, so a word with both faults reports the two
            // wildcards.
            if (std::count(text.begin(), text.end(), '*') > 1) {
                SetError(kQueryErrorTwoWildcards, offset, tokenEnd);
                break;
            }
            if (HasLeadingWildcard(text)) {
                SetError(kQueryErrorLeadingWildcard, offset, tokenEnd);
                break;
            }
            // A word of no letters or digits ("?") is no word of any index.
            if (IndexSearchForm(text).empty()) {
                SetError(kQueryErrorLeadingWildcard, offset, tokenEnd);
                break;
            }
            auto node = std::make_shared<TQueryWord>(std::move(text), FTermCounter);
            node->TextOffset = offset;
            FTokens.push_back(std::move(node));
        } else {
            // Offset + 1 and Length - 2 cut off both quotes. TextOffset likewise points at the
            // first character inside them.
            auto node = std::make_shared<TQueryPhrase>(
                FParsedText.substr(token.Offset + 1, token.Length - 2));
            node->TextOffset = offset + 1;
            node->SplitWords(FTermCounter);
            const auto& words = node->Words;
            const bool wildcard = std::any_of(words.begin(), words.end(), [](const auto& w) {
                return w.find('*') != std::string::npos;
            });
            // A phrase of a single word may hold a wildcard and then passes the same two tests as
            // a bare word; with a second word any wildcard is refused.
            if (words.size() > 1 && wildcard) {
                SetError(kQueryErrorWildcardInPhrase, offset, tokenEnd);
                break;
            }
            if (words.size() == 1 && std::count(words[0].begin(), words[0].end(), '*') > 1) {
                SetError(kQueryErrorTwoWildcards, offset, tokenEnd);
                break;
            }
            if (words.size() == 1 && HasLeadingWildcard(words[0])) {
                SetError(kQueryErrorLeadingWildcard, offset, tokenEnd);
                break;
            }
            // One searchable word is enough, so a phrase may contain others that are not. A phrase
            // without words is refused as well, since none_of is true for an empty range.
            if (std::none_of(words.begin(), words.end(),
                             [](const auto& w) { return !IndexSearchForm(w).empty(); })) {
                SetError(kQueryErrorLeadingWildcard, offset, tokenEnd);
                break;
            }
            FTokens.push_back(std::move(node));
        }
        // Every word is searched and combined: a bound keeps a pasted text's search short.
        if (FTermCounter > kMaxQueryWords) {
            SetError(kQueryErrorTooManyWords, offset, -1);
            break;
        }
        pos += token.Length;
        operandExpected = false;
    }
    // An error leaves no tokens and no root, so nothing of a half-read text can be searched.
    if (FErrorCode != 0) {
        ReleaseTokens();
        return;
    }
    BuildTree();
}

// Links the tokens strictly from left to right; AND, OR and NEAR bind equally. For "a or b and c",
// b completes OR with a on its left, then AND takes that OR as its left operand and c as its
// right: (a or b) and c. Parentheses are the way to get another grouping. The stack holds plain
// pointers, the nodes stay owned by FTokens.
void TQuery::BuildTree() {
    std::vector<TQueryNode*> stack;
    auto pop = [&stack]() {
        if (stack.empty()) StackUnderflow();
        TQueryNode* node = stack.back();
        stack.pop_back();
        return node;
    };
    // Tells whether the top can serve as a finished operand: a word, a phrase, or an operator with
    // both sides filled. An open parenthesis or an operator still waiting for its right side
    // cannot.
    auto completeOnTop = [&stack]() {
        if (stack.empty()) return false;
        const TQueryNode* top = stack.back();
        const uint8_t kind = top->GetKind();
        if (kind == kNodeWord || kind == kNodePhrase) return true;
        if (kind != kNodeOperator) return false;
        const auto* op = static_cast<const TQueryOperator*>(top);
        return op->Left != nullptr && op->Right != nullptr;
    };
    // Without a node to blame the error is placed at the end of the text, where the missing part
    // would have stood.
    auto fail = [this](int32_t code, const TQueryNode* node) {
        const auto at =
            node != nullptr ? node->TextOffset : static_cast<int32_t>(FParsedText.size());
        SetError(code, at, at);
    };

    for (const TQueryNodePtr& token : FTokens) {
        TQueryNode* node = token.get();
        TQueryOperand* current = nullptr;
        switch (node->GetKind()) {
            case kNodeOperator:
                if (!completeOnTop()) return fail(kQueryErrorSyntax, node);
                stack.push_back(node);
                continue;
            case kNodeOpenGroup:
                if (completeOnTop()) return fail(kQueryErrorSequentialOperators, node);
                stack.push_back(node);
                continue;
            case kNodeWord:
            case kNodePhrase:
                if (completeOnTop()) return fail(kQueryErrorSyntax, node);
                current = static_cast<TQueryOperand*>(node);
                break;
            case kNodeCloseGroup:
                if (!completeOnTop()) return fail(kQueryErrorSyntax, node);
                // The finished content is taken off, then the opening parenthesis below it, and
                // the content goes on as the current operand. Group nodes thus shape the tree
                // without being part of it, which Evaluate relies on.
                current = static_cast<TQueryOperand*>(pop());
                if (stack.empty() || stack.back()->GetKind() != kNodeOpenGroup)
                    return fail(kQueryErrorUnmatchedRight, node);
                pop();
                break;
            default:
                throw EInternalException("Internal error: Unknown token type");
        }
        // An operator on top is still waiting for its right side, as a complete one was refused
        // above. It was pushed only onto a complete operand, so the second pop finds its left
        // side.
        if (!stack.empty() && stack.back()->GetKind() == kNodeOperator) {
            auto* op = static_cast<TQueryOperator*>(pop());
            op->Left = static_cast<TQueryOperand*>(pop());
            op->Right = current;
            stack.push_back(op);
        } else {
            stack.push_back(current);
        }
    }
    if (!completeOnTop()) return fail(kQueryErrorIncomplete, nullptr);
    FRoot = static_cast<TQueryOperand*>(pop());
    // An opening parenthesis without its partner is still on the stack: "(cat" leaves it under the
    // word.
    if (!stack.empty()) {
        FRoot = nullptr;
        return fail(kQueryErrorIncomplete, nullptr);
    }
}

// Built on first request and kept until Parse clears FNormalized.
const std::string& TQuery::GetNormalizedText() {
    if (FNormalized) return FNormalizedText;
    std::string out;
    for (const TQueryNodePtr& node : FTokens) {
        switch (node->GetKind()) {
            case kNodeOperator:
                // The blanks around operators are the only separators needed, as Parse puts an
                // operator between any two operands.
                out += ' ' + node->GetText() + ' ';
                break;
            case kNodePhrase:
                out += '"' + node->GetText() + '"';
                break;
            default:
                out += node->GetText();
        }
    }
    FNormalizedText = std::move(out);
    FNormalized = true;
    return FNormalizedText;
}

void TQuery::ReleaseNodeHits() {
    for (const TQueryNodePtr& node : FTokens) node->Hits().clear();
}

void TQuery::ReleaseTokens() {
    // Hits point back at their words; emptying the lists first leaves no cycle behind.
    ReleaseNodeHits();
    FTokens.clear();
    // Points into FTokens, so it must not outlive them.
    FRoot = nullptr;
}

void TQuery::ClearAll() {
    FText.clear();
    FParsedText.clear();
    FNormalizedText.clear();
    // An empty text counts as normalized, so GetNormalizedText returns it without walking the
    // tokens. The books and the error code are left as they are.
    FNormalized = true;
    ReleaseTokens();
    if (FResults) FResults->Hits().clear();
    FHitCount = 0;
}

// The order of the calls gives each book its index, which the progress reports and GetBookFileName
// use. With wholeBook false the query's range limits the search, in the book types it applies to.
void TQuery::AddBook(const std::string& fileName, uint8_t bookType, const TBookID& bookID,
                     bool wholeBook) {
    FBooks.push_back(TSearchBook{fileName, bookType, wholeBook, bookID});
}

const std::string& TQuery::GetBookFileName(int32_t i) const {
    if (i < 0 || i >= GetBookCount())
        throw EInternalException("Queries: book index " + std::to_string(i) + " out of range");
    return FBooks[static_cast<size_t>(i)].FileName;
}

// Leaves FResults null; the next Execute makes a new one, and ClearAll and TakeCollected check for
// it.
std::unique_ptr<TSearchResults> TQuery::TakeResults() {
    return std::move(FResults);
}

// Hands over what has been gathered so far and can be called repeatedly. The hits are moved out,
// while terms and document files stay here, because later books still go by their number.
void TQuery::TakeCollected(TSearchResults& batch) {
    if (!FResults) return;
    TSearchHitList& hits = FResults->Hits();
    batch.Hits().insert(batch.Hits().end(), std::make_move_iterator(hits.begin()),
                        std::make_move_iterator(hits.end()));
    hits.clear();
    // Copied whole: AddTerm and Evaluate decide by the size of the list which words are new, so it
    // must not be emptied.
    batch.Terms() = FResults->Terms();
    const std::vector<std::string>& documents = FResults->DocumentFiles();
    // Adds only what earlier calls have not handed out: with three documents listed and two taken,
    // just the third. The list itself is not cut, as Collect numbers documents by their place in
    // it.
    batch.DocumentFiles().insert(batch.DocumentFiles().end(),
                                 documents.begin() + static_cast<std::ptrdiff_t>(FDocumentsTaken),
                                 documents.end());
    FDocumentsTaken = documents.size();
}

void TQuery::Progress(TQueryProgressKind kind, int32_t index) {
    if (FOnProgress) FOnProgress(*this, kind, index);
}

void TQuery::CheckCancel() {
    // Without a flag a search cannot be cancelled here. Relaxed order will do, as nothing but the
    // flag itself is read on the strength of it.
    if (FCancel != nullptr && FCancel->load(std::memory_order_relaxed)) throw ESearchCancelled();
}

void TQuery::Search() {
    if (!IsValid()) throw EInternalException(kInvalidQueryMessage);
    FInterrupted = false;
    if (FExecuted) return;
    Execute([this] { RunBooks(); });
}

// Runs the search and turns a cancel into a state. FExecuted is set only after run has returned,
// so a search that threw can be started again; exceptions other than ESearchCancelled go on to the
// caller.
void TQuery::Execute(const std::function<void()>& run) {
    if (!FResults) FResults = std::make_unique<TSearchResults>();
    try {
        run();
        FExecuted = true;
    } catch (const ESearchCancelled&) {
        // Only a flag that is set makes this an interruption, which then drops everything, the
        // hits of finished books included. ESearchCancelled without it ends the search without an
        // error code and keeps what was collected.
        FInterrupted = FCancel != nullptr && FCancel->load();
        if (FInterrupted) {
            ClearAll();
            FErrorCode = kQueryErrorInterrupted;
        }
    }
}

void TQuery::RunBooks() {
    if (FBooks.empty()) return;
    Progress(TQueryProgressKind::qpStart, 0);
    try {
        for (int32_t i = 0; i < GetBookCount(); ++i) {
            CheckCancel();
            Progress(TQueryProgressKind::qpBook, i);
            SearchBook(i);
        }
    } catch (...) {
        // Whoever saw qpStart gets qpEnd on failure and on cancelling too.
        Progress(TQueryProgressKind::qpEnd, 0);
        throw;
    }
    Progress(TQueryProgressKind::qpEnd, 0);
}

// The engine lives for this one book and is gone before the next is opened. Any type other than a
// document or notes gets the plain TBookIndex.
void TQuery::SearchBook(int32_t i) {
    const TSearchBook& book = FBooks[static_cast<size_t>(i)];
    std::unique_ptr<TBookIndex> engine;
    if (book.BookType == kSearchBookDocument)
        engine = std::make_unique<TDocIndex>(book.FileName, i, FOpener);
    else if (book.BookType == kSearchBookNotes)
        engine = std::make_unique<TNotesIndex>(book.FileName, book.BookID, FOpener);
    else
        engine = std::make_unique<TBookIndex>(book.FileName, book.BookID, FOpener);
    SearchEngine(*engine, i);
}

// Searches one book with an engine of this class's making or one handed to SearchWith. Flags,
// range and cancel flag are set each time, since an engine handed in may carry those of an earlier
// search; that is also why ClearRange is called when no range applies.
void TQuery::SearchEngine(TBookIndex& engine, int32_t i) {
    const TSearchBook& book = FBooks[static_cast<size_t>(i)];
    engine.SetFlags(FFlags);
    engine.SetHitFactory(DefaultHitFactory());
    engine.SetCancelFlag(FCancel);
    const bool rangeApplies = book.BookType == static_cast<uint8_t>(TBookType::btBible) ||
                              book.BookType == static_cast<uint8_t>(TBookType::btCommentary);
    if (!book.WholeBook && rangeApplies)
        engine.RestrictToRange(FRange);
    else
        engine.ClearRange();
    engine.EnsureReader();

    // Empties the node lists on every way out, exceptions included. The operators append to their
    // lists, so hits left behind would turn up among those of the next book.
    struct TReleaseHits {
        TQuery& Query;
        ~TReleaseHits() { Query.ReleaseNodeHits(); }
    } release{*this};
    // One check that the index was not rewritten under the search, for all of its lookups.
    engine.IndexReader().CheckUnchanged();
    struct TCheckedBySearch {
        TIDXReader& Index;
        explicit TCheckedBySearch(TIDXReader& index) : Index(index) {
            Index.SetCheckedBySearch(true);
        }
        // Runs on an exception too: an engine given to SearchWith outlives the search, and its
        // index must go back to checking for itself.
        ~TCheckedBySearch() { Index.SetCheckedBySearch(false); }
    } checked{engine.IndexReader()};
    EvaluateTree(engine, book);
    // Has to come before the guard above empties the node lists, the root's among them.
    Collect(engine, i);
}

// For an engine the caller already has open. The one book added must describe it, as its type and
// wholeBook choose the range and the way operators compare hits.
void TQuery::SearchWith(TBookIndex& engine) {
    if (!IsValid()) throw EInternalException(kInvalidQueryMessage);
    if (GetBookCount() != 1)
        throw EInternalException("Queries: a search with an open engine needs one book");
    FInterrupted = false;
    if (FExecuted) return;
    Execute([this, &engine] {
        // Checked inside Execute, so that a cancel before the start is caught and recorded like a
        // later one.
        CheckCancel();
        SearchEngine(engine, 0);
    });
}

// Fills the hit list of one node. An operator's operands must have been evaluated before, which
// the order in EvaluateTree sees to.
void TQuery::Evaluate(TBookIndex& engine, const TSearchBook& book, TQueryOperand& node) {
    std::vector<std::string>& terms = FResults->Terms();
    switch (node.GetKind()) {
        case kNodeWord: {
            auto& word = static_cast<TQueryWord&>(node);
            // Set before each search, because all words of the query share the one engine.
            engine.SetTermIndexBase(word.TermIndex);
            engine.SearchWord(word.Text, word.Hits());
            // The shared pointer keeps the word alive for as long as a hit refers to it, even
            // after the query has let go of its tokens.
            const auto operand = std::static_pointer_cast<TQueryOperand>(word.shared_from_this());
            for (const TSearchHitPtr& hit : word.Hits()) hit->SetOperand(operand);
            AddTerm(word);
            break;
        }
        case kNodePhrase: {
            auto& phrase = static_cast<TQueryPhrase&>(node);
            engine.SetTermIndexBase(phrase.FirstTermIndex);
            TResultsLists lists;
            engine.SearchPhrase(phrase.Words, lists);
            MergeHitLists(lists, phrase.Hits());
            const auto count = static_cast<int32_t>(phrase.Words.size());
            // Adds only the words not yet listed. With FirstTermIndex 2, three words and three
            // terms listed, k starts at 1 and adds words 1 and 2; for the next book five are
            // listed, k starts at 3 and nothing is added. A negative k is passed over.
            for (int32_t k = static_cast<int32_t>(terms.size()) - phrase.FirstTermIndex; k < count;
                 ++k) {
                if (k >= 0) terms.push_back(phrase.Words[static_cast<size_t>(k)]);
            }
            break;
        }
        case kNodeOperator:
            Combine(engine, book, static_cast<TQueryOperator&>(node));
            break;
        default:
            throw EInternalException("Internal error: Unknown token type");
    }
}

void TQuery::EvaluateTree(TBookIndex& engine, const TSearchBook& book) {
    // Post-order without recursion: a long query is a tree as deep as it has words.
    struct TStep {
        TQueryOperand* Node;
        bool ChildrenDone;
    };
    // An operator goes through the stack twice: first it puts itself back marked as done with its
    // operands above it, and the second time it is combined.
    std::vector<TStep> steps{{FRoot, false}};
    while (!steps.empty()) {
        const TStep step = steps.back();
        steps.pop_back();
        auto* op = step.Node->GetKind() == kNodeOperator ? static_cast<TQueryOperator*>(step.Node)
                                                         : nullptr;
        if (op == nullptr || step.ChildrenDone) {
            Evaluate(engine, book, *step.Node);
            continue;
        }
        // If this combines two words directly, the operands are not pushed, as their work is done.
        if (CombineWords(engine, book, *op)) continue;
        // The left operand is pushed last and so comes off first. Terms are therefore met in the
        // order of their index, which AddTerm needs.
        steps.push_back({step.Node, true});
        if (op->Right != nullptr) steps.push_back({op->Right, false});
        if (op->Left != nullptr) steps.push_back({op->Left, false});
    }
}

// The list is shared by all books, so a word is added for the first book only. With one term
// listed, the word with index 1 is added (1 < 2); for the next book two are listed and it is not.
// This holds only if words arrive in ascending index.
void TQuery::AddTerm(const TQueryWord& word) {
    std::vector<std::string>& terms = FResults->Terms();
    if (static_cast<int32_t>(terms.size()) < word.TermIndex + 1) terms.push_back(word.Text);
}

// A shortcut for AND and NEAR between two plain words: it compares their occurrences and makes
// hits only for the results. False means that nothing was put into a hit list or the terms, and
// that EvaluateTree has to take the usual way.
bool TQuery::CombineWords(TBookIndex& engine, const TSearchBook& book, TQueryOperator& node) {
    if (node.Operator != TQueryOperatorKind::qoAnd && node.Operator != TQueryOperatorKind::qoNear)
        return false;
    if (node.Left == nullptr || node.Right == nullptr || node.Left->GetKind() != kNodeWord ||
        node.Right->GetKind() != kNodeWord)
        return false;
    auto& left = static_cast<TQueryWord&>(*node.Left);
    auto& right = static_cast<TQueryWord&>(*node.Right);
    auto operandOf = [](TQueryWord& word) {
        return std::static_pointer_cast<TQueryOperand>(word.shared_from_this());
    };
    TWordRuns leftRuns;
    engine.SetTermIndexBase(left.TermIndex);
    if (!engine.SearchWordOccurrences(left.Text, leftRuns.Occurrences)) return false;
    AddTerm(left);
    leftRuns.Split();
    TWordRuns rightRuns;
    engine.SetTermIndexBase(right.TermIndex);
    if (!engine.SearchWordOccurrences(right.Text, rightRuns.Occurrences)) {
        // The right word is searched as a phrase of its parts: the left one's hits after all.
        const auto operand = operandOf(left);
        // The left word's occurrences are already in hand and its term is listed, so its hits are
        // made from them without a second search; after that the two go through Combine as usual.
        for (size_t run = 0; run < leftRuns.Count(); ++run) {
            left.Hits().push_back(engine.MakeHit(leftRuns.Begin(run), leftRuns.End(run)));
            left.Hits().back()->SetOperand(operand);
        }
        Evaluate(engine, book, right);
        Combine(engine, book, node);
        return true;
    }
    AddTerm(right);
    rightRuns.Split();
    CheckCancel();
    // The short word has fewer runs; on equal counts it is the right one.
    const bool leftShort = leftRuns.Count() < rightRuns.Count();
    const TWordRuns& shortRuns = leftShort ? leftRuns : rightRuns;
    const TWordRuns& longRuns = leftShort ? rightRuns : leftRuns;
    // The operand has to come from the same word as the runs that hits are made of. The choice
    // matches ShortAndLong, so both ways give a hit the same operand.
    const auto operand = operandOf(leftShort ? left : right);
    const auto bookType = static_cast<TBookType>(book.BookType);
    // Generic, so that each kind of key gets its own CombineRuns with the key function built in.
    auto run = [&](const auto& keyOf) {
        CombineRuns(engine, node.Operator, FNearDistance, shortRuns, longRuns, operand, keyOf,
                    node.Hits());
    };
    // In a commentary AND asks for the same paragraph, and in a Bible NEAR measures by verse key.
    // Elsewhere the bare position counts, so AND needs equal positions. Combine makes the same
    // choice and must be changed along with this one.
    if (node.Operator == TQueryOperatorKind::qoAnd && bookType == TBookType::btCommentary) {
        engine.EnsureReader();
        run([&engine](int32_t position) { return engine.ParagraphOf(position); });
    } else if (node.Operator == TQueryOperatorKind::qoNear && bookType == TBookType::btBible) {
        engine.EnsureReader();
        run([&engine](int32_t position) { return engine.VerseKeyOf(position); });
    } else {
        run([](int32_t position) { return position; });
    }
    return true;
}

// Consumes the hits of both operands and leaves the outcome in the node's own list, where the
// operator above or Collect finds it.
void TQuery::Combine(TBookIndex& engine, const TSearchBook& book, TQueryOperator& node) {
    if (node.Left == nullptr || node.Right == nullptr) return;
    CheckCancel();
    TSearchHitList& left = node.Left->Hits();
    TSearchHitList& right = node.Right->Hits();
    switch (node.Operator) {
        case TQueryOperatorKind::qoAnd: {
            // The keys are read with no call through a function object.
            if (book.BookType == static_cast<uint8_t>(TBookType::btCommentary)) {
                // The lambda asks the engine for paragraphs, so the reader has to be there before
                // the first key is read.
                engine.EnsureReader();
                AndHitListsBy(left, right, node.Hits(), [&engine](const TSearchHit& hit) {
                    return engine.ParagraphOf(hit.GetPosition());
                });
            } else {
                AndHitListsBy(left, right, node.Hits(), PositionKey);
            }
            break;
        }
        case TQueryOperatorKind::qoOr:
            OrHitLists(left, right, node.Hits());
            break;
        case TQueryOperatorKind::qoNear: {
            if (book.BookType == static_cast<uint8_t>(TBookType::btBible)) {
                engine.EnsureReader();
                NearHitListsBy(left, right, node.Hits(), FNearDistance,
                               [&engine](const TSearchHit& hit) {
                                   return engine.VerseKeyOf(hit.GetPosition());
                               });
            } else {
                NearHitListsBy(left, right, node.Hits(), FNearDistance, PositionKey);
            }
            break;
        }
        case TQueryOperatorKind::qoNone:
            break;
    }
    // The operands' hits have moved or been absorbed; give their memory back.
    TSearchHitList().swap(left);
    // Swapped with an empty list because clear() would keep the capacity.
    TSearchHitList().swap(right);
}

// Moves the root's hits behind those of earlier books and finishes them. FHitCount runs over all
// books and is not lowered when TakeCollected moves hits away, so it can exceed the number still
// held.
void TQuery::Collect(TBookIndex& engine, int32_t i) {
    TSearchHitList& hits = FRoot->Hits();
    TSearchHitList& out = FResults->Hits();
    // Grown by doubling: a reserve of the exact size for every book moves all earlier hits
    // once a book, which over a library of many books is quadratic.
    if (const size_t need = out.size() + hits.size(); need > out.capacity())
        out.reserve(std::max(need, 2 * out.capacity()));
    // Stays -1 until the first hit of a document, so a document without hits is not listed and all
    // hits of one share a single entry.
    int32_t documentLine = -1;
    for (TSearchHitPtr& hit : hits) {
        if (!hit) continue;
        if (hit->GetBookID().Pub == -1) {
            if (documentLine < 0) {
                FResults->DocumentFiles().push_back(FBooks[static_cast<size_t>(i)].FileName);
                documentLine = static_cast<int32_t>(FResults->DocumentFiles().size()) - 1;
            }
            // The second number becomes the document's place in DocumentFiles, from which its file
            // name can be found again.
            hit->SetBookID({-1, documentLine});
        }
        // Looked up only here, so that hits dropped by an operator on the way do not cost a
        // lookup.
        hit->Section = engine.SectionOfPosition(hit->GetPosition());
        ++FHitCount;
        out.push_back(std::move(hit));
    }
    hits.clear();
}

}  // namespace orinthe
