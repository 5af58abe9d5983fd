// The book file header and the text file. Every ".dat" and ".idx" file begins with the same
// 22-byte header and a table of section offsets; TBookFileHeader reads the header and
// BookFileSectionOffset the table. TTextFile reads a ".dat" file in place: the book record, the
// head-block list, the block table, and each block, stored or as one zlib stream. TBlockCache
// keeps the one inflated block of a compressed book.
//
// Layout of a ".dat" file (little-endian):
//   0      header (kBookFileHeaderSize bytes)
//   22     u32 offsets of sections 0..2, counted from the start of the file
//   sec 0  book record: u32 publisher, u32 book, u32 compressed flag, byte book type
//   sec 1  ascending u32 numbers of the head blocks; section 2 follows it directly
//   sec 2  block table: {u32 offset from the table's start, u32 unpacked size} per block and one
//          more entry that ends the last block; the blocks follow the table
//   head block: u32 head end, u32 body start, first head part [8, head end), second head part
//          [head end, body start), body tag [body start, size) without its closing ">"
//
// TTextFile is immutable after construction and may be shared between threads; a TBlockCache
// belongs to one reader and one thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Books/ByteViews.h"
#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

// A reader refuses files of a higher format level.
inline constexpr uint16_t kBookFileMaxLevel = 5;
// Section numbers are taken modulo this many.
inline constexpr uint32_t kBookFileSectionMask = 127;
// Where the section table of a ".dat" or ".idx" file begins.
inline constexpr size_t kBookFileSectionTable = kBookFileHeaderSize;
// The message of a book file written for a newer program.
inline constexpr const char* kNeedsUpdrellMessage =
    "To open this book, you must first perform a Updrell (see Help | Check for updates)";

// Field offsets of the book file header.
namespace BookHeader {
inline constexpr size_t Pub = 0;
inline constexpr size_t Book = 4;
inline constexpr size_t Kind = 8;
inline constexpr size_t VersionHigh = 9;
inline constexpr size_t VersionLow = 13;
inline constexpr size_t Level = 17;
inline constexpr size_t Reserved = 19;
inline constexpr size_t UTF8Flag = 21;
}  // namespace BookHeader

// The head block's split points.
inline constexpr size_t kHeadBlockPartsStart = 8;

struct TBookFileHeader {
    int32_t Pub = 0;
    int32_t Book = 0;
    uint8_t Kind = 0;
    uint32_t VersionHigh = 0;  // major shl 16 or minor
    uint32_t VersionLow = 0;   // release shl 16 or build
    uint16_t Level = 0;
    uint16_t Reserved = 0;
    uint8_t UTF8Flag = 0;
    std::array<uint8_t, kBookFileHeaderSize> Bytes{};

    // Raises EBookReadError when the file is shorter than a header.
    static TBookFileHeader Read(const TByteView& file);

    int CompareVersion(uint8_t major, uint8_t minor, uint8_t release, uint8_t build) const {
        return CompareBookFileVersion(Bytes, major, minor, release, build);
    }
    bool IsUTF8() const { return IsUTF8BookHeader(Bytes); }
};

// The file offset of section n (n taken modulo 128) of a ".dat" or ".idx" file, checked to lie
// inside the file.
size_t BookFileSectionOffset(const TByteView& file, uint32_t n);

// The three parts of a head block, each pointing into the block's bytes.
struct THeadBlockParts {
    std::string_view FirstHead;   // [8, head end)
    std::string_view SecondHead;  // [head end, body start)
    std::string_view BodyTag;     // [body start, size)
};

class TTextFile;

// The one unpacked block of a compressed book.
class TBlockCache {
  public:
    // Forgets the cached block; the buffer is kept.
    void Reset() { FBlock = -1; }
    // Block i of the file, inflated unless it is the cached one. The bytes stay valid until the
    // next Get or Reset.
    std::span<const uint8_t> Get(const TTextFile& file, int32_t i);

    int32_t CachedBlock() const { return FBlock; }
    // How many blocks have been inflated so far.
    int64_t InflateCount() const { return FInflateCount; }

  private:
    std::vector<uint8_t> FBuffer;
    int32_t FBlock = -1;
    int64_t FInflateCount = 0;
};

class TTextFile {
  public:
    // Reads and checks the header, the section table, the book record and the bounds of the
    // head-block list and the block table. Raises EBookReadError (NeedsNewerProgram) for a format
    // level above 5 and (DamagedFile) for a layout outside the file.
    explicit TTextFile(TByteView file);

    const TByteView& View() const { return FFile; }
    const TBookFileHeader& Header() const { return FHeader; }
    bool IsUTF8() const { return FHeader.IsUTF8(); }
    int CompareVersion(uint8_t major, uint8_t minor, uint8_t release, uint8_t build) const {
        return FHeader.CompareVersion(major, minor, release, build);
    }

    // The book record (section 0).
    int32_t FilePubNum() const { return FFilePub; }
    int32_t FileBookNum() const { return FFileBook; }
    bool Compressed() const { return FCompressed; }
    uint8_t BookType() const { return FBookType; }

    // The head-block list (section 1).
    int32_t HeadBlockListCount() const { return FHeadListCount; }
    uint32_t HeadBlockListEntry(int32_t k) const;
    // The head block that serves block n: the greatest list entry not above n, the first entry
    // when n is below it, 0 when the list is empty.
    int32_t HeadBlockOf(int32_t n) const;
    bool IsHeadBlock(int32_t n) const { return HeadBlockOf(n) == n; }

    // The block table (section 2). Block numbers must satisfy 0 <= i < BlockCount(), else
    // EInternalException "Assertion failure".
    int32_t BlockCount() const { return FBlockCount; }
    // Offset of the block counted from the start of the block table.
    uint32_t BlockOffset(int32_t i) const;
    // The block's length after unpacking (for a stored block, its length).
    uint32_t BlockSize(int32_t i) const;
    // The block's length in the file.
    uint32_t StoredLength(int32_t i) const;
    // The block's bytes as they lie in the file, checked against the file.
    std::span<const uint8_t> StoredBytes(int32_t i) const;

    // The bytes of block i: in place for a stored book, through the cache for a compressed one.
    std::span<const uint8_t> GetBlock(int32_t i, TBlockCache& cache) const;

    // Splits a head block into its parts; raises EBookReadError when its split points lie
    // outside it or out of order.
    THeadBlockParts HeadBlockParts(std::span<const uint8_t> headBlock, int32_t h) const;
    // Appends bytes [8, head end) of head block h to Destination; returns their number.
    size_t HeadPartCopy(int32_t h, TBlockCache& cache, std::string& destination) const;
    // Appends bytes [body start, size) of head block h to Destination; returns their number.
    size_t BodyTagCopy(int32_t h, TBlockCache& cache, std::string& destination) const;

  private:
    void CheckBlockNumber(int32_t i) const;
    [[noreturn]] void Fail(const std::string& problem) const { FFile.Fail(problem); }

    TByteView FFile;
    TBookFileHeader FHeader;
    int32_t FFilePub = 0;
    int32_t FFileBook = 0;
    bool FCompressed = false;
    uint8_t FBookType = 0;
    size_t FHeadList = 0;
    int32_t FHeadListCount = 0;
    size_t FBlockTable = 0;
    int32_t FBlockCount = 0;
};

}  // namespace orinthe
