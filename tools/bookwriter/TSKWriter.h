// The cross-reference collection writer: the ".idx" and ".dat" files of an installed collection
// (the layout engine/Links/TSK.h reads), written from descriptions made in code, and a whole
// collection with its ".mxp" property file, for tests, benchmarks and the sample library. The
// bytes can be made damaged on purpose (an item count that is not the data's).
//
// Pure functions apart from WriteTSKCollection, which creates missing folders and writes each
// file through a temporary file. Safe from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bookwriter/LibraryWriter.h"

namespace orinthe {

// One reference group of a collection entry: a heading (may be empty; 8-bit code page) and its
// references {book, chapter, first verse, last verse}.
struct TTSKGroup {
    std::string Heading;
    std::vector<std::array<uint8_t, 4>> Refs;
};

struct TTSKEntry {
    std::vector<TTSKGroup> Groups;
    // Written as the item count; -1: headings (empty ones included) plus references.
    int32_t Count = -1;
};

// {book, chapter, verse} and the entry number.
using TTSKKeys = std::vector<std::pair<std::array<uint8_t, 3>, uint32_t>>;

// The ".idx" records {book, chapter, verse, 0, u32 entry} in the order given.
std::string TSKIndexBytes(const TTSKKeys& keys);
// The ".dat" file with its entry table and texts.
std::string TSKDataBytes(const std::vector<TTSKEntry>& entries);

// Writes "<name>.mxp" with the properties and the ".idx" and ".dat" files beside it; the keys
// must be sorted by verse. Returns the ".mxp" file's name.
std::string WriteTSKCollection(const std::string& mxpFileName,
                               const TXRefPropertiesDesc& properties, const TTSKKeys& keys,
                               const std::vector<TTSKEntry>& entries);

}  // namespace orinthe
