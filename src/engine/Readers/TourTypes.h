// The records of a book's tours (guided paths through the book) as the tours readers hand them
// out. Texts point into the map file of the reader that returned them and stay valid while that
// reader is open. Value types; safe from any thread.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace orinthe {

struct TTourRecord {
    // The record's first four bytes: kind code, grouping level and two unused bytes.
    uint32_t Head = 0;
    std::string_view Title;
    std::string_view ImageFile;

    uint8_t Kind() const { return static_cast<uint8_t>(Head & 0xFF); }
    uint8_t GroupingLevel() const { return static_cast<uint8_t>((Head >> 8) & 0xFF); }
};

// One item of a tour: its name and where it leads.
struct TTourItem {
    std::string_view Name;
    uint32_t Position = 0;
};

using TTourItems = std::vector<TTourItem>;

}  // namespace orinthe
