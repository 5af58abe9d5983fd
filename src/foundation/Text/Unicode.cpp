/*
 * Converts text between UTF-8, UTF-32 and Windows-1252, sorts characters into letters, marks,
 * digits and capitals, and lower-cases, normalises and collates through ICU. UTF-8 reading here
 * goes through DecodeUtf8 and writing of single characters through AppendUtf8, which put U+FFFD
 * for what they cannot read or write; whole-string work passes through an icu::UnicodeString and
 * back. ICU failures in normalising and collating are thrown as EInternalException. State kept
 * between calls is a byte class table, built once and then only read, and two collators per
 * thread.
 */
#include "foundation/Text/Unicode.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"

namespace orinthe {

namespace {

// Windows-1252 bytes 0x80-0x9F; every other byte is the Latin-1 character of its value.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// U_FAILURE is false for ICU's warning codes, so a collator that falls back to default data still
// counts as opened.
void CheckIcu(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) {
        throw EInternalException(std::string("Unicode: ") + what + " failed (" +
                                 u_errorName(status) + ")");
    }
}

// ICU takes 32-bit lengths, so a text must be shorter than 2 GiB. Ill-formed bytes turn into
// U+FFFD instead of failing.
icu::UnicodeString FromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string ToUtf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// The instance getter hands out a shared object that ICU owns, so it must not be deleted. Its
// status is checked before the pointer is used, then again for the normalisation itself.
std::string Normalize(std::string_view text, const icu::Normalizer2* (*instance)(UErrorCode&),
                      const char* what) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = instance(status);
    CheckIcu(status, what);
    const icu::UnicodeString result = normalizer->normalize(FromUtf8(text), status);
    CheckIcu(status, what);
    return ToUtf8(result);
}

// The ICU macro gives a value with a single bit set for the character's general category, so one
// mask can ask for several categories at once. Values beyond the last code point belong to none.
bool HasCategory(char32_t c, uint32_t mask) {
    if (c > kMaxCodePoint) return false;
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & mask) != 0;
}

constexpr uint32_t kLetterMask = U_GC_L_MASK;
constexpr uint32_t kMarkMask = U_GC_M_MASK;
constexpr uint32_t kDigitMask = U_GC_ND_MASK;
// Titlecase letters, such as the single character U+01C5, count as capitals too.
constexpr uint32_t kUpperMask = U_GC_LU_MASK | U_GC_LT_MASK;

// Classes of the 256 bytes of 8-bit book text, from their Windows-1252 characters.
enum : uint8_t { kByteLetter = 1, kByteDigit = 2, kByteUpper = 4 };

// Built on the first call, which the language makes safe between threads. Byte 0x8A, for example,
// is U+0160, a capital letter, and gets 1 + 4 = 5; byte 0x92 is the quotation mark U+2019 and gets
// 0.
const std::array<uint8_t, 256>& ByteClasses() {
    static const std::array<uint8_t, 256> classes = [] {
        std::array<uint8_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char32_t c = Windows1252ToChar(static_cast<uint8_t>(b));
            uint8_t k = 0;
            if (HasCategory(c, kLetterMask | kMarkMask)) k |= kByteLetter;
            if (HasCategory(c, kDigitMask)) k |= kByteDigit;
            if (HasCategory(c, kUpperMask)) k |= kByteUpper;
            t[b] = k;
        }
        return t;
    }();
    return classes;
}

// Each thread opens its own collator per case mode on first use and keeps it, so no lock is
// needed. A default locale changed later does not reach a collator already open.
icu::Collator& UserCollator(bool ignoreCase) {
    thread_local std::unique_ptr<icu::Collator> collators[2];
    auto& slot = collators[ignoreCase ? 1 : 0];
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        // Without a language in the environment (LANG=C) ICU picks en_US_POSIX, whose
        // collation is the byte order of ASCII; names sort better by the root collation then.
        const icu::Locale& user = icu::Locale::getDefault();
        const bool posix = std::string_view(user.getName()) == "en_US_POSIX";
        slot.reset(icu::Collator::createInstance(posix ? icu::Locale::getRoot() : user, status));
        CheckIcu(status, "opening the collator");
        // Secondary strength ignores case but still tells accents apart: "a" equals "A" and
        // differs from "á".
        if (ignoreCase) slot->setStrength(icu::Collator::SECONDARY);
    }
    return *slot;
}

int Collate(std::string_view a, std::string_view b, bool ignoreCase) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r =
        UserCollator(ignoreCase)
            .compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                         icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    CheckIcu(status, "collation");
    return static_cast<int>(r);
}

}  // namespace

// ---- UTF-8

char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    // The caller must give a pos inside the text. Every path moves pos forward, which is what ends
    // the loops built on this function; a failure moves it by one byte only, so reading resumes at
    // the very next byte.
    const auto b0 = static_cast<uint8_t>(text[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    std::size_t extra = 0;
    char32_t c = 0;
    // C0 and C1 could only begin overlong forms of ASCII, and F5 and above only values past
    // U+10FFFF, so they join the stray continuation bytes in the last branch. For C3 A9, C3 leaves
    // 3, and 3 * 64 + 0x29 gives U+00E9.
    if (b0 >= 0xC2 && b0 < 0xE0) {
        extra = 1;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 < 0xF0) {
        extra = 2;
        c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 < 0xF5) {
        extra = 3;
        c = b0 & 0x07;
    } else {
        ++pos;
        return kReplacementChar;
    }
    // The remaining size includes the lead byte, so it must exceed the number of continuation
    // bytes. E2 82 at the end leaves 2 with 2 still wanted, and is refused before anything is read
    // past the text.
    if (text.size() - pos <= extra) {
        ++pos;
        return kReplacementChar;
    }
    for (std::size_t i = 1; i <= extra; ++i) {
        const auto b = static_cast<uint8_t>(text[pos + i]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return kReplacementChar;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // The smallest value each length may carry, indexed by the continuation count. E0 80 AF has
    // well-formed bytes but yields 0x2F, below 0x800, and is refused as overlong; F4 90 80 80
    // yields 0x110000, which is no scalar value.
    static constexpr char32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    if (c < kMinimum[extra] || !IsScalarValue(c)) {
        ++pos;
        return kReplacementChar;
    }
    pos += extra + 1;
    return c;
}

std::size_t PrevUtf8Start(std::string_view text, std::size_t pos) {
    if (pos == 0) return 0;
    // Steps back over continuation bytes to at most four bytes before pos, then decodes forward to
    // test the guess. Only a character ending exactly at pos is accepted; otherwise the step is
    // one byte, as it is for bad bytes going forward. With "a" and a stray 80 before pos 2,
    // decoding from 0 ends at 1, so the result is 1.
    std::size_t start = pos - 1;
    while (start > 0 && pos - start < 4 && (static_cast<uint8_t>(text[start]) & 0xC0) == 0x80) {
        --start;
    }
    std::size_t end = start;
    DecodeUtf8(text, end);
    return end == pos ? start : pos - 1;
}

void AppendUtf8(std::string& out, char32_t c) {
    // Surrogates and values out of range are replaced here, so what is appended is well-formed
    // whatever the caller passes.
    if (!IsScalarValue(c)) c = kReplacementChar;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC, for example, splits into 2, 2 and 0x2C and is written as E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string EncodeUtf8(char32_t c) {
    std::string out;
    AppendUtf8(out, c);
    return out;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        if (DecodeUtf8(text, pos) == kReplacementChar && pos - start == 1) {
            // U+FFFD itself is three bytes long; a one-byte step is a bad byte.
            return false;
        }
    }
    return true;
}

std::u32string Utf8ToUtf32(std::string_view text) {
    std::u32string out;
    // Enough for any input, since each decoded character uses up at least one byte.
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) out += DecodeUtf8(text, pos);
    return out;
}

std::string Utf32ToUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : text) AppendUtf8(out, c);
    return out;
}

// ---- Windows-1252

char32_t Windows1252ToChar(uint8_t b) {
    // The five bytes without a Windows-1252 character (81, 8D, 8F, 90, 9D) keep their own value in
    // the table, so they survive a round trip through CharToWindows1252.
    if (b >= 0x80 && b < 0xA0) return kWindows1252High[b - 0x80];
    return b;
}

bool CharToWindows1252(char32_t c, uint8_t& b) {
    // U+0080 to U+009F must go through the table: U+0081 is found there, while U+0080 is not,
    // because byte 0x80 is the euro sign. When the result is false, b is left untouched.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        b = static_cast<uint8_t>(c);
        return true;
    }
    for (std::size_t i = 0; i < kWindows1252High.size(); ++i) {
        if (kWindows1252High[i] == c) {
            b = static_cast<uint8_t>(0x80 + i);
            return true;
        }
    }
    return false;
}

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char ch : text) AppendUtf8(out, Windows1252ToChar(static_cast<uint8_t>(ch)));
    return out;
}

std::string Utf8ToWindows1252(std::string_view text, char substitute) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t c = DecodeUtf8(text, pos);
        uint8_t b = 0;
        // Each unreadable byte gets a substitute of its own, so a cut-off E2 82 gives two, while a
        // whole character that has no byte gives one.
        const bool badByte = c == kReplacementChar && pos - start == 1;
        if (!badByte && CharToWindows1252(c, b)) {
            out += static_cast<char>(b);
        } else {
            out += substitute;
        }
    }
    return out;
}

// ---- Categories

bool IsLetterChar(char32_t c) {
    return HasCategory(c, kLetterMask);
}
bool IsMarkChar(char32_t c) {
    return HasCategory(c, kMarkMask);
}
bool IsDigitChar(char32_t c) {
    // Decimal digits of every script count, but not superscripts such as U+00B2.
    return HasCategory(c, kDigitMask);
}
bool IsUpperChar(char32_t c) {
    return HasCategory(c, kUpperMask);
}
bool IsLowerChar(char32_t c) {
    return HasCategory(c, U_GC_LL_MASK);
}

bool IsWhiteSpaceChar(char32_t c) {
    // Follows the Unicode White_Space property, which includes the no-break space.
    return c <= kMaxCodePoint && u_isUWhiteSpace(static_cast<UChar32>(c));
}

bool IsWordLetter(char32_t c) {
    // Below 0x80 bytes and code points agree, so the table saves the ICU lookup. Above that it
    // must not be used: entry 0x8A describes U+0160, not U+008A.
    if (c < 0x80) return (ByteClasses()[c] & kByteLetter) != 0;
    return HasCategory(c, kLetterMask | kMarkMask);
}

bool IsWordChar(char32_t c) {
    if (c < 0x80) return (ByteClasses()[c] & (kByteLetter | kByteDigit)) != 0;
    return HasCategory(c, kLetterMask | kMarkMask | kDigitMask);
}

bool IsWordLetterByte(uint8_t b) {
    return (ByteClasses()[b] & kByteLetter) != 0;
}
bool IsWordCharByte(uint8_t b) {
    return (ByteClasses()[b] & (kByteLetter | kByteDigit)) != 0;
}
bool IsUpperByte(uint8_t b) {
    return (ByteClasses()[b] & kByteUpper) != 0;
}

// ---- Case and normalisation

std::string ToLower(std::string_view text) {
    // The root locale keeps the result the same for every user; Turkish rules would turn "I" into
    // a dotless i.
    return ToUtf8(FromUtf8(text).toLower(icu::Locale::getRoot()));
}

std::string ToUpper(std::string_view text) {
    // The result can be longer than the input, as "ß" becomes "SS".
    return ToUtf8(FromUtf8(text).toUpper(icu::Locale::getRoot()));
}

std::string CaseFold(std::string_view text) {
    return ToUtf8(FromUtf8(text).foldCase());
}

bool SameTextFolded(std::string_view a, std::string_view b) {
    // Composing first lets "é" match "e" followed by U+0301, and folding lets "ß" match "SS".
    // Equal bytes skip both.
    return a == b || CaseFold(ToNFC(a)) == CaseFold(ToNFC(b));
}

std::string ToNFKD(std::string_view text) {
    return Normalize(text, &icu::Normalizer2::getNFKDInstance, "compatibility decomposition");
}

std::string ToNFD(std::string_view text) {
    return Normalize(text, &icu::Normalizer2::getNFDInstance, "canonical decomposition");
}

std::string ToNFC(std::string_view text) {
    return Normalize(text, &icu::Normalizer2::getNFCInstance, "canonical composition");
}

std::string SearchForm(std::string_view word) {
    // ASCII has no decomposition, and its only case mapping is A-Z to a-z.
    if (std::all_of(word.begin(), word.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return LowerCaseAsciiText(word);
    // Lower-cases before decomposing, the same order as in the UTF-32 overload; keep the two alike
    // so that a word has one search form. Accents stay, as separate marks: "É" becomes "e" and
    // U+0301.
    return Normalize(ToLower(word), &icu::Normalizer2::getNFKDInstance,
                     "compatibility decomposition");
}

std::string SearchForm(std::u32string_view word) {
    std::vector<UChar32> units(word.begin(), word.end());
    for (UChar32& c : units) {
        // Matches AppendUtf8, so a bad value gives the same form here as it would after conversion
        // to UTF-8.
        if (!IsScalarValue(static_cast<char32_t>(c))) c = static_cast<UChar32>(kReplacementChar);
    }
    icu::UnicodeString s =
        icu::UnicodeString::fromUTF32(units.data(), static_cast<int32_t>(units.size()));
    s.toLower(icu::Locale::getRoot());
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    CheckIcu(status, "compatibility decomposition");
    const icu::UnicodeString result = nfkd->normalize(s, status);
    CheckIcu(status, "compatibility decomposition");
    return ToUtf8(result);
}

// ---- Collation

int CollateCompare(std::string_view a, std::string_view b) {
    // Zero means equal in collation, not in bytes: "é" as one character equals "e" with U+0301.
    return Collate(a, b, false);
}

int CollateCompareNoCase(std::string_view a, std::string_view b) {
    return Collate(a, b, true);
}

std::string CollationKey(std::string_view text) {
    const icu::UnicodeString s = FromUtf8(text);
    // Uses the same collator as CollateCompare, so comparing two keys bytewise orders their texts
    // the same way, provided both keys come from the same locale.
    icu::Collator& collator = UserCollator(false);
    std::string key(64, '\0');
    int32_t length = collator.getSortKey(s, reinterpret_cast<uint8_t*>(key.data()),
                                         static_cast<int32_t>(key.size()));
    // getSortKey returns the length it needs even when the buffer is too small. If it returns 100,
    // the buffer grows to 100 and is filled by a second call, leaving a key of 99 bytes.
    if (length > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<std::size_t>(length));
        length = collator.getSortKey(s, reinterpret_cast<uint8_t*>(key.data()), length);
    }
    // The length counts the closing zero, so even an empty text gives at least 1, and 0 means
    // failure.
    if (length <= 0) throw EInternalException("Unicode: collation key failed");
    key.resize(static_cast<std::size_t>(length - 1));  // without the closing zero
    return key;
}

}  // namespace orinthe
