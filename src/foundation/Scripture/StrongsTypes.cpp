/*
 * Converts Strong's number records to and from their 7-byte stored form one byte at a time, so the
 * result does not depend on the host's byte order or on struct padding, and compares two records.
 */
#include "foundation/Scripture/StrongsTypes.h"

namespace orinthe {

TStrongsNumber ReadStrongsNumber(std::span<const uint8_t, kStrongsNumberSize> bytes) {
    TStrongsNumber num;
    // The detour through uint16_t keeps the bit pattern, so a complemented Hebrew number comes
    // back negative: bytes FE FF give 0xFFFE, which is -2, Hebrew 1.
    num.Number = static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
    num.Position = static_cast<uint32_t>(bytes[2]) | (static_cast<uint32_t>(bytes[3]) << 8) |
                   (static_cast<uint32_t>(bytes[4]) << 16) |
                   (static_cast<uint32_t>(bytes[5]) << 24);
    num.Suffix = static_cast<char>(bytes[6]);
    return num;
}

void WriteStrongsNumber(const TStrongsNumber& num, std::span<uint8_t, kStrongsNumberSize> bytes) {
    const auto n = static_cast<uint16_t>(num.Number);
    bytes[0] = static_cast<uint8_t>(n & 0xFF);
    bytes[1] = static_cast<uint8_t>(n >> 8);
    for (int i = 0; i < 4; ++i) bytes[2 + i] = static_cast<uint8_t>(num.Position >> (8 * i));
    bytes[6] = static_cast<uint8_t>(num.Suffix);
}

// Position takes no part, so two occurrences of one number compare equal. Hebrew numbers are
// negative and sort first, the higher ones ahead: H2 (-3) comes before H1 (-2).
int CompareStrongsNumbers(const TStrongsNumber& a, const TStrongsNumber& b) {
    if (a.Number != b.Number) return a.Number < b.Number ? -1 : 1;
    const auto sa = static_cast<uint8_t>(a.Suffix);
    const auto sb = static_cast<uint8_t>(b.Suffix);
    if (sa != sb) return sa < sb ? -1 : 1;
    return 0;
}

}  // namespace orinthe
