/*
 * Builds the bytes of a cross-reference file in memory. Add gathers verse records and place paths;
 * XRefFileBytes lays them out as a 32-byte header, a table of 84 books, the sorted records, their
 * entries and finally the places. Offsets are computed ahead of the bytes they point at, so the
 * size constants must match what the Put calls write.
 */
#include "engine/XRefFixtures.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace orinthe::test {

namespace {

void PutU8(std::string& out, uint8_t v) {
    out.push_back(static_cast<char>(v));
}
void PutU32(std::string& out, uint32_t v) {
    // Lowest byte first on any host: 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i) PutU8(out, static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

void TXRefFixture::Add(uint8_t book, uint8_t chapter, uint8_t startVerse, uint8_t endVerse,
                       int32_t place, uint32_t value, const std::string& path) {
    auto found = std::find_if(Records.begin(), Records.end(), [&](const TXRefFixtureRecord& r) {
        return r.Book == book && r.Chapter == chapter && r.StartVerse == startVerse &&
               r.EndVerse == endVerse;
    });
    if (found == Records.end()) {
        Records.push_back(TXRefFixtureRecord{book, chapter, startVerse, endVerse, {}});
        // push_back may move the records, so the iterator is taken afresh.
        found = Records.end() - 1;
    }
    found->Entries.emplace_back(place, value);
    // emplace keeps the first path given for a place; a later one is ignored.
    Places.emplace(place, path);
}

std::string XRefFileBytes(const TXRefFixture& fixture) {
    std::vector<TXRefFixtureRecord> records = fixture.Records;
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        return std::tie(a.Book, a.Chapter, a.StartVerse, a.EndVerse) <
               std::tie(b.Book, b.Chapter, b.StartVerse, b.EndVerse);
    });
    uint32_t entryCount = 0;
    for (const auto& r : records) entryCount += static_cast<uint32_t>(r.Entries.size());

    std::map<int32_t, uint32_t> placeOffsets;
    std::string places;
    for (const auto& [place, path] : fixture.Places) {
        // Counted from section2, where the entries come first: with 3 entries the first place is
        // at 24, and after a path "ab" the next is at 31.
        placeOffsets[place] = 8 * entryCount + static_cast<uint32_t>(places.size());
        PutU32(places, static_cast<uint32_t>(place));
        places += path;
        PutU8(places, 0);
    }

    std::string out;
    const uint32_t section1 = 32;
    // 672 is 84 book rows of 8 bytes; 11 is three single bytes and two 32-bit values.
    const uint32_t section2 = section1 + 672 + 11 * static_cast<uint32_t>(records.size());
    PutU32(out, 12);
    PutU32(out, section1);
    PutU32(out, section2);
    PutU32(out, 20);
    PutU8(out, fixture.Encoding);
    PutU8(out, 0);
    PutU8(out, 0);
    PutU8(out, 0);
    PutU32(out, fixture.Version);
    PutU32(out, static_cast<uint32_t>(fixture.Pub));
    PutU32(out, static_cast<uint32_t>(fixture.Book));

    uint32_t recordOffset = 672;
    size_t next = 0;
    // Books must lie in 1 to 84: the cursor passes matching records only, so a book 0 sorted first
    // would leave every count at 0.
    for (uint8_t book = 1; book <= 84; ++book) {
        uint32_t n = 0;
        while (next + n < records.size() && records[next + n].Book == book) ++n;
        PutU32(out, recordOffset);
        PutU32(out, n);
        recordOffset += 11 * n;
        next += n;
    }
    uint32_t firstEntry = 0;
    std::string entries;
    for (const auto& r : records) {
        PutU8(out, r.EndVerse);
        PutU8(out, r.StartVerse);
        PutU8(out, r.Chapter);
        PutU32(out, firstEntry);
        PutU32(out, static_cast<uint32_t>(r.Entries.size()));
        // A byte offset within the entries, not an index.
        firstEntry += 8 * static_cast<uint32_t>(r.Entries.size());
        for (const auto& [place, value] : r.Entries) {
            PutU32(entries, placeOffsets.at(place));
            PutU32(entries, value);
        }
    }
    return out + entries + places;
}

}  // namespace orinthe::test
