// The feature companions of the book reader: TDatesReader answers IDatesReader for a book with a
// date table, TStrongsReader answers IStrongsReader for a book with a Strong's index. Each reads
// the book reader's mapped ".map" file in place, is made by the reader when it opens such a book
// and dropped when it closes; used by that reader's thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Books/MapFiles.h"
#include "engine/Readers/ReaderIntf.h"

namespace orinthe {

class TDatesReader : public IDatesReader {
  public:
    // The map must outlive this object.
    explicit TDatesReader(const TMapFile& map) : FMap(map) {}

    bool GetDateOfPosition(int32_t position, TDateItemComplete& date) override;
    int32_t GetDateCount() override;
    int32_t GetDatePosition(const TDateEntryRef& entry) override;
    TDateEntryRef FindDate(int32_t month, int32_t day, int32_t year) override;
    TDateEntryRef GetDateEntry(int32_t n) override;
    TDateItemArray GetDateItems(const TDateEntryRef& entry) override;
    int32_t GetDateYear(const TDateEntryRef& entry) override;

  private:
    TDateEntryRef DateEntryRef(int32_t i) const;
    int32_t DateIndexOf(const TDateEntryRef& entry) const;

    const TMapFile& FMap;
};

class TStrongsReader : public IStrongsReader {
  public:
    // The reader (which finds the sections) and its map must outlive this object.
    TStrongsReader(IBookReader& reader, const TMapFile& map) : FReader(reader), FMap(map) {}

    int32_t GetStrongsCount() override;
    bool FindStrongsPositions(std::string_view number, std::vector<int32_t>& positions) override;
    TStrongsSectionArray GetSectionStrongs(int32_t position) override;

  private:
    IBookReader& FReader;
    const TMapFile& FMap;
};

// The last of Count entries, sorted by key, whose key is not above Position; the first entry
// when there is none.
template <class TKeyOf>
int32_t FloorIndex(int32_t count, int32_t position, TKeyOf keyOf) {
    int32_t low = 0;
    int32_t high = count;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (static_cast<int64_t>(keyOf(middle)) <= position)
            low = middle + 1;
        else
            high = middle;
    }
    return std::max(low - 1, 0);
}

}  // namespace orinthe
