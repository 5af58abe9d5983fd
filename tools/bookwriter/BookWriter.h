// The book writer: turns a description of a book, made in code, into its ".dat" and ".map"
// files, laid out byte for byte as the engine's readers read them (engine/Books/BookFiles.h,
// engine/Books/MapFiles.h, whose constants it shares). Tests build every book they read with it,
// and the sample library is made with it.
//
// The writer numbers the units of the text blocks from 0 in block order and opens each with its
// unit anchor; tables refer to units by those numbers. Unit 0 may not carry a verse or range
// entry: readers take position 0 for "not found", so a book begins with a title or introduction. It
// sorts the tables that the format keeps sorted (verses and ranges by reference, the position index
// by position, Strong's numbers, bookmarks and the contents name index) and writes everything else
// in the order given.
//
// WriteBook also writes the book's word index (".idx"), made by bookwriter/IndexBuilder.h from
// the units' text.
//
// Pure functions apart from WriteBook; safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

struct TWriterVersion {
    uint16_t Major = 4;
    uint16_t Minor = 0;
    uint16_t Release = 0;
    uint16_t Build = 0;
};

struct TUnitDesc {
    // The unit's HTML behind its anchor.
    std::string Html;
    // 24-bit references (MakeRef24) of the verse entries that point at this unit.
    std::vector<uint32_t> Verses;
    // {first, last} references of the range entries that point at this unit.
    std::vector<std::pair<uint32_t, uint32_t>> Ranges;
    // The unit's paragraph number; by default the unit's own number.
    std::optional<uint32_t> Paragraph;
    // The unit's words are indexed as title text.
    bool Title = false;
};

struct TTextBlockDesc {
    std::vector<TUnitDesc> Units;
};

// A head block and the text blocks it serves.
struct THeadBlockDesc {
    std::string FirstHead = "<html><head>\r\n";
    std::string SecondHead = "<title>Book</title>\r\n";
    std::string BodyTag = "<body";
    std::vector<TTextBlockDesc> Blocks;
};

struct TContentsEntryDesc {
    // The entry's first field: a text position (in a tour, possibly a contents entry number).
    uint32_t Position = 0;
    uint8_t Level = 1;
    bool Topic = false;
    std::string Name;
    std::string SecondText;
    // By default the nearest entry before it with a lower level, or top level.
    std::optional<uint32_t> Parent;
};

struct TGroupDesc {
    std::string Name;
    uint32_t First = 0;
    uint32_t Last = 0;
};

struct TContentsDesc {
    std::vector<TContentsEntryDesc> Entries;
    std::vector<TGroupDesc> Groups;
};

struct TDateItemDesc {
    uint32_t Position = 0;
    std::string Caption;
};

struct TDateDesc {
    uint8_t Month = 1;
    uint8_t Day = 1;
    uint16_t Year = 0;
    std::vector<TDateItemDesc> Items;
};

struct TTourDesc {
    uint8_t Kind = 0;
    uint8_t GroupingLevel = 1;
    std::string Title;
    std::string Image;
    TContentsDesc Contents;
};

struct TStrongsTagDesc {
    int16_t Number = 0;  // Greek as is, Hebrew as ~number
    uint8_t Suffix = ' ';
    uint32_t Position = 0;
    // The key position of table B; by default the tag's position.
    std::optional<uint32_t> KeyPosition;
};

struct THeadwordDesc {
    std::string Text;
    uint32_t Position = 0;
};

struct TBookmarkDesc {
    std::string Name;
    uint32_t Position = 0;
};

struct TBookDesc {
    // The header.
    int32_t Pub = 1;
    int32_t Book = 1;
    uint8_t FileKind = 0;
    TWriterVersion Version;
    uint16_t Level = 5;
    bool UTF8 = false;
    // The book record; its numbers default to the header's.
    std::optional<int32_t> RecordPub;
    std::optional<int32_t> RecordBook;
    bool Compressed = false;
    TBookType BookType = TBookType::btLiterature;

    // The text: block 0 is the first head block.
    std::vector<THeadBlockDesc> HeadBlocks;

    // The map tables.
    TContentsDesc Contents;
    // 1, 2 or 4 (any other value is written as asked); 0 picks the smallest that holds every
    // paragraph number.
    uint8_t ParagraphWidth = 0;
    std::vector<TDateDesc> Dates;
    // By default written for writer versions from 3.7.0.0 on.
    std::optional<bool> YearTable;
    std::vector<TTourDesc> Tours;
    std::vector<TStrongsTagDesc> Strongs;
    std::vector<THeadwordDesc> Headwords;
    std::vector<TGroupDesc> HeadwordGroups;
    std::vector<TBookmarkDesc> Bookmarks;
    // At least this many map sections (8 to 12); the tables given may need more.
    int32_t MinMapSections = 8;
};

// The bytes of both files, with where their sections begin.
struct TBookFiles {
    std::string Dat;
    std::string Map;
    std::vector<size_t> DatSections;   // file offsets of sections 0..2
    std::vector<size_t> MapSections;   // file offsets of every section
    std::vector<size_t> BlockOffsets;  // file offsets of every block, and of the end of the last
};

// The number of units (text positions) of the book.
int32_t UnitCount(const TBookDesc& book);

// Lays the book out. Raises std::invalid_argument for a book without a head block or with a
// verse or range entry at unit 0.
TBookFiles BuildBookFiles(const TBookDesc& book);

// Writes the ".dat", ".map" and ".idx" files beside FileName (its extension replaced), each to a
// temporary file renamed over the old one. Returns the ".dat" file name. Raises
// platform::EFileError, and EIndexWriteError for text the word index cannot code.
std::string WriteBook(const TBookDesc& book, const std::string& fileName);
// Writes already built ".dat" and ".map" files the same way.
std::string WriteBookFiles(const TBookFiles& files, const std::string& fileName);

}  // namespace orinthe
