/*
 * Integers are put together and taken apart byte by byte, so the stored form does not depend on
 * the machine's byte order. Each field checks the stream at once and throws, so half a field is
 * not returned as a value. ReadStreamCount combines ReadStreamInt32 with StreamBytesLeft to judge
 * a count before a caller can act on it.
 */
#include "engine/Library/LibraryStreams.h"

#include "foundation/GlobalUtils.h"

namespace orinthe {

void WriteStreamByte(std::ostream& stream, uint8_t value) {
    stream.put(static_cast<char>(value));
    if (!stream) throw EStreamError("Stream write error");
}

void WriteStreamInt32(std::ostream& stream, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    const char bytes[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                           static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
    stream.write(bytes, 4);
    if (!stream) throw EStreamError("Stream write error");
}

uint8_t ReadStreamByte(std::istream& stream) {
    char c = 0;
    stream.read(&c, 1);
    if (stream.gcount() != 1) throw EStreamError("Stream read error: the stream ended early");
    return static_cast<uint8_t>(c);
}

int32_t ReadStreamInt32(std::istream& stream) {
    unsigned char b[4];
    stream.read(reinterpret_cast<char*>(b), 4);
    if (stream.gcount() != 4) throw EStreamError("Stream read error: the stream ended early");
    // The bytes are widened to unsigned before the shift, since b[3] << 24 as an int could run
    // into the sign bit. The bytes FE FF FF FF give 0xFFFFFFFE, which is -2.
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 |
                                static_cast<uint32_t>(b[3]) << 24);
}

int64_t StreamBytesLeft(std::istream& stream) {
    const std::istream::pos_type here = stream.tellg();
    // A stream that cannot tell its position counts as having nothing left; for records of at
    // least one byte, ReadStreamCount then accepts only a count of 0.
    if (here == std::istream::pos_type(-1)) return 0;
    stream.seekg(0, std::ios::end);
    const std::istream::pos_type end = stream.tellg();
    stream.seekg(here);
    if (end == std::istream::pos_type(-1) || end < here) return 0;
    return static_cast<int64_t>(end - here);
}

int32_t ReadStreamCount(std::istream& stream, int32_t minRecordSize, const std::string& what) {
    const int32_t count = ReadStreamInt32(stream);
    if (count < 0)
        throw EStreamError("Stream read error: a negative count of " + what + " (" +
                           std::to_string(count) + ")");
    // The product is taken in 64 bits: 1,000,000,000 records of 8 bytes would overflow 32 bits and
    // could slip under the limit.
    if (static_cast<int64_t>(count) * minRecordSize > StreamBytesLeft(stream))
        throw EStreamError("Stream read error: " + std::to_string(count) + " " + what +
                           " cannot fit in the rest of the stream");
    return count;
}

}  // namespace orinthe
