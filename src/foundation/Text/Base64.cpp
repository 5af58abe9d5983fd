/*
 * Converts between integers and fixed-width radix-64 text. Writing fills digits from the right and
 * reading folds them from the left, so 65 in three digits is "ABB" and reads back as 65.
 */
#include "foundation/Text/Base64.h"

#include <array>
#include <limits>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {

namespace {

// Digit values by character; 0 for characters outside the alphabet.
constexpr std::array<uint8_t, 256> MakeReverseTable() {
    std::array<uint8_t, 256> table{};
    for (size_t i = 0; i < kRadix64Digits.size(); ++i)
        table[static_cast<unsigned char>(kRadix64Digits[i])] = static_cast<uint8_t>(i);
    return table;
}

constexpr std::array<uint8_t, 256> kReverse = MakeReverseTable();

}  // namespace

int32_t DigitsNeeded(int64_t value) {
    int32_t digits = 1;
    int64_t limit = 64;
    // Stopping at six digits also keeps limit at 64^6 or below, far from overflow. A value of 63
    // needs one digit, 64 needs two.
    while (digits < 6 && value >= limit) {
        ++digits;
        limit *= 64;
    }
    return digits;
}

std::string IntToRadix64(int64_t value, int32_t digits) {
    if (value < 0 || digits < 0)
        throw EInternalException("Base64: cannot write " + std::to_string(value) + " in " +
                                 std::to_string(digits) + " radix-64 digits");
    // "A" is the zero digit, so places the loop does not reach are already padded.
    std::string text(static_cast<size_t>(digits), 'A');
    for (int32_t i = digits - 1; i >= 0 && value > 0; --i) {
        text[static_cast<size_t>(i)] = kRadix64Digits[static_cast<size_t>(value % 64)];
        value /= 64;
    }
    return text;
}

int32_t Radix64ToInt(std::string_view text) {
    int64_t value = 0;
    for (char c : text) {
        value = value * 64 + kReverse[static_cast<unsigned char>(c)];
        // Testing after each digit keeps the 64-bit value from overflowing on long text, since it
        // is at most 2^31 - 1 before the next multiplication.
        if (value > std::numeric_limits<int32_t>::max())
            throw EInternalException("The radix-64 number \"" + std::string(text) +
                                     "\" is too large");
    }
    return static_cast<int32_t>(value);
}

}  // namespace orinthe
