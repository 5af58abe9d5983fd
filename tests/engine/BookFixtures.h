// Books for the engine tests, made with the book writer, and helpers that read them back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bookwriter/BookWriter.h"
#include "engine/Books/BookFiles.h"
#include "engine/Books/MapFiles.h"

namespace orinthe::test {

// A book with every table: two head blocks, five text units with verses and ranges, contents
// with groups, dates, tours, Strong's numbers, headwords with groups and bookmarks. Its texts are
// UTF-8 when Utf8, else Windows-1252.
TBookDesc FullBook(TWriterVersion version, bool utf8, bool compressed);

// A book whose only table is its one-entry contents, with Blocks text blocks of one unit each
// under head block 0.
TBookDesc PlainBook(int blocks, bool compressed = false);

// A view of bytes held in memory.
TByteView MemoryView(std::string bytes, const std::string& fileName);

// The text and map files of built bytes.
struct TOpenedBook {
    std::unique_ptr<TTextFile> Text;
    std::unique_ptr<TMapFile> Map;
};
TOpenedBook OpenFromBytes(const std::string& dat, const std::string& map);

// Touches every field of every table and block, as a reader going through the whole book would.
// Raises what the readers raise.
void ReadWholeBook(const TTextFile& text, const TMapFile& map);

}  // namespace orinthe::test
