/*
 * Checks how XML text becomes numbers and Booleans and how TXmlNode reads and writes attributes
 * and child elements. A table runs the same texts through both Boolean parsers; the node tests
 * then work on small pugixml documents, one built by writing and one loaded from a string. A read
 * result carries the value, a flag for missing input and the text found, which the tests examine
 * separately.
 */
#include "engine/Library/XmlValues.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

namespace orinthe::xmlvalues {
namespace {

// Folds a parser's success flag and output into one optional, so a failed parse (nullopt) stays
// distinct from a parsed false.
std::optional<bool> Boolean(bool (*parse)(std::string_view, bool&), const char* text) {
    bool value = false;
    return parse(text, value) ? std::optional<bool>(value) : std::nullopt;
}

// The two Boolean rules side by side: the book list and the reading plan take whole numbers
// only, the book properties any decimal number.
TEST(XmlValues, BooleanRulesSideBySide) {
    const std::optional<bool> no;
    const std::tuple<const char*, std::optional<bool>, std::optional<bool>> cases[] = {
        // text, ParseBooleanOrInteger, ParseBooleanOrNumber
        {"true", true, true},   {" FALSE\n", false, false}, {"True", true, true},
        {"1", true, true},      {"0", false, false},        {"+2", true, true},
        {"-1", true, true},     {"0.0", no, false},         {"1.5", no, true},
        {"1e3", no, true},      {"", no, no},               {" ", no, no},
        {"yes", no, no},        {"1 0", no, no},            {"truex", no, no},
    };
    // For 0.0 the integer rule fails while the number rule gives false; for +2 both give true,
    // since a nonzero number counts as true.
    for (const auto& [text, integer, number] : cases) {
        EXPECT_EQ(Boolean(ParseBooleanOrInteger, text), integer) << '"' << text << '"';
        EXPECT_EQ(Boolean(ParseBooleanOrNumber, text), number) << '"' << text << '"';
    }
}

TEST(XmlNode, AChildByNameIsMadeOnceWhenFirstWritten) {
    pugi::xml_document xml;
    const pugi::xml_node root = xml.append_child("root");
    // No info element exists yet; the node can be read all the same, giving empty text and missing
    // values, until the first write creates it.
    const TXmlNode info(root, "info");
    EXPECT_FALSE(info.Exists());
    EXPECT_EQ(info.AttributeText("a"), "");
    EXPECT_EQ(info.ChildText("c"), "");
    EXPECT_FALSE(info.IntegerAttribute("a").Value);
    EXPECT_TRUE(info.IntegerAttribute("a").Missing);

    info.SetAttributeText("a", "12");
    info.SetChildText("c", "text");
    info.SetAttributeText("a", "13");
    EXPECT_TRUE(info.Exists());
    // Three writes went through the same node, yet a single info element stands below the root.
    EXPECT_EQ(std::distance(root.children("info").begin(), root.children("info").end()), 1);
    EXPECT_EQ(info.IntegerAttribute("a").Value, 13);
    EXPECT_EQ(info.ChildText("c"), "text");
    EXPECT_TRUE(info.HasChild("c"));
}

// What a binding needs for its own message: absent or blank, or present and what it holds.
TEST(XmlNode, CheckedReadsTellMissingFromNotValid) {
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(
        "<e n=' 7 ' bad='7x' b='False' bn='2'><i> 5 </i><blank> </blank><x>1.5</x><y>no</y></e>"));
    const TXmlNode e(xml.document_element());

    const TXmlRead<int32_t> n = e.IntegerAttribute("n");
    // The blanks around the 7 don't spoil the number, unlike the letter in 7x below.
    EXPECT_EQ(n.Value, 7);
    const TXmlRead<int32_t> bad = e.IntegerAttribute("bad");
    EXPECT_FALSE(bad.Value);
    EXPECT_FALSE(bad.Missing);
    EXPECT_EQ(bad.Text, "7x");
    EXPECT_EQ(e.BooleanAttribute("b").Value, false);
    EXPECT_EQ(e.BooleanAttribute("bn").Value, true);
    EXPECT_TRUE(e.BooleanAttribute("none").Missing);

    EXPECT_EQ(e.IntegerChild("i").Value, 5);
    EXPECT_TRUE(e.IntegerChild("blank").Missing);  // blank counts as missing for children
    EXPECT_TRUE(e.IntegerChild("none").Missing);
    EXPECT_EQ(e.BooleanChild("x").Value, true);
    const TXmlRead<bool> y = e.BooleanChild("y");
    EXPECT_FALSE(y.Value);
    EXPECT_FALSE(y.Missing);
    EXPECT_EQ(y.Text, "no");
}

}  // namespace
}  // namespace orinthe::xmlvalues
