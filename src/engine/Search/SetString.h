// Ordinal values and sets as text, the form in which saved searches store their flags:
// "[sfNormalText,sfTitleText]", "[]", "[scfBooks]". C++ has no type information, so each type is
// described by a small table (TTypeInfo); the tables the program stores are declared below.
//
//   ordinal text: integers in decimal; characters below 32 or from 128 as "#" and the decimal
//                 code, others between single quotes ("''''" for the quote); enumeration values
//                 by their names
//   set text:     "[" + the members' ordinal texts in ascending order joined by "," + "]"
//
// Conversion errors raise EConvertError; a description that does not fit the call (a set where
// an ordinal is wanted) raises it too. Pure functions over constant tables; safe from any thread.
#pragma once

#include <bitset>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/Index/IDXTypes.h"

namespace orinthe {

class EConvertError : public std::runtime_error {
  public:
    explicit EConvertError(const std::string& message) : std::runtime_error(message) {}
};

enum class TTypeKind : uint8_t { tkInteger, tkChar, tkEnumeration, tkInt64, tkSet };

// The name of the kind ("tkInteger", ...).
std::string_view TypeKindName(TTypeKind kind);

struct TTypeInfo {
    std::string_view Name;
    TTypeKind Kind;
    // The value range of an ordinal type (an enumeration: 0 to its last name).
    int64_t MinValue = 0;
    int64_t MaxValue = 0;
    // The names of an enumeration's values, from 0.
    std::span<const std::string_view> Names;
    // The member type of a set: an ordinal type with values 0 to 255 at most.
    const TTypeInfo* ElementType = nullptr;
};

// A set value: bit n is the member n.
using TSetValue = std::bitset<256>;

std::string OrdToString(const TTypeInfo& type, int64_t value);
// An unknown enumeration name gives -1 (callers such as StringToSet report it). The empty text
// is an internal error (EInternalException).
int64_t StringToOrd(const TTypeInfo& type, std::string_view text);

std::string SetToString(const TTypeInfo& type, const TSetValue& value);
// The set read from the text; the type must be a set type.
TSetValue StringToSet(std::string_view text, const TTypeInfo& type);

// The stored types of saved searches.
extern const TTypeInfo kSearchFlagTypeInfo;        // TSearchFlag: sfNormalText, sfTitleText
extern const TTypeInfo kSearchFlagsTypeInfo;       // TSearchFlags
extern const TTypeInfo kSearchScopeFlagTypeInfo;   // TSearchScopeFlag: scfBooks, scfNotes
extern const TTypeInfo kSearchScopeFlagsTypeInfo;  // TSearchScopeFlags

std::string SearchFlagsToString(TSearchFlags flags);
TSearchFlags StringToSearchFlags(std::string_view text);

}  // namespace orinthe
