/*
 * Packs members with zlib and lays them out as a zip archive in memory: local headers with their
 * data, then the directory, then the end record. Deflate measures the real CRC and length as it
 * packs; WriteLyingZip states that length or the declared one in its place.
 */
#include "bookwriter/LyingZips.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace orinthe {
namespace {

// Lowest byte first, as zip wants it; bits beyond the given width are dropped.
void Put(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

struct TPacked {
    std::string Bytes;
    uint32_t CRC = 0;
    uint64_t Size = 0;
};

TPacked Deflate(const TLyingZipMember& member) {
    TPacked packed;
    z_stream z{};
    // Negative window bits give a raw deflate stream without zlib's header and trailer, which is
    // the form a zip member has.
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    const std::string zeros(std::size_t{1} << 20, '\0');
    char out[65536];
    uLong crc = crc32(0, nullptr, 0);
    const auto feed = [&](const char* data, size_t size, int flush) {
        // A null buffer would restart the CRC.
        if (size > 0)
            crc = crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(size));
        packed.Size += size;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        z.avail_in = static_cast<uInt>(size);
        int rc;
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            // When the output ends exactly at a full buffer, the loop calls once more and gets
            // Z_BUF_ERROR with nothing written. That is harmless, so Z_STREAM_ERROR alone raises.
            rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR) throw std::runtime_error("deflate failed");
            packed.Bytes.append(out, sizeof out - z.avail_out);
        } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    };
    feed(member.Data.data(), member.Data.size(), Z_NO_FLUSH);
    for (uint64_t left = member.Zeros; left > 0;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, zeros.size()));
        feed(zeros.data(), n, Z_NO_FLUSH);
        left -= n;
    }
    feed(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    packed.CRC = static_cast<uint32_t>(crc);
    return packed;
}

}  // namespace

std::string WriteLyingZip(const std::vector<TLyingZipMember>& members) {
    std::string out;
    std::string directory;
    for (const TLyingZipMember& member : members) {
        const TPacked packed = Deflate(member);
        const uint32_t stated = member.DeclaredSize.value_or(static_cast<uint32_t>(packed.Size));
        const uint64_t offset = out.size();
        // Both headers share these fields, so they cannot disagree. The packed size is the true
        // one, which lets a reader find the next member.
        const auto header = [&](std::string& to, bool central) {
            Put(to, central ? 0x02014b50 : 0x04034b50, 4);
            if (central) Put(to, 20, 2);
            Put(to, 20, 2), Put(to, 0, 2), Put(to, 8, 2), Put(to, 0, 2), Put(to, 0x21, 2);
            Put(to, packed.CRC, 4), Put(to, packed.Bytes.size(), 4), Put(to, stated, 4);
            Put(to, member.Name.size(), 2), Put(to, 0, 2);
            if (central) Put(to, 0, 2), Put(to, 0, 2), Put(to, 0, 2), Put(to, 0, 4);
            if (central) Put(to, offset, 4);
            to += member.Name;
        };
        header(out, false);
        out += packed.Bytes;
        header(directory, true);
    }
    // One member "a" packed to 10 bytes puts the directory at 31 + 10 = 41.
    const uint64_t start = out.size();
    out += directory;
    Put(out, 0x06054b50, 4), Put(out, 0, 2), Put(out, 0, 2);
    Put(out, members.size(), 2), Put(out, members.size(), 2);
    Put(out, directory.size(), 4), Put(out, start, 4), Put(out, 0, 2);
    return out;
}

}  // namespace orinthe
