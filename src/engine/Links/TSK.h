// Reading one verse's entry from an installed cross-reference collection: a pair of files beside
// the collection's ".mxp" property file, ".idx" (verse keys) and ".dat" (headings and
// references).
//
//   ".idx"  8-byte records sorted by (book, chapter, verse): byte book, byte chapter, byte verse,
//           byte unused, u32 entry number; a remainder of fewer than 8 bytes is not read
//   ".dat"  u32 H, the length of the entry table; H / 12 entries of 12 bytes: u32 offset of the
//           entry's data from the text area (which starts at 4 + H), u16 data length, u16 unused,
//           u16 item count (headings plus references), u16 unused; then the text area. An
//           entry's data is a run of groups: byte heading length L, L bytes of heading (8-bit
//           code page), u16 reference count n, n references {book, chapter, first verse, last
//           verse}
//
// Collections come with downloaded packages: an entry number, offset, length, heading length or
// reference count that does not fit the file stops the reading of that entry (what was read
// stays) and is logged; it never raises. At most the entry's item count of items are made.
//
// Thread-safety: the functions keep no state; files are opened per call.
#pragma once

#include <cstdint>

#include "engine/Documents/XRef.h"
#include "engine/Library/XRefBooks.h"
#include "foundation/Scripture/BibleTypes.h"

namespace orinthe {

inline constexpr size_t kTSKIndexRecordSize = 8;
inline constexpr size_t kTSKEntrySize = 12;

// The entry number of the verse (its low 24 bits) in the collection's ".idx" file; -1 when the
// file does not exist or holds no record of the verse. The file is read anew on every call.
// Raises platform::EFileError when it exists but cannot be read.
int64_t LookupTSKIndex(const TXRefBook& xrefBook, TVerseRef verse);

// Appends nothing and leaves Items untouched when the verse has no record or a file is missing;
// otherwise Items becomes the verse's headings (Start 0, Stop 0, the heading) and references
// (Start = Stop = the first verse, the text its abbreviated name, with "-" and the last verse
// when that differs), in file order. Raises platform::EFileError when a file exists but cannot
// be read.
void LookupTSKEntries(const TXRefBook& xrefBook, TXRefArray& items, TVerseRef verse);

}  // namespace orinthe
