/*
 * Checks the 32-bit store and load helpers against byte strings written out by hand, so that a
 * store and a load with the same mistake cannot pass by undoing each other.
 */
#include "engine/Books/ByteCodings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace orinthe {
namespace {

TEST(ByteCodings, StoresAndLoadsLowestByteFirst) {
    const std::pair<uint32_t, std::string> cases[] = {
        {0, std::string(4, '\0')},        {1, std::string("\x01\0\0\0", 4)},
        {0x12345678, "\x78\x56\x34\x12"}, {0x80000000, std::string("\0\0\0\x80", 4)},
        {0xFFFFFFFF, "\xFF\xFF\xFF\xFF"},
    };
    for (const auto& [value, bytes] : cases) {
        // The one-byte prefix shows that the append keeps what the string already holds, and makes
        // both loads below work from offset 1 instead of 0.
        std::string appended = "x";
        AppendU32(appended, value);
        EXPECT_EQ(appended, "x" + bytes) << value;
        uint8_t put[5] = {0, 0, 0, 0, 0xAA};
        PutU32(put, value);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(put), 4), bytes) << value;
        EXPECT_EQ(put[4], 0xAA) << "a store runs past its four bytes";
        const auto* data = reinterpret_cast<const uint8_t*>(appended.data());
        EXPECT_EQ(LoadU32(data + 1), value);
        EXPECT_EQ(LoadU32(std::span<const uint8_t>(data, appended.size()), 1), value);
    }
}

TEST(ByteCodings, CheckedAppendRefusesWhatPasses4GB) {
    std::string out;
    AppendU32Checked<std::length_error>(out, 0xFFFFFFFFull, "too large");
    EXPECT_EQ(out, "\xFF\xFF\xFF\xFF");
    // Cut to 32 bits these would become 0 and 0xFFFFFFFF, which both look like good values.
    for (const uint64_t value : {0x100000000ull, 0xFFFFFFFFFFFFFFFFull}) {
        try {
            AppendU32Checked<std::length_error>(out, value, "too large");
            ADD_FAILURE() << value << " was cut to 32 bits";
        } catch (const std::length_error& e) {
            EXPECT_STREQ(e.what(), "too large");
        }
        // The four bytes are those of the accepted value above.
        EXPECT_EQ(out.size(), 4u) << "a refused value wrote bytes";
    }
}

}  // namespace
}  // namespace orinthe
