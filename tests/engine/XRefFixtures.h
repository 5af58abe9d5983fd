// Cross-reference files for the tests: ".xrf" files built byte by byte from a list of verse
// records, in the layout the reader expects (any format version and encoding byte, so older
// files and damaged ones can be made too); collections come from the book writer.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bookwriter/TSKWriter.h"

namespace orinthe::test {

struct TXRefFixtureRecord {
    uint8_t Book = 0;
    uint8_t Chapter = 0;
    uint8_t StartVerse = 0;
    uint8_t EndVerse = 0;
    // {place, value} in the order added.
    std::vector<std::pair<int32_t, uint32_t>> Entries;
};

struct TXRefFixture {
    uint32_t Version = 2;
    uint8_t Encoding = 0;
    int32_t Pub = -1;
    int32_t Book = 1;
    // Written sorted by book, chapter, start verse, end verse.
    std::vector<TXRefFixtureRecord> Records;
    // The path text of every place.
    std::map<int32_t, std::string> Places;

    // Adds an entry to the record of the key (made when missing) and names its place.
    void Add(uint8_t book, uint8_t chapter, uint8_t startVerse, uint8_t endVerse, int32_t place,
             uint32_t value, const std::string& path);
};

// The bytes of the ".xrf" file.
std::string XRefFileBytes(const TXRefFixture& fixture);

// The collection writer's files (tools/bookwriter/TSKWriter.h).
using ::orinthe::TSKDataBytes;
using ::orinthe::TSKIndexBytes;
using ::orinthe::TTSKEntry;
using ::orinthe::TTSKGroup;

}  // namespace orinthe::test
