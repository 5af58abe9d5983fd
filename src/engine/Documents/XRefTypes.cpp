/*
 * Converts the fixed-size records of a cross-reference file between structs and little-endian
 * bytes, and assembles a complete file image from a TTOCCollection. The encoder and decoder of a
 * record share one set of offsets, so a change to one must be mirrored in the other. WriteXRefFile
 * takes its bytes from BuildXRefFile, which writes the offset table and then has the collection
 * append its sections.
 */
#include "engine/Documents/XRefTypes.h"

#include <algorithm>

#include "engine/Books/ByteCodings.h"
#include "engine/Documents/CompilerClasses.h"
#include "foundation/Containers/LittleEndian.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

}  // namespace

void EncodeXRefHeader(const TXRefHeaderRecord& header, std::span<uint8_t, kXRefHeaderSize> out) {
    // Zeroes the three bytes between Encoding (byte 4) and Version (byte 8), which no assignment
    // below touches.
    std::fill(out.begin(), out.end(), uint8_t{0});
    PutU32(&out[XRefHeader::Size], header.Size);
    out[XRefHeader::Encoding] = header.Encoding;
    PutU32(&out[XRefHeader::Version], header.Version);
    PutU32(&out[XRefHeader::Pub], static_cast<uint32_t>(header.Pub));
    PutU32(&out[XRefHeader::Book], static_cast<uint32_t>(header.Book));
}

TXRefHeaderRecord DecodeXRefHeader(std::span<const uint8_t, kXRefHeaderSize> bytes) {
    TXRefHeaderRecord header;
    header.Size = LoadU32LE(&bytes[XRefHeader::Size]);
    header.Encoding = bytes[XRefHeader::Encoding];
    header.Version = LoadU32LE(&bytes[XRefHeader::Version]);
    header.Pub = static_cast<int32_t>(LoadU32LE(&bytes[XRefHeader::Pub]));
    header.Book = static_cast<int32_t>(LoadU32LE(&bytes[XRefHeader::Book]));
    return header;
}

void EncodeXRefVerseRecord(const TXRefVerseRecord& record,
                           std::span<uint8_t, kXRefVerseRecordSize> out) {
    // The record is packed into 11 bytes, with its integers at bytes 3 and 7, so the struct cannot
    // be copied out as one block.
    out[XRefVerse::EndVerse] = record.EndVerse;
    out[XRefVerse::StartVerse] = record.StartVerse;
    out[XRefVerse::Chapter] = record.Chapter;
    PutU32(&out[XRefVerse::FirstEntry], record.FirstEntry);
    PutU32(&out[XRefVerse::EntryCount], record.EntryCount);
}

TXRefVerseRecord DecodeXRefVerseRecord(std::span<const uint8_t, kXRefVerseRecordSize> bytes) {
    TXRefVerseRecord record;
    record.EndVerse = bytes[XRefVerse::EndVerse];
    record.StartVerse = bytes[XRefVerse::StartVerse];
    record.Chapter = bytes[XRefVerse::Chapter];
    record.FirstEntry = LoadU32LE(&bytes[XRefVerse::FirstEntry]);
    record.EntryCount = LoadU32LE(&bytes[XRefVerse::EntryCount]);
    return record;
}

void EncodeXRefEntry(const TXRefEntryRecord& entry, std::span<uint8_t, kXRefEntrySize> out) {
    PutU32(&out[0], entry.PlaceOffset);
    PutU32(&out[4], entry.Value);
}

TXRefEntryRecord DecodeXRefEntry(std::span<const uint8_t, kXRefEntrySize> bytes) {
    return {LoadU32LE(&bytes[0]), LoadU32LE(&bytes[4])};
}

std::string BuildXRefFile(const TTOCCollection& collection) {
    std::string out;
    if (collection.VerseRecordCount() == 0) return out;
    // With the 20-byte header, section 1 starts at 12 + 20 = 32. Ten verse records make it 672 +
    // 110 = 782 bytes long, so section 2 starts at 814. The sections must be appended in this same
    // order.
    const uint32_t section1 = kXRefSectionTableSize + TTOCCollection::GetHeaderSize();
    AppendU32(out, kXRefSectionTableSize);
    AppendU32(out, section1);
    AppendU32(out, section1 + collection.GetVerseSectionSize());
    collection.WriteHeader(out);
    collection.WriteVerseSection(out);
    collection.WriteEntrySection(out);
    return out;
}

void WriteXRefFile(const std::string& xrfFileName, const TTOCCollection& collection) {
    // Tested before building, because BuildXRefFile returns an empty string here and a zero-length
    // file would replace the old one.
    if (collection.VerseRecordCount() == 0) {
        platform::RemoveFile(xrfFileName);
        return;
    }
    platform::WriteFileAtomic(xrfFileName, BuildXRefFile(collection));
}

}  // namespace orinthe
