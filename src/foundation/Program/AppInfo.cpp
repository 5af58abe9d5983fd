/*
 * Keeps one install identifier for the process behind a mutex and makes new ones. NewInstallID
 * only returns its result; a caller has to pass it to SetInstallID before InstallID reports it.
 */
#include "foundation/Program/AppInfo.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <random>

namespace orinthe {
namespace {
std::mutex gLock;
std::string gInstallID;
}  // namespace

std::string InstallID() {
    std::lock_guard lock(gLock);
    return gInstallID;
}

void SetInstallID(const std::string& id) {
    std::lock_guard lock(gLock);
    gInstallID = id;
}

std::string NewInstallID() {
    std::random_device random;
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 4) {
        // One 32-bit draw fills four bytes, lowest byte first.
        uint32_t r = random();
        for (size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<uint8_t>(r >> (8 * j));
    }
    // The upper half becomes 4: 0xAB turns into 0x4B.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The hyphens give groups of 8-4-4-4-12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace orinthe
