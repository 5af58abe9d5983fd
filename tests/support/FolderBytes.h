// The bytes the regular files below a folder hold now, temporary files included: what an unpack
// has really written, whatever its archive declared. For the tests and the fuzz targets.
#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace orinthe::test {

inline uint64_t BytesBelow(const std::filesystem::path& folder) {
    uint64_t total = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::end(it); it.increment(ec))
        if (it->is_regular_file(ec)) total += it->file_size(ec);
    return total;
}

}  // namespace orinthe::test
