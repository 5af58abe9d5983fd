// The binary fields of the library cache's records: little-endian integers and bytes written to
// and read from a stream, and the checks that keep a damaged record from being believed. Texts
// are stream strings (ReadStreamString/WriteStreamString of foundation/GlobalUtils.h).
//
// A read that runs past the end of the stream, or a count that cannot fit in what is left of
// it, raises EStreamError. Free functions; a stream is used by one thread at a time.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

namespace orinthe {

void WriteStreamByte(std::ostream& stream, uint8_t value);
void WriteStreamInt32(std::ostream& stream, int32_t value);

uint8_t ReadStreamByte(std::istream& stream);
int32_t ReadStreamInt32(std::istream& stream);

// The bytes between the stream's position and its end.
int64_t StreamBytesLeft(std::istream& stream);
// Reads a count of records that take at least minRecordSize bytes each, and checks that it is
// not negative and that that many records could fit in the rest of the stream. What names the
// records in the message.
int32_t ReadStreamCount(std::istream& stream, int32_t minRecordSize, const std::string& what);

}  // namespace orinthe
