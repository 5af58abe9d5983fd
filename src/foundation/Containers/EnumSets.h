// A set of the values of a small enumeration (values 0-7), one bit per value, as a Delphi set of
// that enumeration is stored: bit n for the value n. Plain value type.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace orinthe {

// Mask: the bits FromBits keeps (the values the enumeration has).
template <typename E, uint8_t Mask = 0xFF>
class TEnumSet {
  public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> values) {
        for (E v : values) FBits |= Bit(v);
    }
    static constexpr TEnumSet FromBits(uint8_t bits) {
        TEnumSet s;
        s.FBits = bits & Mask;
        return s;
    }
    constexpr bool Has(E v) const { return (FBits & Bit(v)) != 0; }
    constexpr void Set(E v, bool on) { FBits = on ? FBits | Bit(v) : FBits & ~Bit(v); }
    constexpr uint8_t Bits() const { return FBits; }
    constexpr bool operator==(const TEnumSet&) const = default;

  private:
    static constexpr uint8_t Bit(E v) {
        return static_cast<uint8_t>(1u << static_cast<uint8_t>(v));
    }
    uint8_t FBits = 0;
};

}  // namespace orinthe
