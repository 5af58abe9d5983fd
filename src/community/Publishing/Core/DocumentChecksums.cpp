/*
 * Computes a document's checksum by running zlib's CRC-32 over its bytes and complementing the
 * result.
 */
#include "community/Publishing/Core/DocumentChecksums.h"

#include <zlib.h>

#include "foundation/Containers/GlobalTypes.h"
#include "platform/Files.h"

namespace orinthe {

// The running value is passed from block to block, so the split does not affect the result.
int32_t BufferChecksum(std::string_view bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most 4 GB a call.
    for (size_t at = 0; at < bytes.size(); at += 1u << 30) {
        std::string_view block = bytes.substr(at, 1u << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block.data()),
                    static_cast<uInt>(block.size()));
    }
    // The complement undoes zlib's final inversion. An empty buffer gives CRC 0 and so returns -1,
    // a value FileChecksum avoids by refusing empty files.
    return static_cast<int32_t>(~static_cast<uint32_t>(crc));
}

int32_t FileChecksum(const std::string& fileName) {
    std::string content = platform::ReadWholeFile(fileName);
    if (content.empty())
        throw EInternalException("The document " + fileName + " is empty and has no checksum.");
    return BufferChecksum(content);
}

}  // namespace orinthe
