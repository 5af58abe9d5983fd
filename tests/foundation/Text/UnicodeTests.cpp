/*
 * Checks the character layer: decoding and encoding UTF-8, converting to and from Windows-1252,
 * classifying letters, changing case, normalizing and collating. Malformed input is expected to
 * give U+FFFD and to move on by one byte, so a reader can pick up again at the next good
 * character. Where the code has two ways to one answer, such as byte and character tests or sort
 * keys and direct comparison, the tests hold one against the other. ICU serves as the outside
 * reference for the Windows-1252 table.
 */
#include "foundation/Text/Unicode.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orinthe {
namespace {

TEST(UnicodeUtf8, DecodesWellFormedSequences) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a é € 😀
    // DecodeUtf8 moves pos past what it read. The characters take 1, 2, 3 and 4 bytes, so pos goes
    // 1, 3, 6, 10.
    std::size_t pos = 0;
    EXPECT_EQ(DecodeUtf8(text, pos), U'a');
    EXPECT_EQ(pos, 1u);
    EXPECT_EQ(DecodeUtf8(text, pos), U'\u00E9');
    EXPECT_EQ(pos, 3u);
    EXPECT_EQ(DecodeUtf8(text, pos), U'\u20AC');
    EXPECT_EQ(pos, 6u);
    EXPECT_EQ(DecodeUtf8(text, pos), U'\U0001F600');
    EXPECT_EQ(pos, 10u);
}

TEST(UnicodeUtf8, MalformedBytesReadAsReplacementOneByteAtATime) {
    struct TCase {
        const char* Name;
        std::string Bytes;
    };
    // The overlong forms would both give "/" (0x2F) if the bits were simply put together. ED A0 80
    // would give U+D800 and F4 90 80 80 would give U+110000, neither of which is a character UTF-8
    // may hold.
    const std::vector<TCase> cases = {
        {"lone continuation", "\x80"},
        {"overlong two bytes", "\xC0\xAF"},
        {"overlong three bytes", "\xE0\x80\xAF"},
        {"surrogate", "\xED\xA0\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"truncated at the end", "\xE2\x82"},
        {"lead byte F5", "\xF5\x80\x80\x80"},
        {"interrupted", "\xE2\x41\x41"},
    };
    for (const TCase& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(DecodeUtf8(c.Bytes, pos), kReplacementChar) << c.Name;
        // One byte is consumed even if a longer sequence was begun. In "interrupted" this keeps
        // the two letters after the lead byte readable.
        EXPECT_EQ(pos, 1u) << c.Name;
        EXPECT_FALSE(IsValidUtf8(c.Bytes)) << c.Name;
    }
    // EF BF BD is U+FFFD properly encoded. Validity therefore can't be judged by whether decoding
    // yields the replacement character.
    EXPECT_TRUE(IsValidUtf8("plain \xEF\xBF\xBD and \xCE\xB1"));
}

TEST(UnicodeUtf8, PrevUtf8StartFindsTheCharacterBefore) {
    // The characters start at 0, 1 and 3, and the extra continuation byte sits at 7. At position 0
    // there is nothing before, and the answer stays 0.
    const std::string text = "a\xCE\xB1\xF0\x9F\x98\x80\x80";
    EXPECT_EQ(PrevUtf8Start(text, 0), 0u);
    EXPECT_EQ(PrevUtf8Start(text, 1), 0u);
    EXPECT_EQ(PrevUtf8Start(text, 3), 1u);  // before α
    EXPECT_EQ(PrevUtf8Start(text, 7), 3u);  // before 😀
    EXPECT_EQ(PrevUtf8Start(text, 8), 7u);  // a stray continuation byte stands alone
    // With no lead byte to be found, the step back is a single byte, from 5 to 4.
    EXPECT_EQ(PrevUtf8Start("\x80\x80\x80\x80\x80", 5), 4u);
}

TEST(UnicodeUtf8, EncodingRoundTripsAndReplacesNonScalars) {
    const std::u32string chars = U"a\u00E9\u05D0\U0001F600";
    EXPECT_EQ(Utf8ToUtf32(Utf32ToUtf8(chars)), chars);
    // A surrogate and a value above U+10FFFF are encoded as U+FFFD, so the output remains valid
    // UTF-8.
    EXPECT_EQ(EncodeUtf8(0xD800), "\xEF\xBF\xBD");
    EXPECT_EQ(EncodeUtf8(0x110000), "\xEF\xBF\xBD");
}

TEST(UnicodeWindows1252, TableAgreesWithIcuForEveryByte) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open("windows-1252", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        UChar out[4] = {};
        // Reset for each byte, because ICU functions return at once when the status passed in
        // already holds an error.
        status = U_ZERO_ERROR;
        ASSERT_EQ(ucnv_toUChars(conv, out, 4, &byte, 1, &status), 1) << b;
        EXPECT_EQ(Windows1252ToChar(static_cast<uint8_t>(b)), static_cast<char32_t>(out[0])) << b;
    }
    ucnv_close(conv);
}

TEST(UnicodeWindows1252, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = Windows1252ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
    // Getting all 256 bytes back, zero included, shows that no two bytes share a character.
    EXPECT_EQ(Utf8ToWindows1252(utf8), all);
}

TEST(UnicodeWindows1252, CharactersWithoutAFormBecomeTheSubstitute) {
    EXPECT_EQ(Windows1252ToUtf8("caf\xE9 \x80 \x93x\x94"),
              "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D");
    // α has no form; neither has a malformed byte.
    EXPECT_EQ(Utf8ToWindows1252("\xCE\xB1-\xE2\x82\xAC-\xFF"), "?-\x80-?");
    EXPECT_EQ(Utf8ToWindows1252("\xCE\xB1", '_'), "_");
    uint8_t b = 0;
    EXPECT_FALSE(CharToWindows1252(0x0080, b));  // 0x80 is the euro sign
    // 0x81 has no printable character in Windows-1252 and stands for U+0081 in both directions.
    // The round trip of all bytes depends on this.
    EXPECT_TRUE(CharToWindows1252(0x0081, b));
    EXPECT_EQ(b, 0x81);
}

TEST(UnicodeCategories, WordLettersAreLettersAndMarks) {
    struct TCase {
        char32_t C;
        bool Letter;
        bool WordChar;
    };
    // Marks count as letters, so an accent or vowel point doesn't cut a word in two. Decimal
    // digits of any script are word characters but not letters. A value beyond Unicode is neither.
    const std::vector<TCase> cases = {
        {U'a', true, true},        {U'Z', true, true},        {U'7', false, true},
        {U'\u00E9', true, true},   {U'\u03B1', true, true},   {U'\u05D0', true, true},  // é α א
        {U'\u0301', true, true},   {U'\u05B8', true, true},  // combining acute, qamats
        {U'\u02BC', true, true},                             // modifier letter apostrophe
        {U'\u0661', false, true},                            // Arabic-Indic one
        {U'\'', false, false},     {U'\u2019', false, false}, {U'\u00A0', false, false},
        {U'-', false, false},      {U'\u05BE', false, false},  // maqaf
        {U'\u00B2', false, false},                             // superscript two: No
        {0x110000, false, false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(IsWordLetter(c.C), c.Letter) << std::hex << static_cast<uint32_t>(c.C);
        EXPECT_EQ(IsWordChar(c.C), c.WordChar) << std::hex << static_cast<uint32_t>(c.C);
    }
}

TEST(UnicodeCategories, BytesFollowTheirWindows1252Characters) {
    // The byte functions must answer as the character functions do for the same Windows-1252
    // character, or 8-bit and UTF-8 texts would be split into words differently.
    for (int b = 0; b < 256; ++b) {
        const char32_t c = Windows1252ToChar(static_cast<uint8_t>(b));
        EXPECT_EQ(IsWordLetterByte(static_cast<uint8_t>(b)), IsWordLetter(c)) << b;
        EXPECT_EQ(IsWordCharByte(static_cast<uint8_t>(b)), IsWordChar(c)) << b;
        EXPECT_EQ(IsUpperByte(static_cast<uint8_t>(b)), IsUpperChar(c)) << b;
    }
    EXPECT_TRUE(IsWordLetterByte(0x8A));   // Š
    EXPECT_TRUE(IsWordLetterByte(0x88));   // ˆ, a modifier letter
    EXPECT_TRUE(IsWordLetterByte(0xAA));   // ª
    EXPECT_FALSE(IsWordLetterByte(0x92));  // ’
    EXPECT_FALSE(IsWordLetterByte(0xD7));  // ×
    EXPECT_FALSE(IsWordCharByte(0xB2));    // ²
    EXPECT_TRUE(IsUpperByte(0xC9));        // É
    EXPECT_TRUE(IsWhiteSpaceChar(0x00A0));
    EXPECT_FALSE(IsWhiteSpaceChar(U'x'));
}

TEST(UnicodeCase, SearchFormIsLowerCaseInCompatibilityDecomposition) {
    struct TCase {
        std::string Word;
        std::string Expected;
    };
    // The capital sigma at the end of the Greek word becomes the final form (CF 82), so
    // lower-casing has to look at the whole word, not at single characters. In the Hebrew case the
    // two points change places because sheva has the lower combining class.
    const std::vector<TCase> cases = {
        {"John", "john"},
        {"Caf\xC3\xA9", "cafe\xCC\x81"},  // é -> e + combining acute
        {"\xCE\x98\xCE\x95\xCE\x9F\xCE\xA3", "\xCE\xB8\xCE\xB5\xCE\xBF\xCF\x82"},  // ΘΕΟΣ -> θεος
        {"\xEF\xAC\x81nd", "find"},            // the ligature ﬁ
        {"\xE1\xBC\x80", "\xCE\xB1\xCC\x93"},  // ἀ -> α + psili
        {"\xD7\x91\xD6\xBC\xD6\xB0",
         "\xD7\x91\xD6\xB0\xD6\xBC"},                    // ב dagesh sheva: canonical order
        {"LORD's G3439-Z@[`{~", "lord's g3439-z@[`{~"},  // ASCII: capitals only change
        {"JOHN\xC3\x89", "johne\xCC\x81"},               // ASCII before a letter that decomposes
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(SearchForm(c.Word), c.Expected) << c.Word;
        // The UTF-32 overload must give the same UTF-8 result.
        EXPECT_EQ(SearchForm(Utf8ToUtf32(c.Word)), c.Expected) << c.Word;
    }
}

TEST(UnicodeCase, MappingsFoldingAndNormalForms) {
    EXPECT_EQ(ToLower("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(ToUpper("stra\xC3\x9F"
                      "e"),
              "STRASSE");
    EXPECT_EQ(CaseFold("Stra\xC3\x9F"
                       "e"),
              "strasse");
    EXPECT_EQ(ToNFC("e\xCC\x81"), "\xC3\xA9");
    EXPECT_EQ(ToNFD("\xC3\xA9"), "e\xCC\x81");
    EXPECT_EQ(ToNFKD("\xC2\xB2"), "2");
    EXPECT_EQ(ToLower("a\xFF"
                      "B"),
              "a\xEF\xBF\xBD"
              "b");  // a bad byte becomes U+FFFD
}

TEST(UnicodeCollation, KeysSortLikeTheComparison) {
    std::vector<std::string> words = {"zebra", "Apple", "apple", "\xC3\xA9t\xC3\xA9",
                                      "mango", "Mango", "b",     "a"};
    std::vector<std::string> byCompare = words;
    std::sort(byCompare.begin(), byCompare.end(),
              [](const std::string& a, const std::string& b) { return CollateCompare(a, b) < 0; });
    std::vector<std::string> byKey = words;
    // Keys are compared as plain bytes, which std::string does unsigned. That lets a stored key be
    // sorted without the collator.
    std::sort(byKey.begin(), byKey.end(), [](const std::string& a, const std::string& b) {
        return CollationKey(a) < CollationKey(b);
    });
    // The two orders can be compared directly only because no two words tie; "Apple" and "apple"
    // must differ, as the check of "abc" and "ABC" below confirms.
    EXPECT_EQ(byCompare, byKey);
    EXPECT_LT(CollateCompare("a", "b"), 0);
    EXPECT_EQ(CollateCompare("same", "same"), 0);
    EXPECT_NE(CollateCompare("abc", "ABC"), 0);
    EXPECT_EQ(CollateCompareNoCase("abc", "ABC"), 0);
    EXPECT_NE(CollateCompareNoCase("abc",
                                   "\xC3\xA1"
                                   "bc"),
              0);  // accents still count
}

}  // namespace
}  // namespace orinthe
