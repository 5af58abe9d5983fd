/*
 * Checks the readers that turn settings text into text styles: font style sets, colours, and whole
 * ini sections. ReadTextStyle brings the values together and sets a flag for each one it could
 * use, so the flags, not the field values, tell what a style changes. Bad font styles and sizes
 * are passed over, but a colour text that cannot be read raises an error.
 */
#include "study/StyledText/Core/MCTextUtils.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe::test {

namespace {

TMCFontStyles Styles(std::initializer_list<TMCFontStyle> values) {
    return TMCFontStyles(values);
}

// The brackets decide validity: a set without both of them is invalid and comes back empty. Inside
// them, names that are not known are dropped without making the set invalid, so "[12345]" is a
// valid empty set.
TEST(StyledTextStyles, FontStyleSets) {
    using S = TMCFontStyle;
    struct Case {
        std::string text;
        bool valid;
        TMCFontStyles styles;
    } cases[] = {
        {"[fsBold]", true, Styles({S::fsBold})},
        {"[]", true, {}},
        {"bold", false, {}},
        {"fsBold", false, {}},
        {"[fsB]", false, {}},
        {"[fsBold, fsItalic]", true, Styles({S::fsBold, S::fsItalic})},
        {"[fsUnderline,fsStrikeOut]", true, Styles({S::fsUnderline, S::fsStrikeOut})},
        // Names compare without case; unknown names are skipped.
        {"[FSBOLD,fsShadow,fsItalic]", true, Styles({S::fsBold, S::fsItalic})},
        {"[12345]", true, {}},
        {"[fsBold", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected result, so the test fails if the function leaves
        // it unwritten.
        bool valid = !c.valid;
        EXPECT_EQ(ParseFontStyleSet(c.text, valid), c.styles) << c.text;
        EXPECT_EQ(valid, c.valid) << c.text;
    }
}

// In "$00A0F3FF" the blue is A0, the green F3 and the red FF, which gives FFF3A0 in red-green-blue
// order. "-16777201" is the signed reading of the same 32 bits as "$FF00000F", so both name one
// system colour. "$1FFFFFFFF" needs more than 32 bits and is refused.
TEST(StyledTextStyles, ColoursAsTheVclReadsThem) {
    struct Case {
        std::string text;
        bool valid;
        TMCColor color;
    } cases[] = {
        {"clRed", true, TMCColor::FromRgb(0xFF0000)},
        {"clnavy", true, TMCColor::FromRgb(0x000080)},
        {"clMaroon", true, TMCColor::FromRgb(0x800000)},
        // Numbers are in the VCL's blue-green-red order.
        {"$000000FF", true, TMCColor::FromRgb(0xFF0000)},
        {"$00A0F3FF", true, TMCColor::FromRgb(0xFFF3A0)},
        {"255", true, TMCColor::FromRgb(0xFF0000)},
        {"0x00FF0000", true, TMCColor::FromRgb(0x0000FF)},
        // System colours, by name or by number.
        {"clWindow", true, TMCColor::FromRgb(0xFFFFFF)},
        {"clWindowText", true, TMCColor::FromRgb(0x000000)},
        {"clHighlightText", true, TMCColor::FromRgb(0xFFFFFF)},
        {"$FF00000F", true, TMCColor::FromRgb(0xF0F0F0)},
        {"-16777201", true, TMCColor::FromRgb(0xF0F0F0)},
        {"clNone", true, TMCColor::None()},
        {"reddish", false, {}},
        {"$", false, {}},
        {"$1FFFFFFFF", false, {}},
    };
    for (const Case& c : cases) {
        TMCColor color = TMCColor::FromRgb(0x123456);
        EXPECT_EQ(StringToMCColor(c.text, color), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(color, c.color) << c.text;
        }
    }
}

// A key that is there but holds no usable value sets no flag: "odd" has an empty face, a style
// without brackets, a size that is no number and an empty colour. An empty set "[]" does count, as
// it states that no font style applies.
TEST(StyledTextStyles, ReadTextStyleSetsAFlagPerKeyThatIsThere) {
    const TIniFile ini(
        "[full]\nfontface=Serif\nfontstyle=[fsBold]\nfontsize=12\nforecolor=clRed\n"
        "backcolor=$00FFFFFF\n"
        "[empty]\n"
        "[odd]\nfontface=\nfontstyle=bold\nfontsize=big\nforecolor=\n"
        "[nosize]\nfontsize=-1\nfontstyle=[]\n"
        "[clear]\nbackcolor=clNone\n");
    struct Case {
        std::string section;
        uint32_t flags;
    } cases[] = {
        {"full", mcfFontFace | mcfFontStyle | mcfFontSize | mcfForeColor | mcfBackColor},
        {"empty", 0},
        {"odd", 0},
        {"nosize", mcfFontStyle},
        {"clear", mcfBackColor},
    };
    for (const Case& c : cases) {
        const TMCTextStyle style = ReadTextStyle(c.section, ini);
        EXPECT_EQ(style.Name, c.section);
        EXPECT_EQ(style.Flags, c.flags) << c.section;
    }
    const TMCTextStyle full = ReadTextStyle("full", ini);
    EXPECT_EQ(full.FontFace, "Serif");
    EXPECT_EQ(full.FontStyle, Styles({TMCFontStyle::fsBold}));
    EXPECT_EQ(full.FontSize, 12);
    EXPECT_EQ(full.ForeColor, TMCColor::FromRgb(0xFF0000));
    EXPECT_EQ(full.BackColor, TMCColor::FromRgb(0xFFFFFF));
    // The flag is set although the colour is not, so code that sees mcfBackColor still has to look
    // at Set.
    EXPECT_FALSE(ReadTextStyle("clear", ini).BackColor.Set);
}

TEST(StyledTextStyles, AColourThatIsNoneNamesTheStyle) {
    const TIniFile ini("[sh]\nforecolor=reddish\n");
    try {
        ReadTextStyle("sh", ini);
        FAIL() << "no error";
    } catch (const EInternalException& e) {
        // Looks just for the quoted section name and the bad value, which leaves the rest of the
        // message free to change.
        EXPECT_NE(std::string(e.what()).find("\"sh\""), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("reddish"), std::string::npos) << e.what();
    }
}

}  // namespace

}  // namespace orinthe::test
