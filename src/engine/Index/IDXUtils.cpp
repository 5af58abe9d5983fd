/*
 * Packs the occurrences of neighbouring search hits from one book and section into a short text,
 * and unpacks such a text into an occurrence list. The writer widens the given index to its whole
 * run, merges and sorts the run's occurrences, then measures the digit widths before it writes
 * fixed-width records. The reader takes those widths from the head of the text, which is how it
 * can cut the rest into records without separators. Both sides rebuild positions as a running sum,
 * so records make sense only in order.
 */
#include "engine/Index/IDXUtils.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "foundation/Books/MorvaUtils.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Text/Base64.h"

namespace orinthe {

namespace {

bool SameRun(const THitOccurrences& a, const THitOccurrences& b) {
    return a.Section == b.Section && SameBookID(a.BookID, b.BookID);
}

[[noreturn]] void Damaged(std::string_view text, const std::string& why) {
    throw EInternalException("The occurrence text \"" + std::string(text.substr(0, 40)) +
                             (text.size() > 40 ? "..." : "") + "\" is damaged: " + why);
}

}  // namespace

// Starting at index 0 and calling again while index is below hits.size() yields one text per run.
std::string OccurrenceListsToText(std::span<const THitOccurrences> hits, int32_t& index) {
    if (index < 0 || static_cast<size_t>(index) >= hits.size())
        throw EInternalException("IdxUtils: hit index " + std::to_string(index) +
                                 " is outside the " + std::to_string(hits.size()) + " hits");
    size_t first = static_cast<size_t>(index);
    while (first > 0 && SameRun(hits[first - 1], hits[first])) --first;
    size_t last = static_cast<size_t>(index);
    while (last + 1 < hits.size() && SameRun(hits[last + 1], hits[first])) ++last;
    // Set before the occurrences are checked, so index has moved on even when a null list or a
    // negative position throws below.
    index = static_cast<int32_t>(last + 1);

    // Hits of one section may overlap or come out of order; the text codes ascending steps.
    std::vector<std::pair<int32_t, uint16_t>> records;
    for (size_t i = first; i <= last; ++i) {
        if (!hits[i].Occurrences) throw EInternalException("IdxUtils: a hit has no occurrences");
        for (const TOccurrence& occ : *hits[i].Occurrences) {
            if (occ.Position < 0)
                throw EInternalException("IdxUtils: negative text position " +
                                         std::to_string(occ.Position));
            records.emplace_back(occ.Position, occ.Word);
        }
    }
    std::sort(records.begin(), records.end());
    // unique drops only adjacent equals, so it relies on the sort; the sort also keeps every step
    // from being negative.
    records.erase(std::unique(records.begin(), records.end()), records.end());
    if (records.empty()) return {};

    int32_t start = records.front().first;
    int32_t largestStep = 0;
    int32_t largestWord = 0;
    int32_t previous = start;
    for (const auto& [position, word] : records) {
        largestStep = std::max(largestStep, position - previous);
        largestWord = std::max<int32_t>(largestWord, word);
        previous = position;
    }
    // One width serves all records, so the largest step and word decide it. Occurrences (100, 5)
    // and (170, 6) give widths 2, 2 and 1: a head of 5 characters, then two records of 3.
    int32_t startDigits = DigitsNeeded(start);
    int32_t stepDigits = DigitsNeeded(largestStep);
    int32_t wordDigits = DigitsNeeded(largestWord);

    std::string text = std::to_string(startDigits) + IntToRadix64(start, startDigits) +
                       std::to_string(stepDigits) + std::to_string(wordDigits);
    previous = start;
    for (const auto& [position, word] : records) {
        text += IntToRadix64(position - previous, stepDigits);
        text += IntToRadix64(word, wordDigits);
        previous = position;
    }
    return text;
}

void TextToOccurrenceList(std::string_view text, TOccurrenceList& list) {
    if (text.empty()) return;
    size_t at = 0;
    auto digitCount = [&](const char* what) {
        if (at >= text.size()) Damaged(text, std::string("it ends before ") + what);
        char c = text[at++];
        if (c < '1' || c > '6') Damaged(text, std::string(what) + " is not a digit from 1 to 6");
        return static_cast<size_t>(c - '0');
    };

    size_t startDigits = digitCount("the width of the first position");
    if (text.size() - at < startDigits) Damaged(text, "the first position is cut short");
    // Held in 64 bits so that a sum past the 32-bit range reaches the check in the loop instead of
    // overflowing.
    int64_t position = Radix64ToInt(text.substr(at, startDigits));
    at += startDigits;
    size_t stepDigits = digitCount("the width of the steps");
    size_t wordDigits = digitCount("the width of the word numbers");

    // Gathered here first, so damage found in a late record leaves list untouched.
    std::vector<std::pair<int32_t, uint16_t>> records;
    size_t recordSize = stepDigits + wordDigits;
    // Both widths are at least 1, so the divisor is never zero.
    if ((text.size() - at) % recordSize != 0) Damaged(text, "its last record is cut short");
    for (; at < text.size(); at += recordSize) {
        position += Radix64ToInt(text.substr(at, stepDigits));
        int32_t word = Radix64ToInt(text.substr(at + stepDigits, wordDigits));
        if (position > std::numeric_limits<int32_t>::max())
            Damaged(text, "a position is too large");
        if (word > std::numeric_limits<uint16_t>::max())
            Damaged(text, "a word number is too large");
        records.emplace_back(static_cast<int32_t>(position), static_cast<uint16_t>(word));
    }
    for (const auto& [pos, word] : records) list.AddOccurrence(pos, word, kOccHit);
}

}  // namespace orinthe
