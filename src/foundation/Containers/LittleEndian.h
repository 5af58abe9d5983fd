// Little-endian 32-bit fields: the one reader of such a field for the small files the program
// writes and reads back itself (library, set and Unicode caches, ".xrf" records, book file
// headers). Book files themselves are read through the checked TByteView. Pure functions; safe
// from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {

// The field at p; the caller has checked that four bytes are there.
inline uint32_t LoadU32LE(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline void AppendInt32(std::string& out, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// Callers check the record's size first; a field outside it is a fault of the caller.
inline int32_t Int32At(std::string_view bytes, size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 4)
        throw EInternalException("LittleEndian: a 32-bit field lies outside its record");
    return static_cast<int32_t>(LoadU32LE(reinterpret_cast<const uint8_t*>(bytes.data()) + offset));
}

}  // namespace orinthe
