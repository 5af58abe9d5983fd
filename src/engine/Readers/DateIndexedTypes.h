// The records of dated books (daily devotionals): a date entry of a book's date table, its items,
// and the date text shown for an entry. A date entry is handed out by the reader that holds it
// and names the place of its record inside that reader's map file, so a reader of several
// volumes can tell which volume an entry came from (IBookReader::ContainsPointer).
// Value types and pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orinthe {

// One entry of a date table, as returned by the date lookups of IBookReader.
struct TDateEntryRef {
    // The 7-byte record inside the map file of the reader that returned it; null for "no
    // entry". Valid while that reader stays open.
    const uint8_t* Address = nullptr;
    uint8_t Month = 0;
    uint8_t Day = 0;
    uint8_t ItemCount = 0;

    explicit operator bool() const { return Address != nullptr; }
    friend bool operator==(const TDateEntryRef& a, const TDateEntryRef& b) {
        return a.Address == b.Address;
    }
};

// One reading of a date entry: where its text begins and its caption (in the book's encoding).
struct TDateItem {
    uint32_t Position = 0;
    std::string Caption;

    friend bool operator==(const TDateItem&, const TDateItem&) = default;
};

using TDateItemArray = std::vector<TDateItem>;

// A date entry together with one of its items.
struct TDateItemComplete {
    TDateEntryRef Entry;
    TDateItem Item;
};

// "Jan" ... "Dec" for months 1 to 12; any other month gives its number in decimal.
std::string MonthAbbreviation(int32_t month);

// The month's abbreviation, a space and the day ("Feb 29"), then a space and the caption when
// the caption is not empty.
std::string DateText(int32_t month, int32_t day, std::string_view caption);
std::string DateText(const TDateEntryRef& entry, std::string_view caption);

}  // namespace orinthe
