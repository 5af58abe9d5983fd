/*
 * Answers questions about a book's table of contents, its tours and its list of main topics, all
 * from the map data behind one TBookReader. Contents entries carry a parent, a level and a
 * position and are expected in preorder, so a subtree is one run of entries, and positions and
 * names can be found by binary search. TToursReader keeps one tour at a time loaded in an inner
 * TTOCReader; both get their data through SetData. TMainTopics loads the rows of a group, then
 * maps a visible row through a number order or a filtered list to a loaded row.
 */
#include "engine/Readers/ContentsReaders.h"

#include <algorithm>

#include "engine/Readers/Readers.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Text/LetterReplacement.h"
#include "foundation/Text/Unicode.h"

namespace orinthe {
namespace {

[[noreturn]] void Fail(const std::string& message) {
    throw EInternalException(message);
}

bool IsDigitByte(char c) {
    return c >= '0' && c <= '9';
}

// All digits of the text read as one number; saturates rather than overflowing.
uint64_t DigitsValue(std::string_view text) {
    uint64_t value = 0;
    for (char c : text) {
        if (!IsDigitByte(c)) continue;
        // The limit is 1844674407370955160: ten times that plus 9 is 18446744073709551609, which
        // still fits in 64 bits, while a larger value could overflow. Numbers too long for this
        // all become the maximum and so compare as equal.
        if (value > (UINT64_MAX - 9) / 10) return UINT64_MAX;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

}  // namespace

// ---- TTOCReader

TTOCReader::TTOCReader(TBookReader* reader) : FReader(reader) {}

// The filter list holds entry numbers of the old block, so it is dropped with it; a tour filter
// has to be set again after new data.
void TTOCReader::SetData(const TContentsBlock& block) {
    FBlock = block;
    FFilterList.clear();
    FFiltered = false;
}

int32_t TTOCReader::GetCount() {
    return FBlock.Count();
}

TContentsEntry TTOCReader::GetEntry(int32_t entry) {
    return FBlock.Entry(entry);
}

std::string_view TTOCReader::GetEntryName(int32_t entry) {
    return FBlock.EntryName(entry);
}

int32_t TTOCReader::GetEntryPosition(int32_t entry) {
    return static_cast<int32_t>(FBlock.EntryPosition(entry));
}

TTOCItem TTOCReader::GetItem(int32_t entry) {
    const TContentsEntry e = FBlock.Entry(entry);
    TTOCItem item;
    item.Position = e.Position;
    item.Parent = e.Parent;
    item.Level = e.Level;
    item.Flags = e.Flags;
    item.Name = std::string(FBlock.EntryName(entry));
    item.SecondText = std::string(FBlock.EntrySecondText(entry));
    return item;
}

std::string TTOCReader::GetCaption(int32_t entry) {
    if (entry < 0 || entry >= FBlock.Count()) Fail("Assertion failure");
    const std::string_view name = FBlock.EntryName(entry);
    if (FReader->IsUTF8()) return ReplaceUnsupportedLetters(name);
    return Windows1252ToUtf8(name);
}

std::string TTOCReader::GetPath(int32_t entry, std::string_view separator) {
    std::vector<std::string> captions;
    int32_t e = entry;
    // A damaged parent chain cannot loop for longer than there are entries.
    for (int32_t steps = 0; e >= 0 && e < FBlock.Count() && steps <= FBlock.Count(); ++steps) {
        captions.push_back(GetCaption(e));
        const TContentsEntry item = FBlock.Entry(e);
        if (item.IsTopLevel()) break;
        e = static_cast<int32_t>(item.Parent);
    }
    std::string path;
    for (auto it = captions.rbegin(); it != captions.rend(); ++it) {
        if (!path.empty()) path += separator;
        path += *it;
    }
    return path;
}

// A binary search that needs the entries in ascending order of position. With positions 0, 10, 10,
// 20, asking for 10 gives entry 2, the last of the equals, with atOrBefore and entry 1, the first,
// without. Without it, a position past the last entry gives the count, which is no entry; with it,
// a position before the first entry, or an empty block, gives 0.
int32_t TTOCReader::FindByPosition(int32_t position, bool atOrBefore) {
    const int32_t count = FBlock.Count();
    // The first entry whose position is above (atOrBefore) or not below the position.
    int32_t low = 0, high = count;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        const auto p = static_cast<int32_t>(FBlock.EntryPosition(middle));
        if (atOrBefore ? p <= position : p < position)
            low = middle + 1;
        else
            high = middle;
    }
    if (!atOrBefore) return low;
    return low > 0 ? low - 1 : 0;
}

int32_t TTOCReader::EntryOfSectionStart(int32_t section) {
    return FindByPosition(FReader->GetSectionStart(section), true);
}

int32_t TTOCReader::EntryOfSectionEnd(int32_t section) {
    return FindByPosition(FReader->GetSectionEnd(section), true);
}

// Looks for direct child number k of an entry and returns -1 when there is none. The subtree
// starts right after the entry and ends at the first entry that is not deeper. With levels 0, 1,
// 2, 1, 0, child 1 of entry 0 is entry 3: entry 1 is child 0 and entry 2 is passed over as a
// grandchild. counted is then 2, the children seen including the hit; after a miss it is their
// total.
int32_t TTOCReader::ScanChildren(int32_t entry, int32_t k, int32_t& counted) {
    counted = 0;
    const bool root = entry < 0 || entry == static_cast<int32_t>(kTOCRootParent);
    // A tour filter turns the contents into a flat list under the root, so no entry has children
    // and counted is the whole length of the list.
    if (FFiltered) {
        if (!root) return -1;
        counted = static_cast<int32_t>(FFilterList.size());
        if (k < 0) return -1;
        return k < counted ? FFilterList[static_cast<size_t>(k)] : 0;
    }
    const int32_t count = FBlock.Count();
    const uint32_t parent = root ? kTOCRootParent : static_cast<uint32_t>(entry);
    int32_t i = root ? 0 : entry + 1;
    if (!root && entry >= count) return -1;
    const uint8_t level = root ? 0 : FBlock.Entry(entry).Level;
    for (; i < count; ++i) {
        const TContentsEntry e = FBlock.Entry(i);
        if (!root && e.Level <= level) break;
        if (e.Parent != parent) continue;
        if (counted == k) {
            ++counted;
            return i;
        }
        ++counted;
    }
    return -1;
}

// Both tests are needed: an empty filtered list answers 0 for child 0, and only counted tells that
// from a real entry 0.
bool TTOCReader::HasChildren(int32_t entry) {
    int32_t counted = 0;
    return ScanChildren(entry, 0, counted) >= 0 && counted > 0;
}

int32_t TTOCReader::GetChildCount(int32_t entry) {
    int32_t counted = 0;
    // No child has number -1, so the scan runs to the end and counts them all.
    ScanChildren(entry, -1, counted);
    return counted;
}

// Outside a tour filter, index comes back one higher after a hit, ready to ask for the next
// sibling, and as the number of children after a miss.
int32_t TTOCReader::GetChild(int32_t entry, int32_t& index) {
    int32_t counted = 0;
    const int32_t child = ScanChildren(entry, index, counted);
    index = counted;
    return child;
}

std::vector<int32_t> TTOCReader::GetChildren(int32_t entry) {
    const bool root = entry < 0 || entry == static_cast<int32_t>(kTOCRootParent);
    if (FFiltered) return root ? FFilterList : std::vector<int32_t>();
    std::vector<int32_t> children;
    const int32_t count = FBlock.Count();
    if (!root && entry >= count) return children;
    const uint32_t parent = root ? kTOCRootParent : static_cast<uint32_t>(entry);
    const uint8_t level = root ? 0 : FBlock.Entry(entry).Level;
    for (int32_t i = root ? 0 : entry + 1; i < count; ++i) {
        const TContentsEntry e = FBlock.Entry(i);
        if (!root && e.Level <= level) break;
        if (e.Parent == parent) children.push_back(i);
    }
    return children;
}

// Builds the flat list of the entries in the chosen tours, ordered by name without regard to case.
// The position of a tour item is used here as an entry number of these contents. An entry that two
// chosen tours hold is listed twice.
void TTOCReader::SetTourFilter(const TTourSet& tours) {
    FFilterList.clear();
    FFiltered = tours.any();
    if (!FFiltered) return;
    auto toursReader = FReader->GetToursReader();
    const int32_t tourCount = toursReader->GetTourCount();
    const int32_t count = FBlock.Count();
    for (int32_t t = 0; t < tourCount && t < static_cast<int32_t>(tours.size()); ++t) {
        if (!tours.test(static_cast<size_t>(t))) continue;
        const int32_t items = toursReader->GetTourEntryCount(t);
        for (int32_t k = 0; k < items; ++k) {
            const auto entry = static_cast<int32_t>(toursReader->GetTourEntry(t, k).Position);
            // A number that names no entry of these contents has no caption to show.
            if (entry < 0 || entry >= count) continue;
            const std::string_view name = FBlock.EntryName(entry);
            const auto place =
                std::upper_bound(FFilterList.begin(), FFilterList.end(), name,
                                 [this](std::string_view n, int32_t e) {
                                     return CompareTextNoCase(n, FBlock.EntryName(e)) < 0;
                                 });
            FFilterList.insert(place, entry);
        }
    }
}

std::string TTOCReader::NormalizedName(std::string_view name) {
    return FReader->IsUTF8() ? ToNFC(name) : std::string(name);
}

// Returns the first place in the name index whose name is not below the given one, or the count if
// there is none. The index must be in the order of CompareTextNoCase, or the halving goes astray.
int32_t TTOCReader::NameLowerBound(std::string_view name) {
    int32_t low = 0, high = FBlock.Count();
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        const auto entry = static_cast<int32_t>(FBlock.NameIndex(middle));
        if (CompareTextNoCase(FBlock.EntryName(entry), name) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

int32_t TTOCReader::FindByName(std::string_view name, int32_t group, bool topicsOnly) {
    const int32_t groups = FBlock.GroupCount();
    if (groups > 0) {
        if (group < -1 || group >= groups) Fail("GroupIndex out of range");
    } else if (group != -1) {
        Fail("Group passed when no groups in this work");
    }
    const std::string key = NormalizedName(name);
    const int32_t count = FBlock.Count();
    int32_t k = NameLowerBound(key);
    if (k >= count) return -1;
    auto entryAt = [this](int32_t place) { return static_cast<int32_t>(FBlock.NameIndex(place)); };
    if (CompareTextNoCase(FBlock.EntryName(entryAt(k)), key) != 0) return -1;
    if (group < 0 && !topicsOnly) return entryAt(k);
    TContentsGroup range;
    if (group >= 0) range = FBlock.Group(group);
    // Equal names stand next to each other in the name index, so the walk ends at the first
    // different one. A group covers First to Last inclusive by entry number, not by place in the
    // index.
    for (; k < count && CompareTextNoCase(FBlock.EntryName(entryAt(k)), key) == 0; ++k) {
        const int32_t entry = entryAt(k);
        if (topicsOnly && !FBlock.Entry(entry).IsTopic()) continue;
        if (group >= 0 &&
            (entry < static_cast<int32_t>(range.First) || entry > static_cast<int32_t>(range.Last)))
            continue;
        return entry;
    }
    return -1;
}

// Finds the entry for a UTF-8 path such as A\B\C: the candidates are the entries named C, and each
// is compared upwards with B and then A. A need not be a top-level entry, so B\C can reach the
// same place. If several entries fit, the first in name order is returned.
int32_t TTOCReader::FindByPath(std::string_view path, const TBookID& /*volume*/) {
    const std::string text = FReader->IsUTF8() ? std::string(path) : Utf8ToWindows1252(path);
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\\', start);
        if (end == std::string::npos) end = text.size();
        if (end == start) break;  // an empty item ends the list
        items.push_back(NormalizedName(std::string_view(text).substr(start, end - start)));
        start = end + 1;
    }
    if (items.empty()) return -1;
    const std::string& last = items.back();
    const int32_t count = FBlock.Count();
    for (int32_t k = NameLowerBound(last);
         k < count &&
         CompareTextNoCase(FBlock.EntryName(static_cast<int32_t>(FBlock.NameIndex(k))), last) == 0;
         ++k) {
        int32_t e = static_cast<int32_t>(FBlock.NameIndex(k));
        bool matched = true;
        for (int32_t j = static_cast<int32_t>(items.size()) - 2; j >= 0; --j) {
            const TContentsEntry entry = FBlock.Entry(e);
            // Items of the path are left to compare but this entry has no usable parent, so the
            // candidate fails.
            if (entry.IsTopLevel() || static_cast<int32_t>(entry.Parent) >= count) {
                matched = false;
                break;
            }
            e = static_cast<int32_t>(entry.Parent);
            if (CompareTextNoCase(FBlock.EntryName(e), items[static_cast<size_t>(j)]) != 0) {
                matched = false;
                break;
            }
        }
        if (matched) return static_cast<int32_t>(FBlock.NameIndex(k));
    }
    return -1;
}

int32_t TTOCReader::GetGroupCount() {
    return FBlock.GroupCount();
}

TTOCGroup TTOCReader::GetGroup(int32_t n) {
    const TContentsGroup g = FBlock.Group(n);
    return {g.Name, g.First, g.Last};
}

// ---- TToursReader

TToursReader::TToursReader(TBookReader* reader)
    : FReader(reader), FTourContents(std::make_unique<TTOCReader>(reader)) {}

// With -1 selected, the next request for a tour loads its contents from the new map, even if the
// same number was selected before.
void TToursReader::SetData(const TMapFile& map) {
    FMap.emplace(map);
    FSelected = -1;
    FTourContents->SetData({});
}

const TMapFile& TToursReader::Map() const {
    if (!FMap) Fail("The tours are not loaded");
    return *FMap;
}

// Keeps the last tour's contents, so reading its entries one after another loads them once.
// FSelected changes last: if the tour cannot be read, the number still names the contents that are
// loaded.
void TToursReader::SelectTour(int32_t tour) {
    if (tour == FSelected) return;
    FTourContents->SetData(Map().Tour(tour).Contents);
    FSelected = tour;
}

int32_t TToursReader::GetTourCount() {
    return Map().TourCount();
}

TTourRecord TToursReader::GetTour(int32_t tour) {
    const TTourEntry t = Map().Tour(tour);
    return {t.Head, t.Title, t.Image};
}

int32_t TToursReader::GetTourEntryCount(int32_t tour) {
    SelectTour(tour);
    return FTourContents->GetCount();
}

TTourItem TToursReader::GetTourEntry(int32_t tour, int32_t entry) {
    SelectTour(tour);
    return {FTourContents->GetEntryName(entry),
            static_cast<uint32_t>(FTourContents->GetEntryPosition(entry))};
}

TTourItems TToursReader::GetTourItems(int32_t tour, int32_t position) {
    TTourItems items;
    const uint8_t groupingLevel = Map().Tour(tour).GroupingLevel;
    const TContentsBlock contents = Map().Contents();
    const int32_t count = contents.Count();
    // FindByPosition gives 0 for empty contents too, so without this return entry 0 would be read
    // where there is none.
    if (count == 0) return items;
    TTOCReader main(FReader);
    main.SetData(contents);
    int32_t d = main.FindByPosition(position, true);
    // Climbs to the ancestor at the tour's grouping level: with grouping level 1, an entry of
    // level 3 under entries of levels 2 and 1 takes two steps. If no ancestor has that level, the
    // climb ends at the top-level one. The step limit ends a circular chain of parents.
    for (int32_t steps = 0; steps <= count; ++steps) {
        const TContentsEntry e = contents.Entry(d);
        if (e.Level == groupingLevel || e.IsTopLevel() || static_cast<int32_t>(e.Parent) >= count)
            break;
        d = static_cast<int32_t>(e.Parent);
    }
    const uint8_t level = contents.Entry(d).Level;
    const int64_t start = contents.EntryPosition(d);
    int64_t end = static_cast<int64_t>(Map().TotalPositions()) - 1;
    // The division is the entry's subtree: it ends at the next entry that is not deeper.
    for (int32_t i = d + 1; i < count; ++i) {
        const TContentsEntry e = contents.Entry(i);
        if (e.Level <= level) {
            end = e.Position;
            break;
        }
    }
    SelectTour(tour);
    const int32_t n = FTourContents->GetCount();
    int32_t k = 0;
    while (k < n && FTourContents->GetEntryPosition(k) < start) ++k;
    for (; k < n && static_cast<int64_t>(FTourContents->GetEntry(k).Position) <= end; ++k)
        items.push_back({FTourContents->GetEntryName(k), FTourContents->GetEntry(k).Position});
    return items;
}

// ---- TSectionIndex

void TSectionIndex::Sort() {
    // Stable, so items at one position keep the order in which they were added, which decides the
    // row FindRow takes when no group is preferred.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const TItem& a, const TItem& b) { return a.Position < b.Position; });
}

// Finds the row for a text position. With groups, group is the preferred one on entry and that of
// the found row on return. The row must lie in the same section as the position, otherwise the
// result is -1 and group stays as it was. Sort must have run first, as the search expects
// ascending positions.
int32_t TSectionIndex::FindRow(int32_t position, int32_t& group, bool groups,
                               const std::function<int32_t(int32_t)>& sectionOf) const {
    const auto& items = FItems;
    if (items.empty()) return -1;
    const auto n = static_cast<int32_t>(items.size());
    auto above =
        std::upper_bound(items.begin(), items.end(), position,
                         [](int32_t p, const TSectionIndex::TItem& it) { return p < it.Position; });
    int32_t i = std::max<int32_t>(0, static_cast<int32_t>(above - items.begin()) - 1);
    const int32_t section = sectionOf(position);
    // The nearest row before the position may belong to an earlier section, so the next higher row
    // position is tried. With rows at 10 and 40 and a section from 20 to 50, position 25 first
    // meets the row at 10 and then moves on to the one at 40.
    if (sectionOf(items[static_cast<size_t>(i)].Position) != section &&
        position >= items[static_cast<size_t>(i)].Position) {
        int32_t j = i;
        while (j < n &&
               items[static_cast<size_t>(j)].Position == items[static_cast<size_t>(i)].Position)
            ++j;
        if (j < n) i = j;
    }
    const int32_t at = items[static_cast<size_t>(i)].Position;
    while (i > 0 && items[static_cast<size_t>(i - 1)].Position == at) --i;
    if (groups) {
        for (int32_t j = i; j < n && items[static_cast<size_t>(j)].Position == at; ++j) {
            if (items[static_cast<size_t>(j)].Group == group) {
                i = j;
                break;
            }
        }
    }
    const TItem& item = items[static_cast<size_t>(i)];
    if (sectionOf(item.Position) != section) return -1;
    if (groups || group >= 0) group = item.Group;
    return item.Row;
}

// ---- Headword lists

void ReloadWithGroup(int32_t& group, int32_t wanted, const std::function<void()>& reload) {
    // group is set before the reload because the reload reads it, and is put back if that throws,
    // so the number keeps matching the rows still loaded.
    const int32_t old = group;
    group = wanted;
    try {
        reload();
    } catch (...) {
        group = old;
        throw;
    }
}

std::string HeadwordText(std::string_view headword, bool utf8) {
    return utf8 ? std::string(headword) : Windows1252ToUtf8(headword);
}

bool IsNumberedHeadword(std::string_view headword) {
    return !headword.empty() && IsDigitByte(headword.front());
}

// Returns row numbers in display order. Two headwords that both start with a digit compare by
// their numbers, so "2 Amen" comes before "10 Amen"; other pairs, and those with equal numbers,
// compare by text. Rows that still tie keep their given order.
std::vector<int32_t> NumberedHeadwordOrder(const std::vector<std::string_view>& names,
                                           const std::vector<std::string>& texts) {
    if (names.size() != texts.size()) Fail("NumberedHeadwordOrder: names and texts differ");
    auto compare = [&](int32_t a, int32_t b) {
        const std::string_view x = names[static_cast<size_t>(a)];
        const std::string_view y = names[static_cast<size_t>(b)];
        if (IsNumberedHeadword(x) && IsNumberedHeadword(y)) {
            // All digits of the headword count, not just the leading ones, so "12-3" has the value
            // 123. A value of 0 leaves the decision to the text.
            const uint64_t nx = DigitsValue(x), ny = DigitsValue(y);
            if (nx != ny && nx != 0 && ny != 0) return nx < ny ? -1 : 1;
        }
        return CollateCompareNoCase(texts[static_cast<size_t>(a)], texts[static_cast<size_t>(b)]);
    };
    std::vector<int32_t> order(names.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return compare(a, b) < 0; });
    return order;
}

std::vector<int32_t> SearchKeyOrder(const std::vector<std::u32string>& keys) {
    std::vector<int32_t> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
    });
    return order;
}

// Takes the cached order only if it holds each row from 0 to count - 1 exactly once; otherwise the
// order is built anew and stored. Callers can therefore use its values as indexes, provided that
// build returns such an order too.
std::vector<int32_t> CachedSearchOrder(ITOCCache* cache, const TBookID& bookID, int32_t count,
                                       const std::function<std::vector<int32_t>()>& build) {
    std::vector<int32_t> order;
    if (cache) order = cache->Load(bookID, count);
    if (!IsRowPermutation(order, count)) {
        order = build();
        if (cache) cache->Store(bookID, order);
    }
    return order;
}

// ---- TMainTopics

bool IsRowPermutation(const std::vector<int32_t>& order, int32_t count) {
    if (count < 0 || order.size() != static_cast<size_t>(count)) return false;
    std::vector<bool> seen(order.size(), false);
    for (int32_t row : order) {
        if (row < 0 || row >= count || seen[static_cast<size_t>(row)]) return false;
        seen[static_cast<size_t>(row)] = true;
    }
    return true;
}

TMainTopics::TMainTopics(TBookReader* reader)
    : FReader(reader), FUTF8(reader->IsUTF8()), FBookID(reader->GetBookID()) {
    Load();
}

TMainTopics::~TMainTopics() = default;

bool TMainTopics::HasGroups() {
    return GroupCount() > 0;
}

// Builds the rows of one group, or of the whole list for a negative group, without changing the
// object, so BuildSectionIndex can load other groups while one is shown. A book with headwords
// gives them in stored order; otherwise the topics of the contents are taken in name order.
TMainTopics::TLoadedRows TMainTopics::LoadRows(int32_t group) const {
    TLoadedRows result;
    const TMapFile& map = FReader->MapFile();
    result.FromContents = !map.HasHeadwords();
    bool groups = false;
    if (result.FromContents) {
        const TContentsBlock contents = map.Contents();
        const int32_t groupCount = contents.GroupCount();
        groups = groupCount > 0;
        int64_t first = 0, last = INT64_MAX;
        if (groups && group >= 0) {
            if (group >= groupCount) Fail("GroupIndex out of range");
            const TContentsGroup g = contents.Group(group);
            first = g.First;
            last = g.Last;
        }
        for (int32_t k = 0; k < contents.Count(); ++k) {
            const auto entry = static_cast<int32_t>(contents.NameIndex(k));
            // The group's range is in entry numbers while k runs in name order, so each entry is
            // tested instead of looping from first to last.
            if (entry < first || entry > last) continue;
            if (!contents.Entry(entry).IsTopic()) continue;
            result.Rows.push_back({contents.EntryPosition(entry), contents.EntryName(entry)});
        }
    } else {
        const int32_t groupCount = map.SyncGroupCount();
        groups = groupCount > 0;
        int64_t first = 0, last = map.HeadwordCount() - 1;
        if (groups && group >= 0) {
            if (group >= groupCount) Fail("GroupIndex out of range");
            const TSyncWordGroup g = map.SyncGroup(group);
            first = g.First;
            last = std::min<int64_t>(g.Last, last);
        }
        for (int64_t i = first; i <= last; ++i) {
            const THeadwordEntry h = map.Headword(static_cast<int32_t>(i));
            result.Rows.push_back({h.Position, h.Text});
        }
    }
    std::vector<std::string_view> names;
    names.reserve(result.Rows.size());
    for (const TBookTopic& row : result.Rows) names.push_back(row.Headword);
    result.Numbered = std::any_of(names.begin(), names.end(), IsNumberedHeadword);
    // An empty SortOrder means that rows stay as loaded. The whole list of a work with groups
    // stays so even when it has numbered headwords.
    if (!result.Numbered || (groups && group < 0)) return result;

    std::vector<std::string> texts;
    texts.reserve(names.size());
    for (std::string_view name : names) texts.push_back(HeadwordText(name, FUTF8));
    result.SortOrder = NumberedHeadwordOrder(names, texts);
    return result;
}

// LoadRows can throw, so its result is complete before a field changes; with ReloadWithGroup this
// leaves the old list and its group intact after a failure. The filter "*" stands for all rows.
void TMainTopics::Load() {
    TLoadedRows loaded = LoadRows(FGroup);
    FRows = std::move(loaded.Rows);
    FNumbered = loaded.Numbered;
    FFromContents = loaded.FromContents;
    FSortOrder = std::move(loaded.SortOrder);
    FFilter = "*";
    // With every row shown no filtered list may map rows.
    FFilteredRows.clear();
    FHighestRow = static_cast<int32_t>(FRows.size()) - 1;
}

void TMainTopics::SetGroup(int32_t group) {
    if (group != FGroup) ReloadWithGroup(FGroup, group, [this] { Load(); });
}

// Goes by the filter text, since FFilteredRows is empty both when all rows are shown and when none
// matches.
int32_t TMainTopics::GetCount() {
    if (FFilter == "*") return static_cast<int32_t>(FRows.size());
    if (FFilter.empty()) return 0;
    return static_cast<int32_t>(FFilteredRows.size());
}

// Turns a visible row into an index of FRows, or -1. The number order applies only while all rows
// are shown: with FSortOrder 2, 0, 1, row 0 is FRows[2], unless rawOrder is set. A filtered list
// holds FRows indexes already and skips that step.
int32_t TMainTopics::MapRow(int32_t row, bool rawOrder) const {
    if (Sorted() && FFilter == "*" && !rawOrder) {
        if (row < 0 || row >= static_cast<int32_t>(FSortOrder.size())) return -1;
        row = FSortOrder[static_cast<size_t>(row)];
    }
    if (!FFilteredRows.empty()) {
        if (row < 0 || row >= static_cast<int32_t>(FFilteredRows.size())) return -1;
        row = FFilteredRows[static_cast<size_t>(row)];
    }
    if (row < 0 || row >= static_cast<int32_t>(FRows.size())) return -1;
    return row;
}

std::string_view TMainTopics::GetName(int32_t row) {
    const int32_t r = MapRow(row, false);
    return r < 0 ? std::string_view() : FRows[static_cast<size_t>(r)].Headword;
}

std::string TMainTopics::GetCaption(int32_t row, bool rawOrder) {
    const int32_t r = MapRow(row, rawOrder);
    if (r < 0) return {};
    return ReplaceUnsupportedLetters(HeadwordText(FRows[static_cast<size_t>(r)].Headword, FUTF8));
}

int32_t TMainTopics::GetPosition(int32_t row) {
    const int32_t r = MapRow(row, false);
    return r < 0 ? -1 : static_cast<int32_t>(FRows[static_cast<size_t>(r)].Position);
}

// Leads from a row of the filtered list to the same topic's row in the unfiltered one. If filtered
// row 0 is FRows[5] and FSortOrder begins 3, 5, the result is 1. While all rows are shown, the row
// comes back unchanged.
int32_t TMainTopics::GetFullListRow(int32_t row) {
    if (!FFilteredRows.empty()) {
        if (row < 0 || row >= static_cast<int32_t>(FFilteredRows.size())) return -1;
        row = FFilteredRows[static_cast<size_t>(row)];
    }
    if (FFilter != "*" && Sorted()) {
        const auto it = std::find(FSortOrder.begin(), FSortOrder.end(), row);
        return it == FSortOrder.end() ? -1 : static_cast<int32_t>(it - FSortOrder.begin());
    }
    return row;
}

// Reduces a headword to what the search compares: NFKD splits accents from their letters,
// everything but letters and digits is dropped, and case is folded, so "Élan-Vital 2" becomes
// "elanvital2". The Greek final sigma is replaced by the ordinary one, so that a prefix matches
// whether or not the word goes on after it.
std::u32string TMainTopics::SearchKey(std::string_view headword, bool utf8) {
    const std::u32string decomposed = Utf8ToUtf32(ToNFKD(HeadwordText(headword, utf8)));
    std::string kept;
    for (char32_t c : decomposed) {
        if (!IsLetterChar(c) && !IsDigitChar(c)) continue;
        AppendUtf8(kept, c == U'\u03C2' ? U'\u03C3' : c);
    }
    return Utf8ToUtf32(CaseFold(kept));
}

std::vector<int32_t> TMainTopics::BuildSearchOrder() const {
    std::vector<std::u32string> keys;
    keys.reserve(FRows.size());
    for (const TBookTopic& row : FRows) keys.push_back(SearchKey(row.Headword, FUTF8));
    return SearchKeyOrder(keys);
}

// Built once and kept across group changes. That works because SetFilter asks for it only while
// FGroup is negative, when FRows is the whole list and the row numbers fit.
void TMainTopics::PrepareSearchOrder(ITOCCache* cache) {
    if (FSearchOrderReady) return;
    FSearchOrder = CachedSearchOrder(cache, FBookID, static_cast<int32_t>(FRows.size()),
                                     [this] { return BuildSearchOrder(); });
    FSearchOrderReady = true;
}

void TMainTopics::SetFilter(std::string_view text, ITOCCache* cache) {
    if (text == FFilter) return;
    FFilter = std::string(text);
    FFilteredRows.clear();
    if (FFilter == "*") {
        FHighestRow = static_cast<int32_t>(FRows.size()) - 1;
        return;
    }
    if (FFilter.empty()) {
        FHighestRow = -1;
        return;
    }
    if (FGroup < 0) {
        PrepareSearchOrder(cache);
        // The filter text is read as UTF-8 whatever the book's encoding. A text without letters or
        // digits, such as "-", gives an empty prefix, which every row matches.
        const std::u32string prefix = SearchKey(FFilter, true);
        // Compares a row's key cut to the prefix's length with the prefix.
        auto cut = [&](int32_t row) {
            std::u32string key = SearchKey(FRows[static_cast<size_t>(row)].Headword, FUTF8);
            if (key.size() > prefix.size()) key.resize(prefix.size());
            return key;
        };
        // Cutting sorted keys to one length keeps their order, so the matching rows form a single
        // run and low ends at its start.
        size_t low = 0, high = FSearchOrder.size();
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (cut(FSearchOrder[middle]) < prefix)
                low = middle + 1;
            else
                high = middle;
        }
        for (size_t i = low; i < FSearchOrder.size() && cut(FSearchOrder[i]) == prefix; ++i)
            FFilteredRows.push_back(FSearchOrder[i]);
    } else {
        // Within a group the text must equal the start of the headword exactly, including case and
        // punctuation, and matches stay in loaded order.
        for (size_t i = 0; i < FRows.size(); ++i)
            if (HeadwordText(FRows[i].Headword, FUTF8).starts_with(FFilter))
                FFilteredRows.push_back(static_cast<int32_t>(i));
    }
    FHighestRow = static_cast<int32_t>(FFilteredRows.size()) - 1;
}

void TMainTopics::BuildSectionIndex() {
    auto index = std::make_unique<TSectionIndex>();
    const int32_t groups = GroupCount();
    // With 3 groups g runs through 0, 1 and 2; without groups it is -1 for one pass over the whole
    // list.
    for (int32_t g = groups > 0 ? 0 : -1; g < std::max(groups, 0); ++g) {
        // Rows are loaded aside: the list callers see keeps its group, filter and rows.
        const TLoadedRows loaded = LoadRows(g);
        for (size_t i = 0; i < loaded.Rows.size(); ++i) {
            // The index stores i, the place in display order, while r only finds the loaded row
            // that is shown there.
            const size_t r =
                loaded.SortOrder.empty() ? i : static_cast<size_t>(loaded.SortOrder[i]);
            index->Add(static_cast<int32_t>(loaded.Rows[r].Position), static_cast<int32_t>(i), g);
        }
        if (groups <= 0) break;
    }
    index->Sort();
    FSectionIndex = std::move(index);
}

// Builds the index on first use. The row returned belongs to the unfiltered list of the group
// returned, so a caller showing another group has to call SetGroup before using it.
int32_t TMainTopics::FindByPosition(int32_t position, int32_t& group) {
    if (!FSectionIndex) BuildSectionIndex();
    return FSectionIndex->FindRow(position, group, GroupCount() > 0,
                                  [this](int32_t p) { return FReader->SectionFromPosition(p); });
}

// Ranges include both ends. A negative row is ruled out before the cast, which would turn it into
// a huge number; a row in no group raises an exception.
int32_t TMainTopics::SyncGroupIndexOf(int32_t row) {
    const int32_t count = FReader->GetSyncWordGroupCount();
    for (int32_t g = 0; g < count; ++g) {
        const TSyncWordGroupData data = FReader->GetSyncWordGroup(g);
        if (row >= 0 && static_cast<uint32_t>(row) >= data.First &&
            static_cast<uint32_t>(row) <= data.Last)
            return g;
    }
    Fail("GetSyncWordGroupIndex(" + std::to_string(row) + ") did not match any group");
}

int32_t TMainTopics::GroupCount() {
    const TMapFile& map = FReader->MapFile();
    return FFromContents ? map.Contents().GroupCount() : map.SyncGroupCount();
}

std::string TMainTopics::GroupName(int32_t group) {
    if (FFromContents) {
        const TContentsGroup g = FReader->MapFile().Contents().Group(group);
        // A group of the contents takes the caption of its first entry as its name.
        return FReader->GetTOCReader()->GetCaption(static_cast<int32_t>(g.First));
    }
    return FReader->GetSyncWordGroup(group).Name;
}

std::pair<int32_t, int32_t> TMainTopics::GetGroupRange(int32_t group) {
    if (FFromContents) {
        const TContentsGroup g = FReader->MapFile().Contents().Group(group);
        return {static_cast<int32_t>(g.First), static_cast<int32_t>(g.Last)};
    }
    const TSyncWordGroupData g = FReader->GetSyncWordGroup(group);
    return {static_cast<int32_t>(g.First), static_cast<int32_t>(g.Last)};
}

}  // namespace orinthe
