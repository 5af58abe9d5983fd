/*
 * Checks how Strong's numbers are found in text, parsed, written back, stored and ordered. The
 * matcher takes a delimited tag at a given position, tidies it and moves the position past it; the
 * parser then turns the tidied text into a signed number and a suffix letter. Greek numbers are
 * stored as they are and Hebrew ones as -(n + 1), so one 16-bit field holds both. The two steps
 * have to agree: whatever the matcher accepts, the parser must be able to read.
 */
#include "foundation/Scripture/StrongsUtils.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "foundation/Scripture/StrongsTypes.h"

namespace orinthe {
namespace {

TEST(StrongsTags, MatchTable) {
    struct TCase {
        std::string Text;
        bool Found;
        std::string Tag;
        // The kind of delimiters found: 0 for the escaped angle brackets, 1 for round and 2 for
        // square ones. Opening and closing must be of the same kind, so "(G12]" is no tag.
        int32_t Pair;
    };
    // The tag text gets a capital G or H and loses its leading zeros, though "000" keeps one 0.
    // The suffix keeps its case, so "[g25F]" gives "G25F".
    const std::vector<TCase> cases = {
        {"&lt;G0430&gt;", true, "G430", 0},
        {"(h07225)", true, "H7225", 1},
        {"[G25a]", true, "G25a", 2},
        {"[g25F]", true, "G25F", 2},
        {"&lt;G000&gt;", true, "G0", 0},
        {"&lt;G&gt;", false, "", 0},
        {"(G12", false, "", 0},
        {"(G12]", false, "", 0},
        {"[X12]", false, "", 0},
        {"(G12x)", false, "", 0},  // only a-f may follow the number
        {"(G12ab)", false, "", 0},
        {"&lt;", false, "", 0},
        {"", false, "", 0},
    };
    for (const TCase& c : cases) {
        TStrongsRef ref;
        std::size_t pos = 0;
        EXPECT_EQ(MatchStrongsTag(c.Text, pos, ref), c.Found) << c.Text;
        if (c.Found) {
            EXPECT_EQ(ref.TagText, c.Tag) << c.Text;
            EXPECT_EQ(ref.DelimPair, c.Pair) << c.Text;
            EXPECT_EQ(ref.Start, 0u);
            EXPECT_EQ(ref.Length, c.Text.size()) << c.Text;
            EXPECT_EQ(pos, c.Text.size()) << c.Text;
        } else {
            // A failed match must leave the position where it was, so that the caller can go on
            // scanning from there.
            EXPECT_EQ(pos, 0u) << c.Text;
            EXPECT_TRUE(ref.TagText.empty()) << c.Text;
        }
    }
}

TEST(StrongsTags, RecordRemembersTheEndOfThePreviousTag) {
    const std::string text = "In (H7225) beginning [G2316] x";
    // The same record has to serve both calls, since the end of the first tag is carried over in
    // it.
    TStrongsRef ref;
    std::size_t pos = 3;
    ASSERT_TRUE(MatchStrongsTag(text, pos, ref));
    EXPECT_EQ(ref.Start, 3u);
    EXPECT_EQ(pos, 10u);
    pos = 21;
    ASSERT_TRUE(MatchStrongsTag(text, pos, ref));
    // The first tag starts at 3 and is 7 characters long, so it ends at 10.
    EXPECT_EQ(ref.PrevEnd, 10u);
    EXPECT_EQ(ref.Start, 21u);
    EXPECT_EQ(ref.Length, 7u);
    // A position at the very end of the text is allowed and simply finds nothing.
    pos = text.size();
    EXPECT_FALSE(MatchStrongsTag(text, pos, ref));
}

TEST(StrongsNumbers, ParseTable) {
    struct TCase {
        std::string Text;
        bool Ok;
        int16_t Number;
        char Suffix;
    };
    // H430 becomes -(430 + 1) = -431, which leaves 0 to G0. H32767 becomes -32768, the lowest
    // value that 16 bits can hold. The suffix is turned to lower case, and a blank means that
    // there is none.
    const std::vector<TCase> cases = {
        {"H430", true, -431, ' '},
        {"G25a", true, 25, 'a'},
        {"g1", true, 1, ' '},
        {"h1z", true, -2, 'z'},
        // The letter as a tag may write it: found by the tag matcher, so readable here.
        {"G25A", true, 25, 'a'},
        {"H7225F", true, -7226, 'f'},
        {"G0", true, 0, ' '},
        {"G32767", true, 32767, ' '},
        {"H32767", true, -32768, ' '},
        // No number: too short, wrong letter, not decimal, or beyond the 16-bit field.
        {"G", false, 0, ' '},
        {"X12", false, 0, ' '},
        {"G1x2", false, 0, ' '},
        {"Ga", false, 0, ' '},
        {"G32768", false, 0, ' '},
        {"G70000", false, 0, ' '},
        {"H40000", false, 0, ' '},
        {"G99999999999", false, 0, ' '},
        {"", false, 0, ' '},
    };
    for (const TCase& c : cases) {
        TStrongsNumber num;
        // Values that no case expects, so the checks show that a failed parse also resets the
        // number to 0 and the suffix to a blank.
        num.Number = 99;
        num.Suffix = 'q';
        EXPECT_EQ(ParseStrongsNumber(c.Text, num), c.Ok) << c.Text;
        EXPECT_EQ(num.Number, c.Number) << c.Text;
        EXPECT_EQ(num.Suffix, c.Suffix) << c.Text;
    }
}

// Every tag the matcher finds has a number.
TEST(StrongsNumbers, EveryMatchedTagHasANumber) {
    for (const std::string text : {"&lt;G25A&gt;", "(h7225F)", "[G3439a]", "&lt;G0430&gt;"}) {
        SCOPED_TRACE(text);
        TStrongsRef ref;
        size_t pos = 0;
        ASSERT_TRUE(MatchStrongsTag(text, pos, ref));
        TStrongsNumber num;
        EXPECT_TRUE(ParseStrongsNumber(ref.TagText, num)) << ref.TagText;
    }
}

TEST(StrongsNumbers, TextRoundTrips) {
    // These texts are already in the written form. "g25A" would not come back as typed, because
    // the number keeps neither the case of the letter nor that of the suffix.
    for (const std::string text : {"G25a", "H7225", "G0", "H1", "G32767", "H32767"}) {
        TStrongsNumber num;
        ASSERT_TRUE(ParseStrongsNumber(text, num)) << text;
        EXPECT_EQ(StrongsNumberToText(num), text);
    }
}

TEST(StrongsNumbers, StoredFormIsSevenLittleEndianBytes) {
    TStrongsNumber num;
    num.Number = -431;  // H430
    num.Position = 0x01020304;
    num.Suffix = 'b';
    std::array<uint8_t, kStrongsNumberSize> bytes{};
    WriteStrongsNumber(num, bytes);
    // -431 is 0xFE51 in 16 bits, so 0x51 comes first. The position follows in bytes 2 to 5, lowest
    // byte first, and the suffix is the last byte.
    EXPECT_EQ(bytes, (std::array<uint8_t, 7>{0x51, 0xFE, 0x04, 0x03, 0x02, 0x01, 'b'}));
    const TStrongsNumber back = ReadStrongsNumber(bytes);
    EXPECT_EQ(back.Number, -431);
    EXPECT_EQ(back.Position, 0x01020304u);
    EXPECT_EQ(back.Suffix, 'b');
}

TEST(StrongsNumbers, OrderIsByNumberThenSuffix) {
    auto make = [](int16_t n, char s) {
        TStrongsNumber num;
        num.Number = n;
        num.Suffix = s;
        return num;
    };
    // Hebrew numbers are negative and therefore sort before the Greek ones.
    EXPECT_LT(CompareStrongsNumbers(make(-431, ' '), make(25, ' ')), 0);
    // The blank has a lower character code than the letters, so a number without a suffix comes
    // before the same number with one.
    EXPECT_LT(CompareStrongsNumbers(make(25, ' '), make(25, 'a')), 0);
    EXPECT_LT(CompareStrongsNumbers(make(25, 'a'), make(25, 'b')), 0);
    EXPECT_GT(CompareStrongsNumbers(make(26, ' '), make(25, 'z')), 0);
    EXPECT_EQ(CompareStrongsNumbers(make(25, 'a'), make(25, 'a')), 0);
}

}  // namespace
}  // namespace orinthe
