// The map file: every table by which a book is navigated, read in place from the mapped ".map"
// file. Each accessor reads the file afresh through the checked byte view and copies nothing but
// the fields it returns; texts are views into the mapping and stay valid while any TMapFile or
// TByteView of the file lives. A value that points outside the file, or an index outside its
// table, raises EBookReadError naming the file.
//
// Layout (little-endian): a table of u32 section offsets at byte 0, counted from the start of
// the file; section 0 begins right behind it, so the table has (entry 0) / 4 entries. Section n
// lies at entry (n and 127). Sections 0 to 7 are always present; 8 (Strong's numbers), 9 and 10
// (headwords and their sync-word groups) and 11 (named bookmarks) only in some books. The record
// layouts are given with the constants below.
//
// TMapFile and TContentsBlock are immutable and may be read from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/Books/BookFiles.h"
#include "engine/Books/ByteViews.h"

namespace orinthe {

namespace MapFormat {
// Section numbers.
inline constexpr uint32_t Positions = 0;      // u32 total; i32 last position per block
inline constexpr uint32_t Contents = 1;       // a contents block
inline constexpr uint32_t Verses = 2;         // u32 n; n x {ref24, u32 position}
inline constexpr uint32_t Ranges = 3;         // u32 n; n x {ref24 first, ref24 last, u32 pos}
inline constexpr uint32_t PositionIndex = 4;  // u32 n; n x {u32 position, u32 offset from sec 2}
inline constexpr uint32_t Paragraphs = 5;     // byte width; one entry of that width per position
inline constexpr uint32_t Dates = 6;          // u32 n; n x date entry; items; u16 years
inline constexpr uint32_t Tours = 7;          // u32 t; t x tour record; texts; contents blocks
inline constexpr uint32_t Strongs = 8;        // u32 n, u32 table A, u32 table B
inline constexpr uint32_t Headwords = 9;      // u32 n, u32 entries
inline constexpr uint32_t SyncGroups = 10;    // u32 g; g x {name offset, first, last}
inline constexpr uint32_t Bookmarks = 11;     // u32 n, u32 entries
inline constexpr uint32_t RequiredSections = 8;

// Record sizes.
// Contents entry: u32 position, u32 parent, byte level, byte flags, u32 name offset from the
// block's start. Behind the entries: u32 x n name index, then "name\0second\0" per entry, then
// u32 g and g groups {u32 name offset from the first group record, u32 first, u32 last}.
inline constexpr size_t ContentsEntrySize = 14;
inline constexpr size_t ContentsGroupSize = 12;
inline constexpr size_t VerseEntrySize = 7;
inline constexpr size_t RangeEntrySize = 10;
inline constexpr size_t PositionIndexEntrySize = 8;
// Date entry: byte month, byte day, byte item count, u32 items offset from the first entry.
// Items: u32 position, caption ending in a zero byte.
inline constexpr size_t DateEntrySize = 7;
// Tour record: byte kind, byte grouping level, 2 bytes unused, u32 title offset, u32 image file
// name offset, u32 contents block offset, each counted from the start of section 7.
inline constexpr size_t TourRecordSize = 16;
// Table A: i16 number (Hebrew as its complement), u32 position, byte suffix (space for none).
inline constexpr size_t StrongsEntrySize = 7;
// Table B: u32 key position, u32 offset of a table A entry from table A's start.
inline constexpr size_t StrongsKeySize = 8;
// Headword entry: u32 text offset from the first entry, u32 position.
inline constexpr size_t HeadwordEntrySize = 8;
// Sync-word group: u32 name offset from the start of section 10, u32 first, u32 last headword.
inline constexpr size_t SyncGroupSize = 12;
// Bookmark entry: u32 name offset from the first entry, u32 position; sorted by name.
inline constexpr size_t BookmarkEntrySize = 8;

// The parent of a top-level contents entry.
inline constexpr uint32_t TopLevelParent = 0xFFFF;
// Contents entry flag: the entry is a topic (a headword of the book).
inline constexpr uint8_t TopicFlag = 0x01;
// A last reference with verse 0 reaches to the end of its chapter.
inline constexpr uint32_t ChapterEndVerse = 255;
// Writers from this version on add the year table behind the dates.
inline constexpr uint8_t YearTableVersion[4] = {3, 7, 0, 0};
// The u32 record count at the start of a counted section.
inline constexpr size_t CountSize = 4;

// The record size of the sections that begin with a count of records; 0 for the others.
constexpr size_t RecordSizeOf(uint32_t section) {
    switch (section) {
        case Verses:
            return VerseEntrySize;
        case Ranges:
            return RangeEntrySize;
        case PositionIndex:
            return PositionIndexEntrySize;
        case Dates:
            return DateEntrySize;
        case Tours:
            return TourRecordSize;
        case SyncGroups:
            return SyncGroupSize;
        default:
            return 0;
    }
}

constexpr const char* TableName(uint32_t section) {
    switch (section) {
        case Verses:
            return "verse table";
        case Ranges:
            return "verse-range table";
        case PositionIndex:
            return "position index";
        case Dates:
            return "date table";
        case Tours:
            return "tour table";
        case SyncGroups:
            return "sync-word group table";
        default:
            return "table";
    }
}
}  // namespace MapFormat

// The 24-bit value of a verse reference; the low 24 bits of a TVerseRef.
inline constexpr uint32_t MakeRef24(uint32_t book, uint32_t chapter, uint32_t verse) {
    return (book << 16) | (chapter << 8) | verse;
}
inline constexpr uint8_t Ref24Book(uint32_t ref) {
    return static_cast<uint8_t>(ref >> 16);
}
inline constexpr uint8_t Ref24Chapter(uint32_t ref) {
    return static_cast<uint8_t>(ref >> 8);
}
inline constexpr uint8_t Ref24Verse(uint32_t ref) {
    return static_cast<uint8_t>(ref);
}

struct TContentsEntry {
    uint32_t Position = 0;
    uint32_t Parent = MapFormat::TopLevelParent;
    uint8_t Level = 0;
    uint8_t Flags = 0;
    uint32_t NameOffset = 0;

    bool IsTopic() const { return (Flags & MapFormat::TopicFlag) != 0; }
    bool IsTopLevel() const { return Parent == MapFormat::TopLevelParent; }
};

struct TContentsGroup {
    std::string_view Name;
    uint32_t First = 0;
    uint32_t Last = 0;
};

// A table of contents: the book's (section 1) or a tour's.
class TContentsBlock {
  public:
    // A block without entries.
    TContentsBlock() = default;
    // The block at Offset of the file; checks that its entries and name index lie in the file.
    TContentsBlock(const TByteView& file, size_t offset);

    size_t Offset() const { return FOffset; }
    int32_t Count() const { return FCount; }
    TContentsEntry Entry(int32_t n) const;
    uint32_t EntryPosition(int32_t n) const { return Entry(n).Position; }
    // The entry's name and the second text behind the name's zero byte.
    std::string_view EntryName(int32_t n) const;
    std::string_view EntrySecondText(int32_t n) const;
    // The entry number at place k of the name index (entries sorted by name,
    // case-insensitively for ASCII letters).
    uint32_t NameIndex(int32_t k) const;

    // The sync-word groups behind the last entry's texts.
    int32_t GroupCount() const;
    TContentsGroup Group(int32_t g) const;

  private:
    void CheckIndex(int32_t n, int32_t count, const char* table) const;
    // Offset of the group count.
    size_t GroupTable() const;

    TByteView FFile;
    size_t FOffset = 0;
    int32_t FCount = 0;
};

struct TVerseEntry {
    uint32_t Ref = 0;  // 24-bit reference
    uint32_t Position = 0;
};

struct TRangeEntry {
    uint32_t First = 0;  // 24-bit references
    uint32_t Last = 0;   // as stored; verse 0 reaches to the chapter's end
    uint32_t Position = 0;

    // Last with verse 0 read as 255, for comparisons.
    uint32_t LastForCompare() const {
        return Ref24Verse(Last) == 0 ? Last | MapFormat::ChapterEndVerse : Last;
    }
    bool Contains(uint32_t ref) const { return First <= ref && ref <= LastForCompare(); }
};

struct TPositionIndexEntry {
    uint32_t Position = 0;
    uint32_t Offset = 0;  // of a verse or range entry, from the first byte of section 2
};

// The verse or range entry that a position-index entry designates.
struct TIndexedVerse {
    bool IsRange = false;
    uint32_t First = 0;
    uint32_t Last = 0;  // 0 for a verse entry; as stored for a range entry
    uint32_t Position = 0;
};

struct TDateEntry {
    uint8_t Month = 0;
    uint8_t Day = 0;
    uint8_t ItemCount = 0;
    uint32_t ItemsOffset = 0;  // from the first date entry
};

struct TDateItemView {
    uint32_t Position = 0;
    std::string_view Caption;
};

struct TTourEntry {
    uint32_t Head = 0;  // the record's first four bytes: kind, grouping level, two unused bytes
    uint8_t Kind = 0;
    uint8_t GroupingLevel = 0;
    std::string_view Title;
    std::string_view Image;
    TContentsBlock Contents;
};

struct TStrongsEntry {
    int16_t Number = 0;  // Greek as is, Hebrew as the complement of its number
    uint32_t Position = 0;
    uint8_t Suffix = ' ';
};

struct TStrongsKey {
    uint32_t KeyPosition = 0;
    uint32_t EntryOffset = 0;  // from table A's start
};

struct THeadwordEntry {
    std::string_view Text;
    uint32_t Position = 0;
};

struct TSyncWordGroup {
    std::string_view Name;  // code-page text
    uint32_t First = 0;
    uint32_t Last = 0;
};

struct TBookmarkEntry {
    std::string_view Name;
    uint32_t Position = 0;
};

class TMapFile {
  public:
    // Checks the section table. TextHeader is the book's ".dat" header, whose writer version
    // tells whether the dates have a year table.
    TMapFile(TByteView file, const TBookFileHeader& textHeader);

    const TByteView& View() const { return FFile; }

    // The section table.
    int32_t SectionCount() const { return FSectionCount; }
    int32_t LastSection() const { return FSectionCount - 1; }
    bool HasSection(uint32_t n) const {
        return (n & kBookFileSectionMask) < uint32_t(FSectionCount);
    }
    // The file offset of section n (n taken modulo 128); raises when the file lacks it.
    size_t SectionStart(uint32_t n) const;

    // Section 0.
    int32_t TotalPositions() const;
    // The last text position of block i; a head block holds the value of the block before it.
    int32_t LastPositionOfBlock(int32_t i) const;

    // Section 1.
    TContentsBlock Contents() const { return {FFile, SectionStart(MapFormat::Contents)}; }

    // Sections 2 to 4.
    int32_t VerseCount() const { return TableCount(MapFormat::Verses); }
    TVerseEntry VerseEntry(int32_t i) const;
    int32_t RangeCount() const { return TableCount(MapFormat::Ranges); }
    TRangeEntry RangeEntry(int32_t i) const;
    int32_t PositionIndexCount() const { return TableCount(MapFormat::PositionIndex); }
    TPositionIndexEntry PositionIndexEntry(int32_t i) const;
    // The positions of the position index, for searches that read many: the table is found and
    // checked once, each read is still checked against the file.
    class TIndexPositions {
      public:
        int32_t Count() const { return FCount; }
        // The position of entry i (0..Count-1).
        uint32_t operator[](int32_t i) const {
            return FFile->U32(FStart + MapFormat::PositionIndexEntrySize * static_cast<size_t>(i));
        }

      private:
        friend class TMapFile;
        TIndexPositions(const TByteView& file, size_t start, int32_t count)
            : FFile(&file), FStart(start), FCount(count) {}
        const TByteView* FFile;
        size_t FStart;
        int32_t FCount;
    };
    TIndexPositions IndexPositions() const {
        const int32_t count = PositionIndexCount();
        return {FFile, SectionStart(MapFormat::PositionIndex) + MapFormat::CountSize, count};
    }
    // The entry that position-index entry i designates: an offset before the first range entry
    // is a verse entry, any other a range entry.
    TIndexedVerse IndexedVerse(int32_t i) const;

    // Section 5: the paragraph of a text position, or -1 when the table's width is not 1, 2 or
    // 4 (logged as "Bad width of Section-To-Paragraph table: " and the width).
    uint8_t ParagraphWidth() const;
    int32_t ParagraphEntry(int32_t position) const;

    // Section 6.
    int32_t DateCount() const { return TableCount(MapFormat::Dates); }
    TDateEntry DateEntry(int32_t i) const;
    // The position of the entry's first item.
    uint32_t DatePosition(int32_t i) const;
    std::vector<TDateItemView> DateItems(int32_t i) const;
    // Whether the dates carry a year table (writers from 3.7.0.0 on).
    bool HasYearTable() const { return FYearTable; }
    // The year of date entry i; 0 when the book has no year table.
    uint16_t DateYear(int32_t i) const;

    // Section 7.
    int32_t TourCount() const { return TableCount(MapFormat::Tours); }
    TTourEntry Tour(int32_t t) const;

    // Section 8 (present when the last section number is above 7).
    bool HasStrongs() const { return LastSection() > 7; }
    int32_t StrongsCount() const;
    // Table A entry i, table B entry i, and the table A entry at a byte offset from its start.
    TStrongsEntry StrongsEntry(int32_t i) const;
    TStrongsKey StrongsKey(int32_t i) const;
    TStrongsEntry StrongsEntryAt(uint32_t offset) const;

    // Section 9 (used when the last section number is at least 9 and it has entries).
    bool HasHeadwords() const;
    int32_t HeadwordCount() const;
    THeadwordEntry Headword(int32_t i) const;

    // Section 10; no groups when the file lacks it.
    int32_t SyncGroupCount() const;
    TSyncWordGroup SyncGroup(int32_t i) const;

    // Section 11 (present when the last section number is above 10).
    bool HasBookmarks() const { return LastSection() > 10; }
    int32_t BookmarkCount() const;
    TBookmarkEntry Bookmark(int32_t i) const;

    // Raises the damaged-file error of entry I missing from a table of Count entries.
    [[noreturn]] [[gnu::cold]] static void NoSuchEntry(const TByteView& file, int32_t i,
                                                       int32_t count, const char* table);

  private:
    // The u32 count at the start of a section, checked against Count records of Size bytes.
    int32_t TableCount(uint32_t section) const;
    // The sections behind those the constructor keeps, and the cold failures of the lookups.
    uint32_t LaterSectionStart(uint32_t section) const;
    [[noreturn]] [[gnu::cold]] void MissingSection(uint32_t section) const;
    [[noreturn]] [[gnu::cold]] void TableTooLong(const char* table) const;
    [[noreturn]] [[gnu::cold]] void NoSuchBlock(int32_t i) const;
    size_t RecordOffset(uint32_t section, size_t recordSize, int32_t i, const char* table) const;
    // The offset of the first item of date entry i.
    size_t DateItemsStart(int32_t i) const;
    // Table A and table B of section 8.
    size_t StrongsTable(size_t field) const;
    size_t HeadwordEntries() const;
    size_t BookmarkEntries() const;
    size_t YearTableStart() const;

    TByteView FFile;
    int32_t FSectionCount = 0;
    // The offsets of the first sections, read by the constructor's check of the table.
    std::array<uint32_t, 12> FStarts{};
    bool FYearTable = false;
};

// The lookups under every binary search of the verse and block tables, inline.

inline size_t TMapFile::SectionStart(uint32_t n) const {
    const uint32_t section = n & kBookFileSectionMask;
    if (section < FStarts.size() && HasSection(section)) [[likely]]
        return FStarts[section];
    return LaterSectionStart(section);
}

inline int32_t TMapFile::TableCount(uint32_t section) const {
    const size_t start = SectionStart(section);
    const uint32_t count = FFile.U32(start);
    FFile.CheckRange(start + MapFormat::CountSize, count, MapFormat::RecordSizeOf(section));
    if (count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) [[unlikely]]
        TableTooLong(MapFormat::TableName(section));
    return static_cast<int32_t>(count);
}

inline size_t TMapFile::RecordOffset(uint32_t section, size_t recordSize, int32_t i,
                                     const char* table) const {
    const int32_t count = TableCount(section);
    if (i < 0 || i >= count) [[unlikely]]
        NoSuchEntry(FFile, i, count, table);
    return SectionStart(section) + MapFormat::CountSize + recordSize * static_cast<size_t>(i);
}

inline int32_t TMapFile::TotalPositions() const {
    const uint32_t count = FFile.U32(SectionStart(MapFormat::Positions));
    if (count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) [[unlikely]]
        TableTooLong("position count");
    return static_cast<int32_t>(count);
}

inline int32_t TMapFile::LastPositionOfBlock(int32_t i) const {
    if (i < 0) [[unlikely]]
        NoSuchBlock(i);
    return FFile.I32(SectionStart(MapFormat::Positions) + MapFormat::CountSize +
                     4 * static_cast<size_t>(i));
}

inline TVerseEntry TMapFile::VerseEntry(int32_t i) const {
    using namespace MapFormat;
    const size_t at = RecordOffset(Verses, VerseEntrySize, i, TableName(Verses));
    return {FFile.Ref24(at), FFile.U32(at + 3)};
}

inline TRangeEntry TMapFile::RangeEntry(int32_t i) const {
    using namespace MapFormat;
    const size_t at = RecordOffset(Ranges, RangeEntrySize, i, TableName(Ranges));
    return {FFile.Ref24(at), FFile.Ref24(at + 3), FFile.U32(at + 6)};
}

inline TPositionIndexEntry TMapFile::PositionIndexEntry(int32_t i) const {
    using namespace MapFormat;
    const size_t at =
        RecordOffset(PositionIndex, PositionIndexEntrySize, i, TableName(PositionIndex));
    return {FFile.U32(at), FFile.U32(at + 4)};
}

}  // namespace orinthe
