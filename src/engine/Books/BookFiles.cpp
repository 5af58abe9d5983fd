/*
 * Parses a mapped book file and hands out its blocks. The TTextFile constructor resolves the
 * section offsets once; the other methods then compute addresses from FHeadList and FBlockTable.
 * GetBlock returns bytes of the mapping for a stored book, while for a compressed one it goes
 * through TBlockCache::Get, which asks the file for the size and the stored bytes and inflates
 * them with TInflater. Contradictions in the file raise EBookReadError through the view; a block
 * or list number out of range raises EInternalException.
 */
#include "engine/Books/BookFiles.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "engine/Books/ByteCodings.h"
#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {
namespace {

// Book record fields, from the start of section 0.
constexpr size_t kRecordPub = 0;
constexpr size_t kRecordBook = 4;
constexpr size_t kRecordCompressed = 8;
constexpr size_t kRecordBookType = 12;
constexpr size_t kRecordSize = 13;

constexpr size_t kBlockEntrySize = 8;

// Deflate cannot pack more than 1032 bytes into one; a size field beyond that is a lie that
// must not decide how much memory we take.
constexpr uint64_t kMaxInflateRatio = 1032;
// Keeps tiny streams from being refused by the ratio alone: 10 stored bytes may claim up to 10 *
// 1032 + 4096 = 14416 bytes.
constexpr uint64_t kInflateSlack = 4096;

// Checks nothing: the caller ensures from <= to <= bytes.size(), as HeadBlockParts does.
std::string_view AsText(std::span<const uint8_t> bytes, size_t from, size_t to) {
    return {reinterpret_cast<const char*>(bytes.data()) + from, to - from};
}

std::span<const uint8_t> AsSpan(std::string_view bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// Ends the inflate stream on every way out.
class TInflater {
  public:
    TInflater() = default;
    ~TInflater() {
        // Only a stream that inflateInit accepted has state to release.
        if (FReady) inflateEnd(&FStream);
    }
    // Two copies would both call inflateEnd on the same zlib state.
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;

    // Inflates Source into Target in one call; returns an empty text on success, else the
    // problem.
    std::string Run(std::span<const uint8_t> source, std::span<uint8_t> target) {
        // Run is meant for one call per object; a second inflateInit would drop the live state
        // without freeing it.
        if (inflateInit(&FStream) != Z_OK) return "ZLib error: cannot start to inflate";
        FReady = true;
        // zlib declares next_in without const but does not write to the input.
        FStream.next_in = const_cast<Bytef*>(source.data());
        FStream.avail_in = static_cast<uInt>(source.size());
        FStream.next_out = target.data();
        FStream.avail_out = static_cast<uInt>(target.size());
        // The whole input and the whole target are there at once, so a sound stream must reach
        // Z_STREAM_END in this single call.
        const int result = inflate(&FStream, Z_FINISH);
        if (result == Z_STREAM_END) {
            // A stream can end properly and still fall short of the size in the block table, which
            // would leave the rest of the target without data.
            if (FStream.total_out != target.size())
                return "ZLib error: the block unpacks to " + std::to_string(FStream.total_out) +
                       " bytes instead of " + std::to_string(target.size());
            return {};
        }
        if (result == Z_OK || result == Z_BUF_ERROR) {
            // A full target means the stream did not end within the claimed size; room left over
            // means the input ran out first.
            if (FStream.avail_out == 0) return "ZLib error: target buffer may be too small";
            return "ZLib error: the block's stream is cut short";
        }
        // zlib leaves msg null for some errors; zError then gives the general text for the code.
        return std::string("ZLib error: ") + (FStream.msg ? FStream.msg : zError(result));
    }

  private:
    z_stream FStream{};
    bool FReady = false;
};

}  // namespace

TBookFileHeader TBookFileHeader::Read(const TByteView& file) {
    if (file.Size() < kBookFileHeaderSize)
        file.Fail("it is shorter than its " + std::to_string(kBookFileHeaderSize) + "-byte header");
    TBookFileHeader h;
    h.Pub = file.I32(BookHeader::Pub);
    h.Book = file.I32(BookHeader::Book);
    h.Kind = file.U8(BookHeader::Kind);
    h.VersionHigh = file.U32(BookHeader::VersionHigh);
    h.VersionLow = file.U32(BookHeader::VersionLow);
    h.Level = file.U16(BookHeader::Level);
    h.Reserved = file.U16(BookHeader::Reserved);
    h.UTF8Flag = file.U8(BookHeader::UTF8Flag);
    // The raw bytes are kept because CompareVersion and IsUTF8 work on them, not on the decoded
    // fields.
    const std::string_view bytes = file.Bytes(0, kBookFileHeaderSize);
    std::copy(bytes.begin(), bytes.end(), h.Bytes.begin());
    return h;
}

size_t BookFileSectionOffset(const TByteView& file, uint32_t n) {
    // Section 130 becomes 130 & 127 = 2, whose entry lies 8 bytes into the table.
    const uint32_t section = n & kBookFileSectionMask;
    const size_t offset = file.U32(kBookFileSectionTable + 4 * size_t{section});
    // An offset equal to the file size passes, so callers still check whatever they read there.
    if (offset > file.Size())
        file.Fail("section " + std::to_string(section) + " begins past the end of the file");
    return offset;
}

std::span<const uint8_t> TBlockCache::Get(const TTextFile& file, int32_t i) {
    // Without i >= 0, a request for block -1 would match the empty cache's mark and return old
    // bytes instead of raising.
    if (i == FBlock && i >= 0) return {FBuffer.data(), FBuffer.size()};
    // BlockSize checks the block number before it reads the size.
    const uint32_t size = file.BlockSize(i);
    const std::span<const uint8_t> stored = file.StoredBytes(i);
    // The buffer is about to be overwritten. Should anything below throw, the cache must not go on
    // offering the old block number with spoiled bytes.
    FBlock = -1;
    if (size > stored.size() * kMaxInflateRatio + kInflateSlack)
        file.View().Fail("block " + std::to_string(i) + " claims " + std::to_string(size) +
                         " bytes, more than its stream can hold");
    FBuffer.resize(size);
    // zlib wants somewhere to write even when nothing is to be written.
    uint8_t spare = 0;
    std::span<uint8_t> target =
        size == 0 ? std::span<uint8_t>(&spare, 0) : std::span<uint8_t>(FBuffer.data(), size);
    // Counted before the attempt, so a block that fails to inflate is included.
    ++FInflateCount;
    const std::string problem = TInflater().Run(stored, target);
    if (!problem.empty()) file.View().Fail("block " + std::to_string(i) + ": " + problem);
    // Set only after success, which makes the buffer valid for the next Get of the same block.
    FBlock = i;
    return {FBuffer.data(), FBuffer.size()};
}

TTextFile::TTextFile(TByteView file) : FFile(std::move(file)) {
    FHeader = TBookFileHeader::Read(FFile);
    // A newer program may lay the file out differently: refuse it before reading the layout.
    if (FHeader.Level > kBookFileMaxLevel)
        throw EBookReadError(kNeedsUpdrellMessage, EBookReadError::NeedsNewerProgram);

    const size_t record = BookFileSectionOffset(FFile, 0);
    FFile.CheckRange(record, 1, kRecordSize);
    FFilePub = FFile.I32(record + kRecordPub);
    FFileBook = FFile.I32(record + kRecordBook);
    FCompressed = FFile.U32(record + kRecordCompressed) != 0;
    FBookType = FFile.U8(record + kRecordBookType);

    FHeadList = BookFileSectionOffset(FFile, 1);
    FBlockTable = BookFileSectionOffset(FFile, 2);
    if (FBlockTable < FHeadList) Fail("the block table lies before the head-block list");
    // The list has no count of its own: it fills the space up to the block table. With the list at
    // 100 and the table at 120 there are 5 entries. Both offsets are within the file, so every
    // entry is too.
    const size_t headCount = (FBlockTable - FHeadList) / 4;
    if (headCount > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        Fail("the head-block list is too long");
    FHeadListCount = static_cast<int32_t>(headCount);

    const uint32_t firstOffset = FFile.U32(FBlockTable);
    // The first block follows the table directly, so its offset is also the table's size. An
    // offset of 32 means 4 entries: 3 blocks and the closing one. Below 16 there is no room for
    // one block and the closing entry.
    if (firstOffset < 2 * kBlockEntrySize) Fail("the block table holds no block");
    FBlockCount = static_cast<int32_t>(firstOffset / kBlockEntrySize - 1);
    // Covers the closing entry as well, which StoredLength reads for the last block.
    FFile.CheckRange(FBlockTable, static_cast<size_t>(FBlockCount) + 1, kBlockEntrySize);
}

uint32_t TTextFile::HeadBlockListEntry(int32_t k) const {
    if (k < 0 || k >= FHeadListCount)
        throw EInternalException("Assertion failure (BookFiles: head-block list entry " +
                                 std::to_string(k) + " of " + std::to_string(FHeadListCount) + ")");
    return FFile.U32(FHeadList + 4 * static_cast<size_t>(k));
}

int32_t TTextFile::HeadBlockOf(int32_t n) const {
    if (FHeadListCount == 0) return 0;
    // Searches for the last entry not above n, which hi marks when the loop ends. For the list 0,
    // 10, 20 and n = 15: mid 1 (10) moves lo to 2, mid 2 (20) moves hi to 1, and the answer is 10.
    int32_t lo = 0;
    int32_t hi = FHeadListCount - 1;
    while (hi >= lo) {
        const int32_t mid = lo + (hi - lo) / 2;
        // Compared in 64 bits so that a negative n stays below every entry and an entry of 2^31 or
        // more does not turn negative.
        if (int64_t{n} < int64_t{HeadBlockListEntry(mid)})
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    const uint32_t head = HeadBlockListEntry(hi < 0 ? 0 : hi);
    // The list comes from the file, so its entry is checked before callers use it as a block
    // number.
    if (head >= static_cast<uint32_t>(FBlockCount))
        Fail("head block " + std::to_string(head) + " is not a block of the book");
    return static_cast<int32_t>(head);
}

void TTextFile::CheckBlockNumber(int32_t i) const {
    // A valid i also guarantees that entry i + 1 exists, since the table holds FBlockCount + 1
    // entries.
    if (i < 0 || i >= FBlockCount)
        throw EInternalException("Assertion failure (BookFiles: block " + std::to_string(i) +
                                 " of " + std::to_string(FBlockCount) + ")");
}

uint32_t TTextFile::BlockOffset(int32_t i) const {
    CheckBlockNumber(i);
    return FFile.U32(FBlockTable + kBlockEntrySize * static_cast<size_t>(i));
}

uint32_t TTextFile::BlockSize(int32_t i) const {
    CheckBlockNumber(i);
    return FFile.U32(FBlockTable + kBlockEntrySize * static_cast<size_t>(i) + 4);
}

uint32_t TTextFile::StoredLength(int32_t i) const {
    const uint32_t start = BlockOffset(i);
    // The entry behind the last block only ends it.
    const uint32_t end = FFile.U32(FBlockTable + kBlockEntrySize * (static_cast<size_t>(i) + 1));
    // The subtraction is unsigned: offsets out of order would wrap to a huge length.
    if (end < start) Fail("block " + std::to_string(i) + " ends before it begins");
    return end - start;
}

std::span<const uint8_t> TTextFile::StoredBytes(int32_t i) const {
    const uint32_t length = StoredLength(i);
    return AsSpan(FFile.Bytes(FFile.Add(FBlockTable, BlockOffset(i)), length));
}

std::span<const uint8_t> TTextFile::GetBlock(int32_t i, TBlockCache& cache) const {
    // The caller's cache is left untouched for a stored book. Spans from the cache last only until
    // its next use, so callers should not rely on the longer life of the in-place ones.
    if (FCompressed) return cache.Get(*this, i);
    const uint32_t size = BlockSize(i);
    return AsSpan(FFile.Bytes(FFile.Add(FBlockTable, BlockOffset(i)), size));
}

THeadBlockParts TTextFile::HeadBlockParts(std::span<const uint8_t> headBlock, int32_t h) const {
    // LoadU32 does not report a short block, so both split points must be known to be there first.
    if (headBlock.size() < kHeadBlockPartsStart)
        Fail("head block " + std::to_string(h) + " is too short");
    const uint32_t headEnd = LoadU32(headBlock, 0);
    const uint32_t bodyStart = LoadU32(headBlock, 4);
    // Equal split points are allowed and give empty parts. A 50-byte block with points 20 and 30
    // yields parts of 12, 10 and 20 bytes.
    if (headEnd < kHeadBlockPartsStart || bodyStart < headEnd || bodyStart > headBlock.size())
        Fail("the parts of head block " + std::to_string(h) + " lie outside it");
    return {AsText(headBlock, kHeadBlockPartsStart, headEnd), AsText(headBlock, headEnd, bodyStart),
            AsText(headBlock, bodyStart, headBlock.size())};
}

size_t TTextFile::HeadPartCopy(int32_t h, TBlockCache& cache, std::string& destination) const {
    const std::string_view part = HeadBlockParts(GetBlock(h, cache), h).FirstHead;
    // Appending copies the bytes out before another Get can replace the cached block.
    destination.append(part);
    return part.size();
}

size_t TTextFile::BodyTagCopy(int32_t h, TBlockCache& cache, std::string& destination) const {
    const std::string_view part = HeadBlockParts(GetBlock(h, cache), h).BodyTag;
    destination.append(part);
    return part.size();
}

}  // namespace orinthe
