/*
 * Converts ordinal values and sets to text and back, driven by the type descriptions defined near
 * the end. Writing a set walks the element type's range and joins the text of each member present;
 * reading splits the text into tokens, turns each into a number and checks it against the same
 * range before setting its bit. Sets of characters have a reader of their own, since a quoted
 * character may itself be a comma or a bracket. The search flag functions at the end are thin
 * wrappers that pass a flag byte through this path.
 */
#include "engine/Search/SetString.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"

namespace orinthe {

namespace {

// A name's place is its value and its bit in the set: sfNormalText is bit 0 and sfTitleText bit 1.
// Reordering the names would change the meaning of flags held as bits.
constexpr std::array<std::string_view, 2> kSearchFlagNames = {"sfNormalText", "sfTitleText"};
constexpr std::array<std::string_view, 2> kSearchScopeFlagNames = {"scfBooks", "scfNotes"};

bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Decimal, or hexadecimal after "$"; false when the text is anything else.
bool ParseInteger(std::string_view text, int64_t& value) {
    // The sign comes before the "$", so "-$10" gives -16. A second sign fails, because from_chars
    // takes none for an unsigned type.
    int base = 10;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (!text.empty() && text[0] == '$') {
        base = 16;
        text.remove_prefix(1);
    }
    if (text.empty()) return false;
    uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // The end must be reached too, otherwise "12x" would pass as 12.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    // The negative side reaches one further: 2^63 is allowed only after a minus. Negating it as
    // unsigned avoids signed overflow and gives the lowest int64_t.
    if (magnitude > (negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1)) return false;
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

void RequireOrdinal(const TTypeInfo& type, const char* function) {
    if (type.Kind == TTypeKind::tkSet)
        throw EConvertError(std::string(function) + ": type kind must be ordinal, not " +
                            std::string(TypeKindName(type.Kind)));
}

void RequireSet(const TTypeInfo& type) {
    if (type.Kind != TTypeKind::tkSet || !type.ElementType)
        throw EConvertError("SetToString: argument must be a set type; " +
                            std::string(TypeKindName(type.Kind)) + " not allowed");
}

// The members a set of this type can hold.
void ElementRange(const TTypeInfo& element, int64_t& low, int64_t& high) {
    // Cut to the 256 bits of TSetValue, whose test and set throw beyond them: an element type of
    // -5 to 1000 gives 0 to 255.
    low = std::max<int64_t>(element.MinValue, 0);
    high = std::min<int64_t>(element.MaxValue, 255);
}

void SkipBlanks(std::string_view text, size_t& at) {
    while (at < text.size() && IsBlankChar(text[at])) ++at;
}

// Reads one character literal per pass: "#65", "#$41" and "'A'" all give 65. Brackets, commas and
// blanks are skipped only between literals, so "','" is read as the comma character. Order and
// brackets are not checked, and a repeated member changes nothing.
TSetValue StringToCharSet(std::string_view text, const TTypeInfo& element) {
    int64_t low = 0, high = 0;
    ElementRange(element, low, high);
    TSetValue set;
    size_t at = 0;
    while (true) {
        SkipBlanks(text, at);
        if (at >= text.size()) break;
        if (text[at] == '[' || text[at] == ',' || text[at] == ']') {
            ++at;
            continue;
        }
        int64_t code = -1;
        // Taken before the position moves on, so an error message can still quote the literal from
        // its start, ten bytes at most.
        std::string_view rest = text.substr(at);
        if (rest[0] == '#') {
            size_t end = 1;
            if (end < rest.size() && rest[end] == '$') {
                ++end;
                // The cast is needed because isxdigit is undefined for negative values, which
                // bytes from 128 have where char is signed.
                while (end < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[end])))
                    ++end;
            } else {
                while (end < rest.size() && rest[end] >= '0' && rest[end] <= '9') ++end;
            }
            // The "#" is dropped but a "$" stays, which tells ParseInteger to read hexadecimal. A
            // lone "#" or a number too large ends as -1 and is reported below.
            if (!ParseInteger(rest.substr(1, end - 1), code) || code < 0) code = -1;
            at += end;
        } else if (rest.starts_with("''''")) {
            code = '\'';
            at += 4;
        } else if (rest.size() >= 3 && rest[0] == '\'' && rest[2] == '\'') {
            code = static_cast<unsigned char>(rest[1]);
            at += 3;
        }
        if (code < 0)
            throw EConvertError("StringToSet: Not a valid character (" +
                                std::string(rest.substr(0, 10)) + ")");
        if (code < low || code > high)
            throw EConvertError("StringToSet: Character #" + std::to_string(code) +
                                " is out of range [#" + std::to_string(low) + "..#" +
                                std::to_string(high) + "]");
        set.set(static_cast<size_t>(code));
    }
    return set;
}

}  // namespace

std::string_view TypeKindName(TTypeKind kind) {
    switch (kind) {
        case TTypeKind::tkInteger:
            return "tkInteger";
        case TTypeKind::tkChar:
            return "tkChar";
        case TTypeKind::tkEnumeration:
            return "tkEnumeration";
        case TTypeKind::tkInt64:
            return "tkInt64";
        case TTypeKind::tkSet:
            return "tkSet";
    }
    // Reached only by a value outside the enumeration, such as one made by a cast.
    return "tkUnknown";
}

std::string OrdToString(const TTypeInfo& type, int64_t value) {
    RequireOrdinal(type, "OrdToString");
    switch (type.Kind) {
        case TTypeKind::tkChar:
            if (value < 0 || value > 255)
                throw EConvertError("OrdToString: " + std::to_string(value) +
                                    " is not a character");
            // Codes outside 32 to 127 are written as numbers: 10 becomes "#10", 65 becomes "'A'"
            // and 200 becomes "#200". The text therefore stays ASCII.
            if (value < 32 || value >= 128) return "#" + std::to_string(value);
            if (value == '\'') return "''''";
            return "'" + std::string(1, static_cast<char>(value)) + "'";
        case TTypeKind::tkEnumeration:
            if (value < 0 || static_cast<uint64_t>(value) >= type.Names.size())
                throw EConvertError("OrdToString: " + std::to_string(value) +
                                    " is out of range for " + std::string(type.Name));
            return std::string(type.Names[static_cast<size_t>(value)]);
        default:
            return std::to_string(value);
    }
}

int64_t StringToOrd(const TTypeInfo& type, std::string_view text) {
    // Checked first, because the character case reads text[0].
    if (text.empty()) throw EInternalException("StringToOrd: value string cannot be empty");
    RequireOrdinal(type, "StringToOrd");
    int64_t value = 0;
    switch (type.Kind) {
        case TTypeKind::tkChar:
            if (text[0] == '#' && ParseInteger(text.substr(1), value) && value >= 0 && value <= 255)
                return value;
            if (text == "''''") return '\'';
            if (text.size() == 3 && text[0] == '\'' && text[2] == '\'')
                return static_cast<unsigned char>(text[1]);
            throw EConvertError("StringToOrd: Cannot convert invalid character, " +
                                std::string(text));
        case TTypeKind::tkEnumeration:
            for (size_t i = 0; i < type.Names.size(); ++i)
                if (SameTextNoCase(type.Names[i], text)) return static_cast<int64_t>(i);
            // No exception here, so that StringToSet can name the unknown word in its own message.
            return -1;
        default:
            if (!ParseInteger(text, value))
                throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
            return value;
    }
}

std::string SetToString(const TTypeInfo& type, const TSetValue& value) {
    RequireSet(type);
    int64_t low = 0, high = 0;
    ElementRange(*type.ElementType, low, high);
    std::string text = "[";
    for (int64_t member = low; member <= high; ++member) {
        // Bits outside the element's range are never looked at: with the range 0 to 1, a value
        // with only bit 2 set gives "[]".
        if (!value.test(static_cast<size_t>(member))) continue;
        if (text.size() > 1) text += ',';
        text += OrdToString(*type.ElementType, member);
    }
    return text + "]";
}

// For "[sfNormalText,sfTitleText]" the first pass skips "[" and reads value 0, the second skips
// "," and reads 1, and the third skips "]" and finds an empty run. The result has bits 0 and 1
// set. Each pass skips at most one separator, so several in a row just take more passes, and the
// empty text gives the empty set.
TSetValue StringToSet(std::string_view text, const TTypeInfo& type) {
    RequireSet(type);
    const TTypeInfo& element = *type.ElementType;
    if (element.Kind == TTypeKind::tkChar) return StringToCharSet(text, element);

    int64_t low = 0, high = 0;
    ElementRange(element, low, high);
    TSetValue set;
    size_t at = 0;
    while (at < text.size()) {
        SkipBlanks(text, at);
        if (at < text.size() && !IsWordChar(text[at])) ++at;
        SkipBlanks(text, at);
        size_t start = at;
        while (at < text.size() && IsWordChar(text[at])) ++at;
        std::string_view run = text.substr(start, at - start);
        if (run.empty()) continue;
        int64_t member = StringToOrd(element, run);
        if (member < 0)
            throw EConvertError("StringToSet: '" + std::string(run) +
                                "' is not a valid literal for the set type");
        // A name can be known and still lie outside the range, when the description lists more
        // names than MaxValue covers.
        if (member < low || member > high)
            throw EConvertError("StringToSet: " + std::to_string(member) + " is out of range [" +
                                std::to_string(low) + ".." + std::to_string(high) + "]");
        set.set(static_cast<size_t>(member));
    }
    return set;
}

// MaxValue must follow the names: with a third name and MaxValue still 1, SetToString would leave
// that member out and StringToSet would refuse it.
const TTypeInfo kSearchFlagTypeInfo{"TSearchFlag", TTypeKind::tkEnumeration, 0, 1, kSearchFlagNames,
                                    nullptr};
// The zeros are not used for a set, whose range comes from its element type.
const TTypeInfo kSearchFlagsTypeInfo{"TSearchFlags",      TTypeKind::tkSet, 0, 0, {},
                                     &kSearchFlagTypeInfo};
const TTypeInfo kSearchScopeFlagTypeInfo{
    "TSearchScopeFlag", TTypeKind::tkEnumeration, 0, 1, kSearchScopeFlagNames, nullptr};
const TTypeInfo kSearchScopeFlagsTypeInfo{"TSearchScopeFlags",      TTypeKind::tkSet, 0, 0, {},
                                          &kSearchScopeFlagTypeInfo};

std::string SearchFlagsToString(TSearchFlags flags) {
    return SetToString(kSearchFlagsTypeInfo, TSetValue(flags.Bits()));
}

TSearchFlags StringToSearchFlags(std::string_view text) {
    // The range check leaves only bits 0 and 1, so to_ulong cannot overflow and the mask loses
    // nothing.
    return TSearchFlags::FromBits(
        static_cast<uint8_t>(StringToSet(text, kSearchFlagsTypeInfo).to_ulong() & 0xFF));
}

}  // namespace orinthe
