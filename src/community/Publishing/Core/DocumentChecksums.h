// The checksum the publishing service checks a document against: CRC-32 (IEEE 802.3, reflected)
// started at 0xFFFFFFFF without the final inversion - the complement of the usual CRC-32 ("abc"
// gives 0xCADBBE3D) - as a signed 32-bit number with those bits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orinthe {

int32_t BufferChecksum(std::string_view bytes);
// Raises EInternalException for an empty file (it has no checksum) and platform::EFileError.
int32_t FileChecksum(const std::string& fileName);

}  // namespace orinthe
