/*
 * Holds the bookkeeping behind search hits and the numbering of query words. Hit lists are vectors
 * of shared pointers in which a removed hit leaves a null slot, so the positions of the others
 * stay put and readers must test each slot. Words and phrases draw their term numbers from one
 * counter passed by reference, so the order in which they are numbered decides which term a number
 * means.
 */
#include "engine/Search/QueryTypes.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Text/Unicode.h"

namespace orinthe {

// ---- Search hits

void TSearchHit::SetBookID(const TBookID& bookID) {
    // The list carries its book identifier, so a new list is built under the new one and takes
    // over the occurrences.
    if (bookID == FOccurrences.BookID()) return;
    TOccurrenceList relabelled(bookID);
    relabelled.AddList(FOccurrences);
    FOccurrences = std::move(relabelled);
}

bool TSearchHit::Absorb(const TSearchHit& other) {
    return FOccurrences.AddList(other.FOccurrences);
}

void AddToList(TSearchHitList& list, TSearchHitPtr hit) {
    list.push_back(std::move(hit));
}

bool RemoveFromList(TSearchHitList& list, const TSearchHit* hit) {
    const auto it = std::find_if(list.begin(), list.end(),
                                 [hit](const TSearchHitPtr& h) { return h.get() == hit; });
    // A null hit would match a slot emptied earlier, so it is refused here.
    if (it == list.end() || hit == nullptr) return false;
    it->reset();
    return true;
}

const TSearchHitPtr& TSearchResults::GetHit(int32_t i) const {
    if (i < 0 || i >= GetHitCount())
        throw EInternalException("QueryTypes: hit index " + std::to_string(i) + " out of range");
    return FHits[static_cast<size_t>(i)];
}

// ---- Query nodes

TQueryWord::TQueryWord(std::string text, int32_t& termCounter)
    : Text(std::move(text)), TermIndex(termCounter++) {}

namespace {

bool IsPhraseLetter(char32_t c) {
    return c < 0x80 ? ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
                    : IsWordChar(c);
}

// ASCII and typographic apostrophes: "david’s" is one phrase word, as "david's" is.
bool IsApostrophe(char32_t c) {
    return c == '\'' || c == 0x2018 || c == 0x2019 || c == 0x02BC;
}

}  // namespace

std::vector<std::string> SplitPhraseWords(std::string_view text) {
    std::vector<std::string> words;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t next = pos;
        const char32_t c = DecodeUtf8(text, next);
        // A hyphen ends the word before it and stands alone: "well-known" gives "well", "-",
        // "known".
        if (c == '-') {
            words.emplace_back("-");
            pos = next;
            continue;
        }
        if (!IsPhraseLetter(c) && c != '*') {
            pos = next;
            continue;
        }
        const size_t start = pos;
        pos = next;
        // An apostrophe can continue a word but not begin one: "'tis" gives "tis", while "david's"
        // stays whole.
        while (pos < text.size()) {
            next = pos;
            const char32_t d = DecodeUtf8(text, next);
            if (!IsPhraseLetter(d) && d != '*' && !IsApostrophe(d)) break;
            pos = next;
        }
        words.emplace_back(text.substr(start, pos - start));
    }
    return words;
}

void TQueryPhrase::SplitWords(int32_t& termCounter) {
    Words = SplitPhraseWords(Text);
    FirstTermIndex = termCounter;
    // Word i has the term number FirstTermIndex + i, hyphens included: three words at counter 5
    // take 5 to 7 and leave 8.
    termCounter += static_cast<int32_t>(Words.size());
}

std::string_view QueryOperatorWord(TQueryOperatorKind op) {
    for (const TQueryOperatorWord& w : kQueryOperatorWords)
        if (w.Operator == op) return w.Word;
    return {};
}

TQueryOperatorKind QueryOperatorOfWord(std::string_view word) {
    for (const TQueryOperatorWord& w : kQueryOperatorWords)
        if (SameTextNoCase(word, w.Word)) return w.Operator;
    return TQueryOperatorKind::qoNone;
}

std::string TQueryOperator::GetText() const {
    return std::string(QueryOperatorWord(Operator));
}

}  // namespace orinthe
