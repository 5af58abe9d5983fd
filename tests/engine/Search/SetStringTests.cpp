/*
 * Checks how sets, flags and single ordinal values are written as text and read back. The type
 * descriptions decide the form: names for enumerations, numbers for integers, quoted or numbered
 * characters. Each form is tried both ways, then with loosely written input, then with input that
 * has to be refused. Many of the refusals also compare the exact message.
 */
#include "engine/Search/SetString.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {
namespace {

const TTypeInfo kChar{"Char", TTypeKind::tkChar, 0, 255, {}, nullptr};
// A set takes its elements and their limits from the type it points to; the 0 and 0 here are not
// its range.
const TTypeInfo kCharSet{"TCharSet", TTypeKind::tkSet, 0, 0, {}, &kChar};
const TTypeInfo kSmallInt{"TSmall", TTypeKind::tkInteger, 0, 31, {}, nullptr};
const TTypeInfo kSmallIntSet{"TSmallSet", TTypeKind::tkSet, 0, 0, {}, &kSmallInt};
const TTypeInfo kInteger{"Integer", TTypeKind::tkInteger, INT32_MIN, INT32_MAX, {}, nullptr};

// Bit n stands for the element with ordinal n, so Bits(3) holds elements 0 and 1.
TSetValue Bits(unsigned long bits) {
    return TSetValue(bits);
}

TEST(SetString, SearchFlagsBothWays) {
    const std::pair<uint8_t, const char*> cases[] = {
        {0, "[]"}, {1, "[sfNormalText]"}, {2, "[sfTitleText]"}, {3, "[sfNormalText,sfTitleText]"}};
    for (auto [bits, text] : cases) {
        EXPECT_EQ(SearchFlagsToString(TSearchFlags::FromBits(bits)), text);
        EXPECT_EQ(StringToSearchFlags(text).Bits(), bits) << text;
    }
    // The scope flags go through the general functions with their type information, where the
    // search flags above have functions of their own.
    EXPECT_EQ(SetToString(kSearchScopeFlagsTypeInfo, Bits(1)), "[scfBooks]");
    EXPECT_EQ(StringToSet("[scfBooks,scfNotes]", kSearchScopeFlagsTypeInfo), Bits(3));
}

TEST(SetString, SetTextReadingIsLenient) {
    // Case, spaces, repeated names, missing brackets and empty places between commas do not
    // matter. The first text names both flags in reverse order and still gives 1 + 2 = 3.
    const std::pair<const char*, unsigned long> cases[] = {
        {" [ sftitletext , SFNORMALTEXT ] ", 3},
        {"[sfTitleText,sfTitleText]", 2},
        {"sfTitleText", 2},
        {"[,,sfNormalText,]", 1},
        {"", 0},
        {"[  ]", 0},
    };
    for (auto [text, bits] : cases)
        EXPECT_EQ(StringToSet(text, kSearchFlagsTypeInfo), Bits(bits)) << text;
}

TEST(SetString, SetTextErrors) {
    const std::pair<const char*, const char*> cases[] = {
        {"[sfBold]", "StringToSet: 'sfBold' is not a valid literal for the set type"},
        {"[scfBooks]", "StringToSet: 'scfBooks' is not a valid literal for the set type"},
    };
    // The second name is a valid flag, but of another set type: names are looked up only in the
    // type that is passed.
    for (auto [text, message] : cases) {
        try {
            StringToSet(text, kSearchFlagsTypeInfo);
            // Reached only if nothing was thrown; without it a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << text;
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    try {
        // 3 is valid and 32 is one past the limit, so a single bad element refuses the whole text.
        StringToSet("[3,32]", kSmallIntSet);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "StringToSet: 32 is out of range [0..31]");
    }
    EXPECT_THROW(StringToSet("[x1]", kSmallIntSet), EConvertError);
    try {
        // The element type is passed where its set type belongs, which is refused before any bits
        // are written.
        SetToString(kSearchFlagTypeInfo, Bits(1));
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(),
                     "SetToString: argument must be a set type; tkEnumeration not allowed");
    }
    EXPECT_THROW(StringToSet("[]", kInteger), EConvertError);
}

TEST(SetString, IntegerSets) {
    // 0x80000005 has bits 0, 2 and 31 set, the last being the highest element this type allows.
    EXPECT_EQ(SetToString(kSmallIntSet, Bits(0x80000005)), "[0,2,31]");
    EXPECT_EQ(StringToSet("[0,2,31]", kSmallIntSet), Bits(0x80000005));
}

TEST(SetString, CharacterSets) {
    TSetValue set;
    for (int c : {9, int{'A'}, int{'\''}, 200}) set.set(static_cast<size_t>(c));
    std::string text = SetToString(kCharSet, set);
    // Elements come out in ordinal order, not in the order they were set: 9, 39, 65, 200. The
    // quote is doubled inside its quotes, and 9 and 200 are written by number.
    EXPECT_EQ(text, "[#9,'''','A',#200]");
    EXPECT_EQ(StringToSet(text, kCharSet), set);
    // $ marks a hexadecimal number, and $41 is 65, the letter A. With 'b' that makes two elements.
    EXPECT_EQ(StringToSet("[#$41, 'b']", kCharSet).count(), 2u);
    EXPECT_TRUE(StringToSet("[#$41, 'b']", kCharSet).test('A'));
    try {
        StringToSet("[abc]", kCharSet);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "StringToSet: Not a valid character (abc])");
    }
    try {
        StringToSet("[#300]", kCharSet);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "StringToSet: Character #300 is out of range [#0..#255]");
    }
}

TEST(SetString, OrdinalTexts) {
    EXPECT_EQ(OrdToString(kInteger, -42), "-42");
    EXPECT_EQ(StringToOrd(kInteger, "-42"), -42);
    // Hexadecimal again: 1 * 16 + 15 = 31.
    EXPECT_EQ(StringToOrd(kInteger, "$1F"), 31);
    EXPECT_EQ(OrdToString(kChar, 'x'), "'x'");
    EXPECT_EQ(OrdToString(kChar, 10), "#10");
    EXPECT_EQ(OrdToString(kChar, 128), "#128");
    EXPECT_EQ(StringToOrd(kChar, "'x'"), 'x');
    EXPECT_EQ(StringToOrd(kChar, "''''"), '\'');
    EXPECT_EQ(StringToOrd(kChar, "#10"), 10);
    EXPECT_EQ(OrdToString(kSearchFlagTypeInfo, 1), "sfTitleText");
    EXPECT_EQ(StringToOrd(kSearchFlagTypeInfo, "SFTITLETEXT"), 1);
    // An unknown name gives -1 here and no exception, unlike an unknown name inside a set text.
    EXPECT_EQ(StringToOrd(kSearchFlagTypeInfo, "sfOther"), -1);
}

TEST(SetString, OrdinalErrors) {
    EXPECT_THROW(StringToOrd(kInteger, ""), EInternalException);
    EXPECT_THROW(StringToOrd(kInteger, "12a"), EConvertError);
    // The type has ordinals 0 and 1, so 2 is the first value past its end.
    EXPECT_THROW(OrdToString(kSearchFlagTypeInfo, 2), EConvertError);
    try {
        StringToOrd(kChar, "xy");
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "StringToOrd: Cannot convert invalid character, xy");
    }
    try {
        OrdToString(kSearchFlagsTypeInfo, 0);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "OrdToString: type kind must be ordinal, not tkSet");
    }
    try {
        StringToOrd(kSearchFlagsTypeInfo, "x");
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "StringToOrd: type kind must be ordinal, not tkSet");
    }
}

}  // namespace
}  // namespace orinthe
