// Little-endian 32-bit fields in byte strings, for the small cache files the engine writes and
// reads back itself (set records, Unicode caches). Book files are read through TByteView instead.
// Pure functions; safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {

inline void AppendInt32(std::string& out, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// Callers check the record's size first; a field outside it is a fault of the caller.
inline int32_t Int32At(std::string_view bytes, size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 4)
        throw EInternalException("LittleEndian: a 32-bit field lies outside its record");
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | static_cast<uint8_t>(bytes[offset + static_cast<size_t>(k)]);
    return static_cast<int32_t>(v);
}

}  // namespace orinthe
