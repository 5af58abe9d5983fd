/*
 * Decodes the tables of a map file on demand. The constructor checks the section table and keeps
 * the first section offsets; an accessor then finds its section, checks the index against the
 * count read from the file, and reads the fields through the checked view. Stored offsets count
 * from different bases (a section, a block, a first entry), so each must be added to its own base.
 * The group table and the year table have no stored offset and are found by walking the
 * variable-length texts before them.
 */
#include "engine/Books/MapFiles.h"

#include <algorithm>
#include <limits>
#include <string>

#include "foundation/Logs/AppLogs.h"

namespace orinthe {
namespace {

using namespace MapFormat;

// A u32 count read from a file, as an index type; the caller has checked the records fit.
int32_t AsCount(const TByteView& file, uint32_t count, const char* table) {
    // Indexes are signed 32-bit numbers; a larger count would turn negative in the cast below.
    if (count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        file.Fail(std::string("the ") + table + " is too long");
    return static_cast<int32_t>(count);
}

inline void CheckIndexIn(const TByteView& file, int32_t i, int32_t count, const char* table) {
    // A negative index must stop here, because the callers cast it to size_t, where it would
    // become a huge offset.
    if (i < 0 || i >= count) [[unlikely]]
        TMapFile::NoSuchEntry(file, i, count, table);
}

}  // namespace

// TContentsBlock --------------------------------------------------------------------------------

TContentsBlock::TContentsBlock(const TByteView& file, size_t offset)
    : FFile(file), FOffset(offset) {
    // For 10 entries the check below asks for 10 x (14 + 4) = 180 bytes behind the count, so Entry
    // and NameIndex stay in the file for an index below FCount.
    const uint32_t count = FFile.U32(FOffset);
    // The entries and the name index behind them.
    FFile.CheckRange(FFile.Add(FOffset, CountSize), count, ContentsEntrySize + 4);
    FCount = AsCount(FFile, count, "table of contents");
}

void TContentsBlock::CheckIndex(int32_t n, int32_t count, const char* table) const {
    CheckIndexIn(FFile, n, count, table);
}

TContentsEntry TContentsBlock::Entry(int32_t n) const {
    CheckIndex(n, FCount, "table of contents");
    // Records are packed without padding, so the fields are read one by one at their byte offsets.
    // Entry 2 begins 4 + 28 = 32 bytes into the block.
    const size_t at = FOffset + CountSize + ContentsEntrySize * static_cast<size_t>(n);
    TContentsEntry e;
    e.Position = FFile.U32(at);
    e.Parent = FFile.U32(at + 4);
    e.Level = FFile.U8(at + 8);
    e.Flags = FFile.U8(at + 9);
    e.NameOffset = FFile.U32(at + 10);
    return e;
}

std::string_view TContentsBlock::EntryName(int32_t n) const {
    return FFile.CStr(FFile.Add(FOffset, Entry(n).NameOffset));
}

std::string_view TContentsBlock::EntrySecondText(int32_t n) const {
    const size_t name = FFile.Add(FOffset, Entry(n).NameOffset);
    // The second text starts one byte past the name's zero: behind "Adam" it lies 5 bytes after
    // the name's start.
    return FFile.CStr(name + FFile.CStr(name).size() + 1);
}

uint32_t TContentsBlock::NameIndex(int32_t k) const {
    CheckIndex(k, FCount, "name index");
    // The index begins right behind the last entry: with 3 entries, place k lies 4 + 42 + 4k bytes
    // into the block.
    return FFile.U32(FOffset + CountSize + ContentsEntrySize * static_cast<size_t>(FCount) +
                     4 * static_cast<size_t>(k));
}

// The table is found behind the second text of the last entry, so this relies on that entry's
// texts being stored last.
size_t TContentsBlock::GroupTable() const {
    if (FCount == 0) return FOffset + CountSize;  // no entries, no index, no texts
    const size_t name = FFile.Add(FOffset, Entry(FCount - 1).NameOffset);
    const size_t second = name + FFile.CStr(name).size() + 1;
    return second + FFile.CStr(second).size() + 1;
}

int32_t TContentsBlock::GroupCount() const {
    // A default-constructed block has no bytes to read and so reports no groups.
    if (!FFile.Data()) return 0;
    const size_t table = GroupTable();
    const uint32_t count = FFile.U32(table);
    FFile.CheckRange(table + CountSize, count, ContentsGroupSize);
    return AsCount(FFile, count, "contents group table");
}

TContentsGroup TContentsBlock::Group(int32_t g) const {
    CheckIndex(g, GroupCount(), "contents group table");
    // Group names count from the first group record, not from the block's start as entry names do.
    const size_t first = GroupTable() + CountSize;
    const size_t at = first + ContentsGroupSize * static_cast<size_t>(g);
    return {FFile.CStr(FFile.Add(first, FFile.U32(at))), FFile.U32(at + 4), FFile.U32(at + 8)};
}

// TMapFile --------------------------------------------------------------------------------------

void TMapFile::NoSuchEntry(const TByteView& file, int32_t i, int32_t count, const char* table) {
    file.Fail(std::string("entry ") + std::to_string(i) + " of the " + table + " of " +
              std::to_string(count) + " entries does not exist");
}

void TMapFile::MissingSection(uint32_t section) const {
    FFile.Fail("section " + std::to_string(section) + " is missing");
}

void TMapFile::TableTooLong(const char* table) const {
    FFile.Fail(std::string("the ") + table + " is too long");
}

void TMapFile::NoSuchBlock(int32_t i) const {
    FFile.Fail("block " + std::to_string(i) + " does not exist");
}

// SectionStart comes here for a section behind those in FStarts or for one the file lacks. The
// constructor has already checked the offset read here against the file's size.
uint32_t TMapFile::LaterSectionStart(uint32_t section) const {
    if (!HasSection(section)) MissingSection(section);
    return FFile.U32(4 * size_t{section});
}

TMapFile::TMapFile(TByteView file, const TBookFileHeader& textHeader) : FFile(std::move(file)) {
    // Section 0 begins where the offset table ends, so its offset is also the table's length in
    // bytes: 48 means 12 sections, the last of them Bookmarks.
    const uint32_t tableSize = FFile.U32(0);
    const uint32_t count = tableSize / 4;
    FFile.CheckRange(0, count, 4);
    if (count < RequiredSections)
        FFile.Fail("the map file has " + std::to_string(count) + " sections instead of at least " +
                   std::to_string(RequiredSections));
    FSectionCount = static_cast<int32_t>(count);
    // Section numbers are masked before use, so entries past the mask cannot be reached and are
    // not checked.
    const uint32_t readable = std::min<uint32_t>(count, kBookFileSectionMask + 1);
    for (uint32_t n = 0; n < readable; ++n) {
        const uint32_t start = FFile.U32(4 * size_t{n});
        // A start equal to the file's size passes: a section may be empty at the end, and a read
        // from it fails in the view.
        if (start > FFile.Size())
            FFile.Fail("section " + std::to_string(n) + " begins past the end of the file");
        // Sections the file lacks keep 0 in FStarts, which is why SectionStart asks HasSection
        // before it uses the value.
        if (n < FStarts.size()) FStarts[n] = start;
    }
    // Nothing in the map file is consulted for the year table; the writer's version in the text
    // header decides.
    FYearTable = textHeader.CompareVersion(YearTableVersion[0], YearTableVersion[1],
                                           YearTableVersion[2], YearTableVersion[3]) >= 0;
}

TIndexedVerse TMapFile::IndexedVerse(int32_t i) const {
    const TPositionIndexEntry entry = PositionIndexEntry(i);
    const size_t verses = SectionStart(Verses);
    const size_t firstRange = SectionStart(Ranges) + CountSize;
    const size_t at = FFile.Add(verses, entry.Offset);
    TIndexedVerse result;
    // Offsets run from section 2 on into section 3, so the place alone tells the kind. With
    // section 2 at 100 and five verses, section 3 is at 139 and its first range at 143: offset 11
    // gives 111, the second verse, and offset 43 gives 143, the first range.
    if (at < firstRange) {
        result.First = FFile.Ref24(at);
        result.Position = FFile.U32(at + 3);
    } else {
        result.IsRange = true;
        result.First = FFile.Ref24(at);
        result.Last = FFile.Ref24(at + 3);
        result.Position = FFile.U32(at + 6);
    }
    return result;
}

uint8_t TMapFile::ParagraphWidth() const {
    return FFile.U8(SectionStart(Paragraphs));
}

int32_t TMapFile::ParagraphEntry(int32_t position) const {
    const size_t start = SectionStart(Paragraphs);
    const uint8_t width = FFile.U8(start);
    // This test precedes the position check, so a bad width gives -1 for any position instead of
    // raising.
    if (width != 1 && width != 2 && width != 4) {
        AddAppLog("Bad width of Section-To-Paragraph table: " + std::to_string(width));
        return -1;
    }
    if (position < 0 || position >= TotalPositions())
        FFile.Fail("text position " + std::to_string(position) + " does not exist");
    // The 1 skips the width byte: with width 2, position 10 lies at start + 21.
    const size_t at = start + 1 + width * static_cast<size_t>(position);
    switch (width) {
        case 1:
            return FFile.U8(at);
        case 2:
            return FFile.U16(at);
        default:
            return FFile.I32(at);
    }
}

TDateEntry TMapFile::DateEntry(int32_t i) const {
    const size_t at = RecordOffset(Dates, DateEntrySize, i, TableName(Dates));
    return {FFile.U8(at), FFile.U8(at + 1), FFile.U8(at + 2), FFile.U32(at + 3)};
}

size_t TMapFile::DateItemsStart(int32_t i) const {
    // Item offsets count from the first date entry, behind the section's count.
    return FFile.Add(SectionStart(Dates) + CountSize, DateEntry(i).ItemsOffset);
}

uint32_t TMapFile::DatePosition(int32_t i) const {
    return FFile.U32(DateItemsStart(i));
}

std::vector<TDateItemView> TMapFile::DateItems(int32_t i) const {
    const uint8_t count = DateEntry(i).ItemCount;
    size_t at = DateItemsStart(i);
    std::vector<TDateItemView> items;
    items.reserve(count);
    for (uint8_t k = 0; k < count; ++k) {
        TDateItemView item;
        item.Position = FFile.U32(at);
        item.Caption = FFile.CStr(at + 4);
        // Items vary in length, so each is reached through the one before it. A caption "Noon"
        // makes an item of 4 + 4 + 1 = 9 bytes.
        at += 4 + item.Caption.size() + 1;
        items.push_back(item);
    }
    return items;
}

// Walks the items of the last date entry, whose end is where the years begin; this relies on that
// entry's items being stored last. Without dates the table would begin right behind the count.
size_t TMapFile::YearTableStart() const {
    const int32_t count = DateCount();
    if (count == 0) return SectionStart(Dates) + CountSize;
    const uint8_t items = DateEntry(count - 1).ItemCount;
    size_t at = DateItemsStart(count - 1);
    for (uint8_t k = 0; k < items; ++k) at += 4 + FFile.CStr(FFile.Add(at, 4)).size() + 1;
    return at;
}

uint16_t TMapFile::DateYear(int32_t i) const {
    // Without a year table the answer is 0 for any index, as this comes before the index check.
    if (!FYearTable) return 0;
    CheckIndexIn(FFile, i, DateCount(), TableName(Dates));
    return FFile.U16(FFile.Add(YearTableStart(), 2 * static_cast<size_t>(i)));
}

TTourEntry TMapFile::Tour(int32_t t) const {
    const size_t section = SectionStart(Tours);
    const size_t at = RecordOffset(Tours, TourRecordSize, t, TableName(Tours));
    TTourEntry tour;
    // Head covers the same bytes as Kind and GroupingLevel: read little-endian, its lowest byte is
    // Kind and the next is GroupingLevel.
    tour.Head = FFile.U32(at);
    tour.Kind = FFile.U8(at);
    tour.GroupingLevel = FFile.U8(at + 1);
    tour.Title = FFile.CStr(FFile.Add(section, FFile.U32(at + 4)));
    tour.Image = FFile.CStr(FFile.Add(section, FFile.U32(at + 8)));
    // The block checks its own entries as it is built, so a damaged contents block makes the whole
    // call raise, even for a caller who wants the title.
    tour.Contents = TContentsBlock(FFile, FFile.Add(section, FFile.U32(at + 12)));
    return tour;
}

// The field is the byte place of a table's offset within the section's head: 4 for table A, 8 for
// table B.
size_t TMapFile::StrongsTable(size_t field) const {
    const size_t section = SectionStart(Strongs);
    return FFile.Add(section, FFile.U32(section + field));
}

int32_t TMapFile::StrongsCount() const {
    if (!HasStrongs()) return 0;
    const uint32_t count = FFile.U32(SectionStart(Strongs));
    // One count serves both tables, so both are checked against it, and an index good for one is
    // good for the other.
    FFile.CheckRange(StrongsTable(4), count, StrongsEntrySize);
    FFile.CheckRange(StrongsTable(8), count, StrongsKeySize);
    return AsCount(FFile, count, "Strong's table");
}

TStrongsEntry TMapFile::StrongsEntry(int32_t i) const {
    CheckIndexIn(FFile, i, StrongsCount(), "Strong's table");
    // Goes through the byte-offset lookup so that table A is decoded in one place; entry 3 is
    // offset 21.
    return StrongsEntryAt(static_cast<uint32_t>(StrongsEntrySize * static_cast<size_t>(i)));
}

TStrongsKey TMapFile::StrongsKey(int32_t i) const {
    CheckIndexIn(FFile, i, StrongsCount(), "Strong's key table");
    const size_t at = StrongsTable(8) + StrongsKeySize * static_cast<size_t>(i);
    return {FFile.U32(at), FFile.U32(at + 4)};
}

TStrongsEntry TMapFile::StrongsEntryAt(uint32_t offset) const {
    if (!HasStrongs()) FFile.Fail("section 8 is missing");
    const size_t at = FFile.Add(StrongsTable(4), offset);
    return {FFile.I16(at), FFile.U32(at + 2), FFile.U8(at + 6)};
}

size_t TMapFile::HeadwordEntries() const {
    const size_t section = SectionStart(Headwords);
    return FFile.Add(section, FFile.U32(section + 4));
}

bool TMapFile::HasHeadwords() const {
    // The section test must come first, since SectionStart raises when the file lacks the section.
    return LastSection() >= 9 && FFile.U32(SectionStart(Headwords)) > 0;
}

int32_t TMapFile::HeadwordCount() const {
    if (LastSection() < 9) return 0;
    const uint32_t count = FFile.U32(SectionStart(Headwords));
    // An empty table returns before its entries offset is read, so that offset need not be valid.
    if (count == 0) return 0;
    FFile.CheckRange(HeadwordEntries(), count, HeadwordEntrySize);
    return AsCount(FFile, count, "headword table");
}

THeadwordEntry TMapFile::Headword(int32_t i) const {
    CheckIndexIn(FFile, i, HeadwordCount(), "headword table");
    const size_t first = HeadwordEntries();
    const size_t at = first + HeadwordEntrySize * static_cast<size_t>(i);
    // Headword texts count from the first entry, and so do bookmark names; sync-word group names
    // count from their section's start.
    return {FFile.CStr(FFile.Add(first, FFile.U32(at))), FFile.U32(at + 4)};
}

int32_t TMapFile::SyncGroupCount() const {
    // TableCount raises for a missing section, so the books without one are answered here.
    if (LastSection() < 10) return 0;
    return TableCount(SyncGroups);
}

TSyncWordGroup TMapFile::SyncGroup(int32_t i) const {
    CheckIndexIn(FFile, i, SyncGroupCount(), TableName(SyncGroups));
    const size_t section = SectionStart(SyncGroups);
    const size_t at = section + CountSize + SyncGroupSize * static_cast<size_t>(i);
    return {FFile.CStr(FFile.Add(section, FFile.U32(at))), FFile.U32(at + 4), FFile.U32(at + 8)};
}

size_t TMapFile::BookmarkEntries() const {
    const size_t section = SectionStart(Bookmarks);
    return FFile.Add(section, FFile.U32(section + 4));
}

int32_t TMapFile::BookmarkCount() const {
    if (!HasBookmarks()) return 0;
    const uint32_t count = FFile.U32(SectionStart(Bookmarks));
    if (count == 0) return 0;
    FFile.CheckRange(BookmarkEntries(), count, BookmarkEntrySize);
    return AsCount(FFile, count, "bookmark table");
}

TBookmarkEntry TMapFile::Bookmark(int32_t i) const {
    // BookmarkCount gives 0 when the section is missing or empty, so any index then raises here,
    // before BookmarkEntries reads the section.
    CheckIndexIn(FFile, i, BookmarkCount(), "bookmark table");
    const size_t first = BookmarkEntries();
    const size_t at = first + BookmarkEntrySize * static_cast<size_t>(i);
    return {FFile.CStr(FFile.Add(first, FFile.U32(at))), FFile.U32(at + 4)};
}

}  // namespace orinthe
