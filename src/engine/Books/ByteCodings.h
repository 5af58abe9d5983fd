// Little-endian stores and loads for the bytes the engine writes (index, cross-reference and
// compiled-document files) and for headers it holds in memory. Reads of a mapped book go through
// TByteView instead, which checks every offset; the loads here are for bytes the caller has
// already checked are there. Pure functions, safe from any thread.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>

namespace orinthe {

// Stores v at p[0..3], lowest byte first.
void PutU32(uint8_t* p, uint32_t v);
// Appends v as four bytes, lowest first.
void AppendU32(std::string& out, uint32_t v);
// AppendU32 for an offset or count a writer added up in 64 bits: a value past 4 GB cannot be
// stored, and raises TError with the message instead of being cut short.
template <class TError>
void AppendU32Checked(std::string& out, uint64_t v, const char* tooLarge) {
    if (v > std::numeric_limits<uint32_t>::max()) throw TError(tooLarge);
    AppendU32(out, static_cast<uint32_t>(v));
}

// The four bytes at p, lowest first.
uint32_t LoadU32(const uint8_t* p);
// The four bytes at bytes[at], lowest first.
uint32_t LoadU32(std::span<const uint8_t> bytes, size_t at);

}  // namespace orinthe
