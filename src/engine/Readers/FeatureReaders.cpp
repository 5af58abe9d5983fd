/*
 * Answers date and Strong's number queries by binary search over tables in the book's map file, so
 * the results depend on those tables being sorted. Date entries go out as addresses of their
 * records, and methods that take one back turn it into an index before reading further. The
 * Strong's index is read in two orders: by number and suffix to find positions, and by key
 * position to find the numbers of a section, with the book reader mapping positions to sections.
 */
#include "engine/Readers/FeatureReaders.h"

#include <algorithm>
#include <string>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Scripture/StrongsUtils.h"

namespace orinthe {
namespace {

using namespace MapFormat;

// Line: the caller's (a builtin both gcc and clang fill in at the call).
[[noreturn]] void ReaderAssert(const std::string& message, int line = __builtin_LINE()) {
    throw EInternalException(message + " (FeatureReaders, line " + std::to_string(line) + ")");
}

TStrongsNumber ToStrongsNumber(const TStrongsEntry& e) {
    TStrongsNumber n;
    n.Number = e.Number;
    n.Position = e.Position;
    n.Suffix = static_cast<char>(e.Suffix);
    return n;
}

// The number decides first, then the suffix byte; the index must be sorted the same way for the
// search to work. A blank sorts before letters, so 25 precedes 25a.
int CompareStrongs(const TStrongsEntry& e, int16_t number, uint8_t suffix) {
    if (e.Number != number) return e.Number < number ? -1 : 1;
    if (e.Suffix != suffix) return e.Suffix < suffix ? -1 : 1;
    return 0;
}

}  // namespace

// Dates -----------------------------------------------------------------------------------------

TDateEntryRef TDatesReader::DateEntryRef(int32_t i) const {
    const TDateEntry e = FMap.DateEntry(i);
    // The records start four bytes into the section, a layout DateIndexOf shares: with 7-byte
    // records, entry 3 lies at 4 + 21 = 25.
    const size_t at = FMap.SectionStart(Dates) + 4 + DateEntrySize * static_cast<size_t>(i);
    return {FMap.View().Data() + at, e.Month, e.Day, e.ItemCount};
}

int32_t TDatesReader::DateIndexOf(const TDateEntryRef& entry) const {
    const uint8_t* base = FMap.View().Data();
    const size_t first = FMap.SectionStart(Dates) + 4;
    // These checks come before the subtraction because an address below the first record would
    // wrap to a huge unsigned offset.
    if (entry.Address == nullptr || !FMap.View().Contains(entry.Address) ||
        entry.Address < base + first)
        ReaderAssert("The date entry is not one of this book's");
    const size_t offset = static_cast<size_t>(entry.Address - base) - first;
    // Refuses an address inside a record or past the last one: with 7-byte records, offset 14 is
    // entry 2 and offset 15 fails.
    if (offset % DateEntrySize != 0 ||
        offset / DateEntrySize >= static_cast<size_t>(FMap.DateCount()))
        ReaderAssert("The date entry is not one of this book's");
    return static_cast<int32_t>(offset / DateEntrySize);
}

int32_t TDatesReader::GetDateCount() {
    return FMap.DateCount();
}

TDateEntryRef TDatesReader::GetDateEntry(int32_t n) {
    return DateEntryRef(n);
}

int32_t TDatesReader::GetDatePosition(const TDateEntryRef& entry) {
    return static_cast<int32_t>(FMap.DatePosition(DateIndexOf(entry)));
}

TDateItemArray TDatesReader::GetDateItems(const TDateEntryRef& entry) {
    TDateItemArray items;
    // Captions are copied, so the items stay usable after the reader closes, unlike the entry
    // reference.
    for (const TDateItemView& item : FMap.DateItems(DateIndexOf(entry)))
        items.push_back({item.Position, std::string(item.Caption)});
    return items;
}

int32_t TDatesReader::GetDateYear(const TDateEntryRef& entry) {
    return static_cast<int16_t>(FMap.DateYear(DateIndexOf(entry)));
}

TDateEntryRef TDatesReader::FindDate(int32_t month, int32_t day, int32_t year) {
    const int32_t count = FMap.DateCount();
    if (count == 0) return {};
    int32_t first = 0;
    int32_t last = count;  // the candidates are [first, last)
    if (FMap.HasYearTable()) {
        auto yearOf = [&](int32_t i) { return static_cast<int16_t>(FMap.DateYear(i)); };
        int32_t low = 0;
        int32_t high = count;
        while (low < high) {
            const int32_t middle = low + (high - low) / 2;
            if (yearOf(middle) < year)
                low = middle + 1;
            else
                high = middle;
        }
        // A missing year leaves one candidate, the first entry of the next later year, or the
        // table's last entry if there is none: with years 2020, 2020, 2022, asking for 2021 gives
        // entry 2. A year of zero or less at this place keeps the whole table as candidates.
        const int32_t at = std::min(low, count - 1);
        if (yearOf(at) > 0) {
            first = at;
            last = at + 1;
            while (last < count && yearOf(last) == year) ++last;
        }
    }
    // Month and day form one number in calendar order: February 29 is 2 * 256 + 29 = 541.
    const uint32_t key = (static_cast<uint32_t>(month & 0xFF) << 8) | (day & 0xFF);
    int32_t low = first;
    int32_t high = last;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        const TDateEntry e = FMap.DateEntry(middle);
        if (((uint32_t{e.Month} << 8) | e.Day) < key)
            low = middle + 1;
        else
            high = middle;
    }
    // A day after the last candidate yields that candidate, not the following year's first entry.
    return DateEntryRef(std::min(low, last - 1));
}

bool TDatesReader::GetDateOfPosition(int32_t position, TDateItemComplete& date) {
    const int32_t count = FMap.DateCount();
    if (count == 0) return false;
    // The last of entries 1 to n-1 that begins at or before the position; entry 0 when none.
    int32_t low = 1;
    int32_t high = count;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (static_cast<int64_t>(FMap.DatePosition(middle)) <= position)
            low = middle + 1;
        else
            high = middle;
    }
    // The search starts at 1, so this is never negative: with entries at 10, 20 and 30, position
    // 25 ends with low = 2 and gives entry 1.
    const int32_t entry = low - 1;
    date.Entry = DateEntryRef(entry);
    date.Item = {};
    bool first = true;
    // The first item is taken even if it begins after the position; later ones replace it while
    // they begin at or before it.
    for (const TDateItemView& item : FMap.DateItems(entry)) {
        if (first || static_cast<int64_t>(item.Position) <= position)
            date.Item = {item.Position, std::string(item.Caption)};
        first = false;
    }
    return true;
}

// Strong's numbers ------------------------------------------------------------------------------

int32_t TStrongsReader::GetStrongsCount() {
    return FMap.HasStrongs() ? FMap.StrongsCount() : 0;
}

bool TStrongsReader::FindStrongsPositions(std::string_view number,
                                          std::vector<int32_t>& positions) {
    const int32_t count = GetStrongsCount();
    if (count == 0) return false;
    TStrongsNumber wanted;
    if (!ParseStrongsNumber(number, wanted)) return false;
    const auto suffix = static_cast<uint8_t>(wanted.Suffix);
    int32_t low = 0;
    int32_t high = count;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (CompareStrongs(FMap.StrongsEntry(middle), wanted.Number, suffix) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == count) return false;
    const TStrongsEntry found = FMap.StrongsEntry(low);
    // A number with a suffix must be there itself; one without finds its suffixed forms too.
    if (found.Number != wanted.Number || (suffix != ' ' && found.Suffix != suffix)) return false;
    // Positions the caller already had in the vector are kept and do not count as finds.
    const size_t before = positions.size();
    for (int32_t i = low; i < count; ++i) {
        const TStrongsEntry e = FMap.StrongsEntry(i);
        if (e.Number != wanted.Number) break;
        positions.push_back(static_cast<int32_t>(e.Position));
    }
    return positions.size() > before;
}

TStrongsSectionArray TStrongsReader::GetSectionStrongs(int32_t position) {
    TStrongsSectionArray result;
    const int32_t count = GetStrongsCount();
    if (count == 0) return result;
    const int32_t section = FReader.SectionFromPosition(position);
    auto keyOf = [&](int32_t i) { return FMap.StrongsKey(i).KeyPosition; };
    auto inSection = [&](int32_t i) {
        return FReader.SectionFromPosition(static_cast<int32_t>(keyOf(i))) == section;
    };
    // The nearest key at or before the position may belong to an earlier section; then the next
    // key is tried, since the section's first key can lie after the position.
    int32_t i = FloorIndex(count, position, keyOf);
    if (!inSection(i)) {
        ++i;
        if (i >= count || !inSection(i)) return result;
    }
    // Several index rows can share a key, and FloorIndex lands on the last of them: with keys 10,
    // 40, 40 and position 45 it gives row 2, so the walk back to row 1 is needed to collect both.
    const uint32_t key = keyOf(i);
    while (i > 0 && keyOf(i - 1) == key) --i;
    for (; i < count && keyOf(i) == key; ++i)
        result.push_back(ToStrongsNumber(FMap.StrongsEntryAt(FMap.StrongsKey(i).EntryOffset)));
    return result;
}

}  // namespace orinthe
