// The records of a book's table of contents as the contents readers hand them out: one entry
// with its texts, and one sync-word group of entries. Texts in TTOCGroup point into the map file
// of the reader that returned them and stay valid while that reader is open.
// Value types; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orinthe {

// The parent of a top-level entry.
inline constexpr uint32_t kTOCRootParent = 0xFFFF;
// Flag bit 0: the entry is a topic (a headword of the book).
inline constexpr uint8_t kTOCTopicFlag = 0x01;

struct TTOCItem {
    uint32_t Position = 0;
    uint32_t Parent = kTOCRootParent;
    uint8_t Level = 0;
    uint8_t Flags = 0;
    std::string SecondText;
    std::string Name;
};

struct TTOCGroup {
    std::string_view Name;
    uint32_t FirstEntry = 0;
    uint32_t LastEntry = 0;
};

}  // namespace orinthe
