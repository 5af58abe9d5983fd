/*
 * Turns the texts of an ini section into a text style. ReadTextStyle fetches each key and hands it
 * to the parser for its kind: ParseFontStyleSet for the bracketed set, ParseInteger for the size
 * and StringToMCColor for the colours. A colour text is tried as a name first and as a number
 * second, and both ways end in VclColorToMCColor, which swaps the byte order and resolves system
 * colours. A flag is set in the style only for a field that was given, so that an absent field can
 * be told from a zero or empty one.
 */
#include "study/StyledText/Core/MCTextUtils.h"

#include <array>
#include <cstdint>
#include <optional>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"

namespace orinthe {

namespace {

struct TColorName {
    std::string_view Name;
    uint32_t Value;  // a VCL colour: 0x00BBGGRR, or 0xFF000000 + a system colour index
};

// A top byte of FF marks a system colour, and the low byte is then an index into kSystemColorRgb:
// clWindow is 0xFF000005 and takes entry 5, 0xFFFFFF.
constexpr uint32_t kSystemColor = 0xFF000000u;
// This marker and the next have a top byte other than 00 and FF, so neither can be mistaken for a
// plain colour or a system colour.
constexpr uint32_t kColorNone = 0x1FFFFFFFu;
constexpr uint32_t kColorDefault = 0x20000000u;

// The size has to match the number of entries: a smaller one does not compile, and a larger one
// pads the table with entries that have an empty name and the value 0.
constexpr std::array<TColorName, 56> kColorNames = {{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", kColorNone},
    {"clDefault", kColorDefault},
    {"clScrollBar", kSystemColor | 0},
    {"clBackground", kSystemColor | 1},
    {"clActiveCaption", kSystemColor | 2},
    {"clInactiveCaption", kSystemColor | 3},
    {"clMenu", kSystemColor | 4},
    {"clWindow", kSystemColor | 5},
    {"clWindowFrame", kSystemColor | 6},
    {"clMenuText", kSystemColor | 7},
    {"clWindowText", kSystemColor | 8},
    {"clCaptionText", kSystemColor | 9},
    {"clActiveBorder", kSystemColor | 10},
    {"clInactiveBorder", kSystemColor | 11},
    {"clAppWorkSpace", kSystemColor | 12},
    {"clHighlight", kSystemColor | 13},
    {"clHighlightText", kSystemColor | 14},
    {"clBtnFace", kSystemColor | 15},
    {"clBtnShadow", kSystemColor | 16},
    {"clGrayText", kSystemColor | 17},
    {"clBtnText", kSystemColor | 18},
    {"clInactiveCaptionText", kSystemColor | 19},
    {"clBtnHighlight", kSystemColor | 20},
    {"cl3DDkShadow", kSystemColor | 21},
    {"cl3DLight", kSystemColor | 22},
    {"clInfoText", kSystemColor | 23},
    {"clInfoBk", kSystemColor | 24},
    {"clHotLight", kSystemColor | 26},
    {"clGradientActiveCaption", kSystemColor | 27},
    {"clGradientInactiveCaption", kSystemColor | 28},
    {"clMenuHighlight", kSystemColor | 29},
    {"clMenuBar", kSystemColor | 30},
    {"clBtnDkShadow", kSystemColor | 21},
    {"clBtnLight", kSystemColor | 22},
}};

// The usual light-theme values of the system colours, as 0xRRGGBB, by index.
constexpr std::array<uint32_t, 31> kSystemColorRgb = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};

// The two markers are tested before anything else, because the byte split below would turn them
// into ordinary colours.
TMCColor VclColorToMCColor(uint32_t value) {
    if (value == kColorNone || value == kColorDefault) return TMCColor::None();
    if ((value & 0xFF000000u) == kSystemColor) {
        // An index past the end of the table gives black instead of reading outside the array.
        const uint32_t index = value & 0xFFu;
        return TMCColor::FromRgb(index < kSystemColorRgb.size() ? kSystemColorRgb[index] : 0);
    }
    // Red is in the low byte here but in the high byte of the result: clSkyBlue, 0xF0CAA6, has red
    // A6, green CA and blue F0 and becomes 0xA6CAF0. A top byte that marks no system colour is
    // ignored.
    const uint32_t red = value & 0xFFu;
    const uint32_t green = (value >> 8) & 0xFFu;
    const uint32_t blue = (value >> 16) & 0xFFu;
    return TMCColor::FromRgb((red << 16) | (green << 8) | blue);
}

// A 32-bit number as Delphi's StrToInt reads it: decimal with an optional sign, or hexadecimal
// after "$" or "0x".
std::optional<uint32_t> ParseVclNumber(std::string_view text) {
    // The sign is taken off before the base is chosen, so "-$10" is read as hexadecimal 16 and
    // then negated to 0xFFFFFFF0.
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text[0] == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // Only digits are left by now. Ten of them fit easily into the 64-bit sum, even in
    // hexadecimal, so the loop cannot overflow; leading zeros count towards the ten.
    if (text.empty() || text.size() > 10) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    // Ten digits can still exceed 32 bits: "4294967295" is accepted, "4294967296" is not.
    if (value > 0xFFFFFFFFull) return std::nullopt;
    const auto result = static_cast<uint32_t>(value);
    return negative ? 0u - result : result;
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The 32 bits are taken over as a signed number, so "-5" comes back as -5, and "$FFFFFFFF" as -1.
std::optional<int32_t> ParseInteger(std::string_view text) {
    const std::optional<uint32_t> value = ParseVclNumber(text);
    if (!value) return std::nullopt;
    return static_cast<int32_t>(*value);
}

}  // namespace

// Color is written only on success; on false the caller's value is untouched.
bool StringToMCColor(std::string_view Text, TMCColor& Color) {
    for (const TColorName& entry : kColorNames) {
        if (SameTextNoCase(entry.Name, Text)) {
            Color = VclColorToMCColor(entry.Value);
            return true;
        }
    }
    const std::optional<uint32_t> value = ParseVclNumber(Text);
    if (!value) return false;
    Color = VclColorToMCColor(*value);
    return true;
}

TMCFontStyles ParseFontStyleSet(std::string_view Text, bool& Valid) {
    static constexpr std::array<std::pair<std::string_view, TMCFontStyle>, 4> kNames = {{
        {"fsBold", TMCFontStyle::fsBold},
        {"fsItalic", TMCFontStyle::fsItalic},
        {"fsUnderline", TMCFontStyle::fsUnderline},
        {"fsStrikeOut", TMCFontStyle::fsStrikeOut},
    }};
    TMCFontStyles styles;
    Valid = false;
    // The empty set is a valid answer and differs from a missing text, which leaves Valid false.
    if (Text == "[]") {
        Valid = true;
        return styles;
    }
    if (Text.size() < 2 || Text.front() != '[' || Text.back() != ']') return styles;
    const std::string_view inner = Text.substr(1, Text.size() - 2);
    // The shortest name in the table, "fsBold", has six letters, so an inner text this short
    // cannot hold one.
    if (inner.size() < 5) return styles;
    Valid = true;
    std::size_t pos = 0;
    while (pos < inner.size()) {
        // Each pass takes one name. For "fsBold,fsItalic" the first ends at 6, the comma moves pos
        // to 7, and the second runs to 15. A character that is no letter gives an empty name and
        // is stepped over as a separator, so the loop moves on in every pass.
        const std::size_t start = pos;
        while (pos < inner.size() && IsAsciiLetter(inner[pos])) ++pos;
        const std::string_view name = inner.substr(start, pos - start);
        for (const auto& [styleName, style] : kNames)
            if (SameTextNoCase(styleName, name)) styles.Set(style, true);
        // The separator after the name, then blanks.
        if (pos < inner.size()) ++pos;
        while (pos < inner.size() && inner[pos] == ' ') ++pos;
    }
    return styles;
}

TMCTextStyle ReadTextStyle(const std::string& Section, const TIniFile& IniFile) {
    TMCTextStyle style;
    style.Name = Section;
    // A missing key reads as an empty text, which each of the parsers below treats as not given.
    const auto read = [&](std::string_view key) {
        return IniFile.ReadValue(Section, key).value_or(std::string());
    };
    style.FontFace = read("fontface");
    if (!style.FontFace.empty()) style.Flags |= mcfFontFace;
    bool valid = false;
    // "[]" sets the flag with no styles in the set, so the style asks for plain text; without the
    // key the flag stays clear.
    style.FontStyle = ParseFontStyleSet(read("fontstyle"), valid);
    if (valid) style.Flags |= mcfFontStyle;
    // A missing, invalid or non-positive size leaves the size as the canvas has it.
    style.FontSize = ParseInteger(read("fontsize")).value_or(-1);
    if (style.FontSize > 0)
        style.Flags |= mcfFontSize;
    else
        style.FontSize = -1;
    // An empty text leaves both colour and flag alone. "clNone" does set the flag, with a colour
    // that is not set, so a style can ask for no background as opposed to not mentioning one.
    const auto readColor = [&](std::string_view key, TMCColor& color, uint32_t flag) {
        const std::string text = read(key);
        if (text.empty()) return;
        if (!StringToMCColor(text, color))
            throw EInternalException("The style \"" + Section + "\" has an invalid " +
                                     std::string(key) + " \"" + text + "\".");
        style.Flags |= flag;
    };
    readColor("forecolor", style.ForeColor, mcfForeColor);
    readColor("backcolor", style.BackColor, mcfBackColor);
    return style;
}

}  // namespace orinthe
