// The cross-reference file (".xrf") that the document compiler writes beside a compiled document
// or notes file: which places of the file refer to which verses. This header is the format's one
// description; the writer (WriteXRefFile, over a TTOCCollection) and the reader share its
// constants and record codecs.
//
// Layout (all integers little-endian):
//   0      u32 offset of section 0 (12), u32 offset of section 1 (32), u32 offset of section 2
//          (32 + 672 + 11 x verse records)
//   sec 0  header, 20 bytes: u32 20; byte text encoding of the path texts (2 UTF-8, anything
//          else the 8-bit code page); 3 bytes 0; u32 format version (2; 1 or less is the older
//          format whose encoding comes from the book file); i32 publisher; i32 book
//   sec 1  84 x {u32 offset of the book's first verse record from section 1's start, u32 number
//          of its records} for Bible books 1 to 84; then the verse records, book by book, each
//          book's in (chapter, start verse, end verse) order: byte end verse, byte start verse,
//          byte chapter, u32 offset of its first entry from section 2's start, u32 entry count
//   sec 2  entries in verse-record order: u32 offset of its place record from section 2's
//          start, u32 value; then the place records in ascending place order: i32 place, the
//          path text, a zero byte
//
// A verse record covers start verse..end verse of one chapter. A reference that runs on into
// later chapters has one record per chapter: the first and the middle ones end at
// kXRefChapterEnd (the rest of the chapter), the last one at the reference's end verse (or
// kXRefChapterEnd when it ends at a whole chapter). A reference that ends in another book is not
// recorded.
//
// Pure functions and constants; safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace orinthe {

class TTOCCollection;

inline constexpr uint32_t kXRefSectionCount = 3;
// The section table: three u32 offsets.
inline constexpr uint32_t kXRefSectionTableSize = 12;
inline constexpr uint32_t kXRefHeaderSize = 20;
inline constexpr uint32_t kXRefFormatVersion = 2;
// Text encodings of the path texts.
inline constexpr uint8_t kXRefEncodingAnsi = 0;
inline constexpr uint8_t kXRefEncodingUTF8 = 2;
// Bible books 1 to 84 have a slot in section 1's book table.
inline constexpr int32_t kXRefBookCount = 84;
inline constexpr uint32_t kXRefBookSlotSize = 8;
inline constexpr uint32_t kXRefBookTableSize = kXRefBookCount * kXRefBookSlotSize;  // 672
inline constexpr uint32_t kXRefVerseRecordSize = 11;
inline constexpr uint32_t kXRefEntrySize = 8;
// The end verse of a record that covers the rest of its chapter.
inline constexpr uint8_t kXRefChapterEnd = 255;

// Field offsets of section 0.
namespace XRefHeader {
inline constexpr size_t Size = 0;
inline constexpr size_t Encoding = 4;
inline constexpr size_t Version = 8;
inline constexpr size_t Pub = 12;
inline constexpr size_t Book = 16;
}  // namespace XRefHeader

// Field offsets of a verse record.
namespace XRefVerse {
inline constexpr size_t EndVerse = 0;
inline constexpr size_t StartVerse = 1;
inline constexpr size_t Chapter = 2;
inline constexpr size_t FirstEntry = 3;
inline constexpr size_t EntryCount = 7;
}  // namespace XRefVerse

struct TXRefHeaderRecord {
    uint32_t Size = kXRefHeaderSize;
    uint8_t Encoding = kXRefEncodingAnsi;
    uint32_t Version = kXRefFormatVersion;
    int32_t Pub = 0;
    int32_t Book = 0;
};

struct TXRefVerseRecord {
    uint8_t EndVerse = 0;
    uint8_t StartVerse = 0;
    uint8_t Chapter = 0;
    uint32_t FirstEntry = 0;  // offset from section 2's start (8 bytes per entry)
    uint32_t EntryCount = 0;

    // Whether the record covers verse V of chapter C.
    bool Covers(uint8_t chapter, uint8_t verse) const {
        return chapter == Chapter && StartVerse <= verse && verse <= EndVerse;
    }
};

struct TXRefEntryRecord {
    uint32_t PlaceOffset = 0;  // offset of the place record from section 2's start
    uint32_t Value = 0;
};

// Record codecs: the span must hold the record's size in bytes.
void EncodeXRefHeader(const TXRefHeaderRecord& header, std::span<uint8_t, kXRefHeaderSize> out);
TXRefHeaderRecord DecodeXRefHeader(std::span<const uint8_t, kXRefHeaderSize> bytes);
void EncodeXRefVerseRecord(const TXRefVerseRecord& record,
                           std::span<uint8_t, kXRefVerseRecordSize> out);
TXRefVerseRecord DecodeXRefVerseRecord(std::span<const uint8_t, kXRefVerseRecordSize> bytes);
void EncodeXRefEntry(const TXRefEntryRecord& entry, std::span<uint8_t, kXRefEntrySize> out);
TXRefEntryRecord DecodeXRefEntry(std::span<const uint8_t, kXRefEntrySize> bytes);

// The whole file for a collection; empty when the collection holds no verse record.
std::string BuildXRefFile(const TTOCCollection& collection);
// Writes the collection to xrfFileName (the full name, extension included; see FileTypes.h for
// how it is named) through a temporary file renamed over it. A collection without verse records
// deletes the file instead. Raises platform::EFileError; an old file is then left as it was.
void WriteXRefFile(const std::string& xrfFileName, const TTOCCollection& collection);

}  // namespace orinthe
