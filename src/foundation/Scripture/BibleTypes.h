// Scripture reference types: a verse packed into one 32-bit value, ranges of verses and a cursor
// that steps through a range. Plain values; the helpers that work on them are in BibleUtils.
#pragma once

#include <cstdint>
#include <vector>

namespace orinthe {

// Book shl 16 or chapter shl 8 or verse; chapter 0 is the whole book, verse 0 the whole chapter,
// and 0 is no reference. Books 1-66 are the Protestant canon, 67-84 the deuterocanonical books.
using TVerseRef = uint32_t;

// Stop 0: the reference Start alone.
struct TVerseRange {
    TVerseRef Start = 0;
    TVerseRef Stop = 0;

    friend bool operator==(const TVerseRange&, const TVerseRange&) = default;
};

using TBibleRanges = std::vector<TVerseRange>;

// Steps verse by verse through Start..Stop; Current 0 means "not started".
struct TVerseCursor {
    TVerseRef Start = 0;
    TVerseRef Stop = 0;
    TVerseRef Current = 0;
};

constexpr int32_t VerseRefBook(TVerseRef Ref) {
    return static_cast<int32_t>((Ref >> 16) & 0xFF);
}
constexpr int32_t VerseRefChapter(TVerseRef Ref) {
    return static_cast<int32_t>((Ref >> 8) & 0xFF);
}
constexpr int32_t VerseRefVerse(TVerseRef Ref) {
    return static_cast<int32_t>(Ref & 0xFF);
}

}  // namespace orinthe
