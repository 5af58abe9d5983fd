/*
 * Covers the number notation with 64 digits, most significant digit first: how many digits a value
 * needs, writing it at a fixed width, and reading it back. Values stay within 0 to 2^31 - 1, which
 * takes up to six digits.
 */
#include "foundation/Text/Base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {
namespace {

TEST(Base64, DigitsNeeded) {
    // Zero and negative values still need one digit. 1073741824 is 64^5, the first value with six
    // digits, and 2^40 is held at that maximum.
    const std::pair<int64_t, int32_t> cases[] = {
        {-5, 1},   {0, 1},          {63, 1},         {64, 2},        {4095, 2},
        {4096, 3}, {1073741823, 5}, {1073741824, 6}, {INT32_MAX, 6}, {int64_t{1} << 40, 6},
    };
    for (auto [value, digits] : cases) EXPECT_EQ(DigitsNeeded(value), digits) << value;
}

TEST(Base64, WritesAndReadsBack) {
    // 100 is 1 * 64 + 36, hence "Bk". A wider field is padded in front with "A", the zero digit.
    const std::tuple<int64_t, int32_t, const char*> cases[] = {
        {0, 1, "A"},
        {63, 1, "/"},
        {64, 2, "BA"},
        {100, 2, "Bk"},
        {62, 1, "$"},
        {5, 3, "AAF"},
        {1073741823, 5, "/////"},
        {1073741824, 6, "BAAAAA"},
        {INT32_MAX, 6, "B/////"},
    };
    for (auto [value, digits, text] : cases) {
        EXPECT_EQ(IntToRadix64(value, digits), text) << value;
        EXPECT_EQ(Radix64ToInt(text), value) << text;
    }
}

TEST(Base64, HigherDigitsAreCutOff) {
    // 64 is 1 * 64 + 0, and a width of one keeps just the low digit 0.
    EXPECT_EQ(IntToRadix64(64, 1), "A");
    EXPECT_EQ(IntToRadix64(65, 1), "B");
    EXPECT_EQ(IntToRadix64(7, 0), "");
    EXPECT_THROW(IntToRadix64(-1, 2), EInternalException);
}

TEST(Base64, ReadingIsLenientButBounded) {
    EXPECT_EQ(Radix64ToInt(""), 0);
    // A character outside the alphabet counts 0.
    EXPECT_EQ(Radix64ToInt("B#"), 64);
    // The literal is split because a hex escape would otherwise take in the "B" as a further
    // digit.
    EXPECT_EQ(Radix64ToInt("\xFF"
                           "B"),
              1);
    // Six digits reach 2^36 - 1; nothing above 2^31 - 1 is an Integer.
    EXPECT_THROW(Radix64ToInt("CAAAAA"), EInternalException);
    EXPECT_THROW(Radix64ToInt("//////"), EInternalException);
    EXPECT_THROW(Radix64ToInt("BAAAAAAAAAAAAAAAAAAA"), EInternalException);
}

}  // namespace
}  // namespace orinthe
