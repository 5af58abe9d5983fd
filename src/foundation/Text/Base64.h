// Radix-64 numbers: non-negative integers written as fixed-width strings of the digits
// "A-Z a-z 0-9 $ /" (values 0 to 63), most significant first. Occurrence texts and product
// definitions carry their numbers in this form. This is not the MIME base64 of byte strings.
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orinthe {

// The digits in value order.
inline constexpr std::string_view kRadix64Digits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789$/";

// The smallest k (1 to 6) with Value < 64^k; 6 for anything larger, 1 for a negative value.
int32_t DigitsNeeded(int64_t value);

// Exactly Digits characters, most significant first; higher digits are cut off. A negative value
// or digit count raises EInternalException.
std::string IntToRadix64(int64_t value, int32_t digits);

// The value of the digits, most significant first; a character outside the alphabet counts 0 and
// the empty text is 0. A value above 2^31 - 1 raises EInternalException.
int32_t Radix64ToInt(std::string_view text);

}  // namespace orinthe
