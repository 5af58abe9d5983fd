// Strong's numbers: the tags that carry them in book text ("&lt;G430&gt;", "(H7225)",
// "[G25a]"), the packed number record that is also the entry of a book's Strong's table, and its
// order. Value types; safe from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/Scripture/BibleTypes.h"

namespace orinthe {

// The delimiters around a Strong's tag, tried in this order.
struct TStrongsDelimPair {
    std::string_view Open;
    std::string_view Close;
};

inline constexpr std::array<TStrongsDelimPair, 3> kStrongsDelimPairs = {{
    {"&lt;", "&gt;"},
    {"(", ")"},
    {"[", "]"},
}};

// A tag found in text. Positions are byte offsets into the scanned text.
struct TStrongsRef {
    std::size_t Start = 0;       // the opening delimiter
    std::size_t Length = 0;      // up to the end of the closing delimiter
    int32_t DelimPair = 0;       // index into kStrongsDelimPairs
    std::string TagText;         // "G" or "H", the number without leading zeros, an optional letter
    std::size_t PrevEnd = 0;     // end of the tag this record held before
    TVerseRef VerseContext = 0;  // the verse in which the tag stands
};

// A Strong's number with the text position where it stands. A Hebrew number is stored as the
// bitwise complement of its number, so it is negative.
struct TStrongsNumber {
    int16_t Number = 0;
    uint32_t Position = 0;
    char Suffix = ' ';  // a blank when there is none
};

// The stored form: number (int16), position (uint32), suffix byte; little-endian, 7 bytes.
inline constexpr std::size_t kStrongsNumberSize = 7;

TStrongsNumber ReadStrongsNumber(std::span<const uint8_t, kStrongsNumberSize> bytes);
void WriteStrongsNumber(const TStrongsNumber& num, std::span<uint8_t, kStrongsNumberSize> bytes);

// Orders by number, then by suffix (as an unsigned byte): negative, 0 or positive.
int CompareStrongsNumbers(const TStrongsNumber& a, const TStrongsNumber& b);

}  // namespace orinthe
