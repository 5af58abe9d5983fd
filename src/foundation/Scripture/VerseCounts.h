// The verse counts of the 84 books as one table of bytes: book after book, chapter after chapter,
// one byte per chapter. Esther (Greek) lists only its chapters 10-16 and the Letter of Jeremiah
// only its chapter 6; BibleUtils expands the table into per-book arrays. Read-only data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orinthe {

inline constexpr std::size_t kVerseCountsSize = 1388;

extern const std::array<uint8_t, kVerseCountsSize> VerseCountsData;

}  // namespace orinthe
