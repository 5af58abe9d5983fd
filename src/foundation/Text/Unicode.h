// Unicode text services: UTF-8 decoding and encoding, the Windows-1252 code page of 8-bit books,
// character categories, case mapping, normalisation and collation. The rest of the program calls
// these and never ICU itself. Every function is safe to call from any thread; malformed UTF-8 is
// never an error here: each bad byte reads as U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orinthe {

inline constexpr char32_t kReplacementChar = 0xFFFD;
inline constexpr char32_t kMaxCodePoint = 0x10FFFF;

// Whether c is a Unicode scalar value (not a surrogate, not above U+10FFFF).
constexpr bool IsScalarValue(char32_t c) {
    return c <= kMaxCodePoint && (c < 0xD800 || c > 0xDFFF);
}

// ---- UTF-8

// The code point at text[pos], pos moved past it. A malformed or truncated sequence, an overlong
// form, a surrogate or a value above U+10FFFF reads as U+FFFD and moves pos one byte on, so a
// scan over damaged text always advances. pos must be below text.size().
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);

// The start of the code point that ends right before pos (pos - 1 for a byte that belongs to no
// well-formed sequence); 0 when pos is 0.
std::size_t PrevUtf8Start(std::string_view text, std::size_t pos);

// Appends c in UTF-8; a value that is not a scalar value is written as U+FFFD.
void AppendUtf8(std::string& out, char32_t c);
std::string EncodeUtf8(char32_t c);

bool IsValidUtf8(std::string_view text);
std::u32string Utf8ToUtf32(std::string_view text);
std::string Utf32ToUtf8(std::u32string_view text);

// ---- Windows-1252 (the code page of 8-bit books)
//
// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1
// control characters of the same value, both ways, as in ICU's and the WHATWG mapping.

char32_t Windows1252ToChar(uint8_t b);
// The byte of c, or false when the code page has no form for it.
bool CharToWindows1252(char32_t c, uint8_t& b);

std::string Windows1252ToUtf8(std::string_view text);
// A character with no Windows-1252 form becomes substitute; malformed UTF-8 bytes too.
std::string Utf8ToWindows1252(std::string_view text, char substitute = '?');

// One character of book text in its encoding, pos moved past it: a Windows-1252 byte, or a UTF-8
// code point when utf8 is set. pos must be below text.size().
inline char32_t DecodeTextChar(std::string_view text, std::size_t& pos, bool utf8) {
    const auto b = static_cast<uint8_t>(text[pos]);
    if (b < 0x80) {
        ++pos;
        return b;
    }
    if (utf8) return DecodeUtf8(text, pos);
    ++pos;
    return Windows1252ToChar(b);
}

// ---- Character categories (Unicode general categories)

bool IsLetterChar(char32_t c);      // Lu, Ll, Lt, Lm, Lo
bool IsMarkChar(char32_t c);        // Mn, Mc, Me
bool IsDigitChar(char32_t c);       // Nd
bool IsUpperChar(char32_t c);       // Lu, Lt: a capital letter
bool IsLowerChar(char32_t c);       // Ll
bool IsWhiteSpaceChar(char32_t c);  // the White_Space property (the no-break space included)

// The letters of words: a Unicode letter or a combining mark. This one rule decides, for every
// 8-bit byte (through its Windows-1252 character) and every UTF-8 code point, what may stand in
// a word, and so the word numbers of the index, the hit markup and the position mapping.
bool IsWordLetter(char32_t c);
// What words are made of: a word letter or a decimal digit (Nd).
bool IsWordChar(char32_t c);

// The same for one byte of 8-bit book text, by its Windows-1252 character (table lookups).
bool IsWordLetterByte(uint8_t b);
bool IsWordCharByte(uint8_t b);
bool IsUpperByte(uint8_t b);

// ---- Case mapping and normalisation (UTF-8 in and out; the root locale's full mappings)

std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);
std::string CaseFold(std::string_view text);
// Whether two texts are equal without regard to case ("ÉTUDES" and "Études"): full case folding
// of their composed forms.
bool SameTextFolded(std::string_view a, std::string_view b);
std::string ToNFKD(std::string_view text);  // compatibility decomposition
std::string ToNFD(std::string_view text);   // canonical decomposition
std::string ToNFC(std::string_view text);

// The search form of a word: lower-cased, then in compatibility decomposition (NFKD). Index words
// and search words are compared in this form.
std::string SearchForm(std::string_view word);
std::string SearchForm(std::u32string_view word);

// ---- Collation (the user's locale, from the environment; UTF-8 texts)

// Negative, 0 or positive as a sorts before, with or after b.
int CollateCompare(std::string_view a, std::string_view b);
// As CollateCompare, letter case ignored (accents still count).
int CollateCompareNoCase(std::string_view a, std::string_view b);
// A key whose byte order (std::string comparison) is the CollateCompare order.
std::string CollationKey(std::string_view text);

}  // namespace orinthe
