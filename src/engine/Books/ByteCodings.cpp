/*
 * Turns 32-bit values into four bytes, lowest first, and back by shifting, so neither the
 * machine's byte order nor alignment matters.
 */
#include "engine/Books/ByteCodings.h"

namespace orinthe {

void PutU32(uint8_t* p, uint32_t v) {
    // 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void AppendU32(std::string& out, uint32_t v) {
    uint8_t bytes[4];
    PutU32(bytes, v);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

uint32_t LoadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The caller must ensure that at + 4 does not exceed bytes.size().
uint32_t LoadU32(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

}  // namespace orinthe
