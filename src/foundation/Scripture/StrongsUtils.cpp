/*
 * Turns Strong's tags in running text into number records and back. MatchStrongsTag strips the
 * delimiters and leaves a normalised text such as "G430" in the reference; ParseStrongsNumber
 * turns such a text into a number whose sign tells Hebrew from Greek, and StrongsNumberToText
 * reverses that. The character tests cover ASCII only and do not depend on the locale.
 */
#include "foundation/Scripture/StrongsUtils.h"

#include <cstdint>

namespace orinthe {

namespace {

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsStrongsLetter(char c) {
    return c == 'G' || c == 'H' || c == 'g' || c == 'h';
}

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

// The tag is gathered in locals, and ref and pos are assigned only after the closing delimiter has
// matched. VerseContext is left for the caller to set.
bool MatchStrongsTag(std::string_view text, std::size_t& pos, TStrongsRef& ref) {
    if (pos >= text.size()) return false;
    for (std::size_t pair = 0; pair < kStrongsDelimPairs.size(); ++pair) {
        const TStrongsDelimPair& delims = kStrongsDelimPairs[pair];
        if (text.substr(pos).substr(0, delims.Open.size()) != delims.Open) continue;
        std::size_t p = pos + delims.Open.size();
        // From here a mismatch ends the search: the three opening delimiters begin with different
        // characters, so no later pair could match at this position.
        if (p >= text.size() || !IsStrongsLetter(text[p])) return false;
        std::string tag(1, AsciiUpper(text[p]));
        ++p;
        const std::size_t digitsStart = p;
        while (p < text.size() && IsAsciiDigit(text[p])) ++p;
        if (p == digitsStart) return false;
        // Stops before the last digit, so "0430" becomes "430" and "000" becomes "0", never an
        // empty number.
        std::size_t numberStart = digitsStart;
        while (numberStart < p - 1 && text[numberStart] == '0') ++numberStart;
        tag.append(text.substr(numberStart, p - numberStart));
        if (p < text.size() &&
            ((text[p] >= 'a' && text[p] <= 'f') || (text[p] >= 'A' && text[p] <= 'F'))) {
            tag += text[p];
            ++p;
        }
        if (text.substr(p).substr(0, delims.Close.size()) != delims.Close) return false;
        p += delims.Close.size();
        // Must come before Start and Length are overwritten, since it is computed from the tag
        // they still describe. A fresh record gives 0.
        ref.PrevEnd = ref.Start + ref.Length;
        ref.TagText = std::move(tag);
        ref.Start = pos;
        ref.DelimPair = static_cast<int32_t>(pair);
        ref.Length = p - pos;
        pos = p;
        return true;
    }
    return false;
}

bool ParseStrongsNumber(std::string_view text, TStrongsNumber& num) {
    num.Number = 0;
    num.Suffix = ' ';
    if (text.size() < 2 || !IsStrongsLetter(text[0])) return false;
    std::string_view digits = text.substr(1);
    char suffix = ' ';
    // A tag may write its letter in either case ("G25A"); the number keeps it in lower case.
    if (text.back() >= 'a' && text.back() <= 'z') {
        suffix = text.back();
        digits.remove_suffix(1);
    } else if (text.back() >= 'A' && text.back() <= 'Z') {
        suffix = static_cast<char>(text.back() - 'A' + 'a');
        digits.remove_suffix(1);
    }
    if (digits.empty()) return false;
    int32_t value = 0;
    for (const char c : digits) {
        if (!IsAsciiDigit(c)) return false;
        value = value * 10 + (c - '0');
        // Tested after each digit, so value is at most 32,767 * 10 + 9 = 327,679 here and a long
        // run of digits cannot overflow the int32_t.
        if (value > INT16_MAX) return false;
    }
    const bool hebrew = text[0] == 'H' || text[0] == 'h';
    // The complement keeps H0 apart from G0: ~0 is -1, while negation would give 0 for both. H7225
    // is stored as -7226.
    num.Number = static_cast<int16_t>(hebrew ? ~value : value);
    num.Suffix = suffix;
    return true;
}

std::string StrongsNumberToText(const TStrongsNumber& num) {
    std::string text = num.Number < 0 ? "H" : "G";
    const int32_t value = num.Number < 0 ? ~static_cast<int32_t>(num.Number) : num.Number;
    text += std::to_string(value);
    if (num.Suffix != ' ') text += num.Suffix;
    return text;
}

}  // namespace orinthe
