// Zip archives whose directory may lie about a member's length, for the tests and the walk
// fixtures: each member is deflated from its bytes followed by a run of zeros, and its local
// header and directory entry state the declared length instead of the real one (the CRC is the
// real data's). A 1 GiB run of zeros packs to about 1 MB, so a bomb is made when it is needed
// rather than kept on disk.
//
// Thread-safety: none needed; the function keeps no state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orinthe {

struct TLyingZipMember {
    TLyingZipMember(std::string name, std::string data, uint64_t zeros = 0,
                    std::optional<uint32_t> declaredSize = std::nullopt)
        : Name(std::move(name)), Data(std::move(data)), Zeros(zeros), DeclaredSize(declaredSize) {}

    std::string Name;
    std::string Data;
    // Zeros after Data.
    uint64_t Zeros = 0;
    // The length the archive states; unset: the true one.
    std::optional<uint32_t> DeclaredSize;
};

// The archive's bytes, members in order. Raises std::runtime_error when zlib fails.
std::string WriteLyingZip(const std::vector<TLyingZipMember>& members);

}  // namespace orinthe
