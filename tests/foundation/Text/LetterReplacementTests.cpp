/*
 * Checks the replacement of letters and marks that a font may lack by simpler ones, in a Latin
 * mode and a full mode. The one-argument functions follow a global setting, so their tests share a
 * fixture that resets it; the others pass the mode themselves and need no reset. Fixed cases pin
 * single characters. A sweep over a range of code points then compares the tables with the
 * canonical decomposition, so a wrong table entry shows up without a case of its own.
 */
#include "foundation/Text/LetterReplacement.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/Text/Unicode.h"

namespace orinthe {
namespace {

std::string U8(std::u32string_view s) {
    return Utf32ToUtf8(s);
}

// Restores the global setting after a test that changes it.
class TLetterReplacementSetting : public ::testing::Test {
  protected:
    void TearDown() override { SetLetterReplacement(TLetterReplacement::lrNone); }
};

TEST_F(TLetterReplacementSetting, OffByDefaultAndTextsStayAsTheyAre) {
    // Holds in whatever order the tests run, because TearDown puts lrNone back after each test of
    // the fixture.
    EXPECT_EQ(LetterReplacement(), TLetterReplacement::lrNone);
    // In a char32_t literal \xFF is the character U+00FF, which U8 encodes properly. The raw bad
    // byte is tried separately below.
    const std::string text = U8(U"\u01E0\u01E1 \u1F00\u0304 \u05D1\u05B0 \u0259 \xFF");
    EXPECT_EQ(ReplaceUnsupportedLetters(text), text);
    EXPECT_EQ(ReplaceUnsupportedMarks(text), text);
    // With the setting off a malformed byte must come through as it is, so the text may not be
    // decoded and encoded again, which would turn the byte into U+FFFD.
    EXPECT_EQ(ReplaceUnsupportedLetters("bad \xFF byte"), "bad \xFF byte");
}

TEST_F(TLetterReplacementSetting, TheSettingDecidesForTheOneArgumentForms) {
    SetLetterReplacement(TLetterReplacement::lrLatin);
    EXPECT_EQ(ReplaceUnsupportedLetters(U8(U"\u01E0\u01E1")), "Aa");
    EXPECT_EQ(ReplaceUnsupportedMarks(U8(U"a\u0304")), "a");
    SetLetterReplacement(TLetterReplacement::lrNone);
    EXPECT_EQ(ReplaceUnsupportedLetters(U8(U"\u01E0")), U8(U"\u01E0"));
}

TEST(LetterReplacement, LatinLettersBecomeTheirBaseLetters) {
    const auto latin = TLetterReplacement::lrLatin;
    struct TCase {
        std::u32string In;
        std::u32string Out;
    };
    // U+1EA4 decomposes in two steps, to A with circumflex and then to A, and the last base
    // counts. U+01E2 stops at U+00C6, which has no canonical decomposition. A combining mark on
    // its own is left alone in Latin mode.
    const TCase cases[] = {
        {U"\u01E0\u01E1", U"Aa"},
        {U"Vi\u1EC7t Nam", U"Viet Nam"},             // ệ
        {U"\u1EA4", U"A"},                           // Ấ: the base of its full decomposition
        {U"\u01E2", U"\u00C6"},                      // Ǣ -> Æ
        {U"caf\u00E9 \u00DF", U"caf\u00E9 \u00DF"},  // below the table's range
        {U"\u1F00\u03AA", U"\u1F00\u03AA"},          // Greek only in the full mode
        {U"\u0301", U"\u0301"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ReplaceUnsupportedLetters(c.In, latin), c.Out) << U8(c.In);
        // The UTF-8 overload must agree with the UTF-32 one on the same case.
        EXPECT_EQ(ReplaceUnsupportedLetters(U8(c.In), latin), U8(c.Out)) << U8(c.In);
    }
}

TEST(LetterReplacement, FullModeAlsoReplacesGreekAndDeletesMarksAndPoints) {
    const auto full = TLetterReplacement::lrFull;
    EXPECT_EQ(ReplaceUnsupportedLetters(U"\u1F00\u1F07\u03AA", full), U"\u03B1\u03B1\u0399");
    EXPECT_EQ(ReplaceUnsupportedLetters(U"\u1F10\u03BD \u1F00\u03C1\u03C7\u1FC7", full),
              U"\u03B5\u03BD \u03B1\u03C1\u03C7\u03B7");  // ἐν ἀρχῇ -> εν αρχη
    // בְּרֵאשִׁית: points deleted, letters kept.
    EXPECT_EQ(ReplaceUnsupportedLetters(
                  U"\u05D1\u05B0\u05BC\u05E8\u05B5\u05D0\u05E9\u05C1\u05B4\u05D9\u05EA", full),
              U"\u05D1\u05E8\u05D0\u05E9\u05D9\u05EA");
    EXPECT_EQ(ReplaceUnsupportedLetters(U"\u05BE", full), U"\u05BE");  // maqaf is no point
    // One call both replaces the letter and deletes the mark after it.
    EXPECT_EQ(ReplaceUnsupportedLetters(U"\u01E0\u0301", full), U"A");
}

TEST(LetterReplacement, MarksTablesDeleteOnlyTheirCharacters) {
    EXPECT_EQ(ReplaceUnsupportedMarks(U"a\u0304\u0306\u0307\u030C\u0313\u035E b",
                                      TLetterReplacement::lrLatin),
              U"a b");
    // The acute accent U+0301 is not among the marks the Latin mode deletes, and the schwa is left
    // as well.
    EXPECT_EQ(ReplaceUnsupportedMarks(U"e\u0301\u0259", TLetterReplacement::lrLatin),
              U"e\u0301\u0259");
    // In full mode this function also turns the schwa U+0259 into "e", while its neighbour U+0258
    // stays.
    EXPECT_EQ(ReplaceUnsupportedMarks(U"\u0259\u0304\u0258", TLetterReplacement::lrFull),
              U"e\u0258");
}

TEST(LetterReplacement, RunsOfDeletionsLoseNothingElse) {
    // Every second character deleted: a front-to-back pass that shifts would skip some.
    std::u32string in;
    std::u32string out;
    // Fifty rounds of one letter and two marks make 150 characters, of which 50 must remain.
    for (int i = 0; i < 50; ++i) {
        in += U'x';
        in += U'\u0304';
        in += U'\u0306';
        out += U'x';
    }
    EXPECT_EQ(ReplaceUnsupportedMarks(in, TLetterReplacement::lrLatin), out);
    EXPECT_EQ(ReplaceUnsupportedLetters(in, TLetterReplacement::lrFull), out);
}

// Each replacement is the first character of the canonical decomposition; deletions are marks.
TEST(LetterReplacement, TablesFollowTheDecompositionRule) {
    // The range ends far below the surrogates, so each value is a character that survives the trip
    // through UTF-8.
    for (char32_t c = 0x0200; c <= 0x1FFE; ++c) {
        const std::u32string one(1, c);
        const std::u32string nfd = Utf8ToUtf32(ToNFD(U8(one)));
        for (const auto mode : {TLetterReplacement::lrLatin, TLetterReplacement::lrFull}) {
            const std::u32string out = ReplaceUnsupportedLetters(one, mode);
            // Unchanged characters are passed over, so this loop proves that the replacements made
            // are right, not that none is lacking. The loop below looks for gaps.
            if (out == one) continue;
            if (out.empty()) {
                EXPECT_TRUE(IsMarkChar(c)) << std::hex << static_cast<uint32_t>(c);
            } else {
                // Stops the test here, since the next check reads out[0] as the whole result.
                ASSERT_EQ(out.size(), 1u);
                EXPECT_EQ(out[0], nfd[0]) << std::hex << static_cast<uint32_t>(c);
                EXPECT_TRUE(IsLetterChar(c)) << std::hex << static_cast<uint32_t>(c);
            }
        }
    }
    // The table covers the letters of its ranges.
    for (char32_t c = 0x1E00; c <= 0x1EF9; ++c) {
        const std::u32string one(1, c);
        // A character that is its own decomposition, such as U+1E9E, has no base letter to become.
        if (Utf8ToUtf32(ToNFD(U8(one))) == one) continue;
        EXPECT_NE(ReplaceUnsupportedLetters(one, TLetterReplacement::lrLatin), one)
            << std::hex << static_cast<uint32_t>(c);
    }
}

}  // namespace
}  // namespace orinthe
