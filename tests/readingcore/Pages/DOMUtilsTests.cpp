#include "reading/Pages/Core/DOMUtils.h"

#include <gtest/gtest.h>

#include "foundation/Books/MorvaAnchors.h"

namespace orinthe::test {

TEST(CountVisibleCharsTest, BlanksTagsAndEntities) {
    struct TCase {
        std::string Html;
        bool Strongs;
        bool Utf8;
        int32_t Limit;
        int32_t Count;
        std::size_t Stop;  // where the walk ends; npos: the end
    };
    const std::size_t end = std::string::npos;
    const TCase cases[] = {
        {"", false, false, -1, 0, end},
        {"a b\tc\r\nd", false, false, -1, 4, end},
        {"<b>in</b> <i class=\"x>y\">the</i>", false, false, -1, 5, end},
        {"A&amp;B", false, false, -1, 3, end},
        {"a&nbsp;b", false, false, -1, 2, end},
        {"a\xA0"
         "b",
         false, false, -1, 2, end},
        {"a\xC2\xA0"
         "b",
         false, true, -1, 2, end},
        {"a&#32;b&#x2003;c", false, false, -1, 3, end},
        {"fish & chips", false, false, -1, 10, end},
        {"trailing &", false, false, -1, 9, end},
        {"god&lt;G2316&gt; so", false, false, -1, 12, end},
        {"god&lt;G2316&gt; so", true, false, -1, 5, end},
        {"&lt;not a tag&gt;", true, false, -1, 9, end},
        // Greek: code points in UTF-8, bytes in an 8-bit book.
        {"\xCE\xB8\xCE\xB5\xCF\x8C\xCF\x82", false, true, -1, 4, end},
        {"\xCE\xB8\xCE\xB5\xCF\x8C\xCF\x82", false, false, -1, 8, end},
        {"unclosed <tag without end", false, false, -1, 8, end},
        // The limit stops right after the last character counted.
        {"ab <i>cd</i>", false, false, 3, 3, 7},
        {"ab", false, false, 0, 0, 0},
        {"ab", false, false, 5, 2, end},
    };
    for (const TCase& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(CountVisibleChars(c.Html, pos, c.Strongs, c.Limit, c.Utf8), c.Count) << c.Html;
        EXPECT_EQ(pos, c.Stop == end ? c.Html.size() : c.Stop) << c.Html;
    }
}

TEST(CountVisibleCharsTest, StaysLinearOnALongLine) {
    const std::string line(1 << 20, '<');
    std::size_t pos = 0;
    EXPECT_EQ(CountVisibleChars(line, pos, true, -1, true), 0);
    const std::string amps(1 << 20, '&');
    pos = 0;
    EXPECT_EQ(CountVisibleChars(amps, pos, true, -1, false), 1 << 20);
}

TEST(PagePointTest, TheWordsBetweenTheAnchorAndThePoint) {
    // The reader's page: two units; the browser's HTML of the same text differs in its tags and
    // blanks.
    const std::string page =
        "<html><body>" + MatchAnchorTag(10) +
        "<p><span class=versenum>16</span> For God so&nbsp;loved  the world</p>" +
        MatchAnchorTag(11) + "<p>That &amp; whosoever</p></body></html>";
    struct TCase {
        std::string AnchorID;
        std::string Html;  // from the anchor to the point, as the browser serialises it
        std::optional<TBookPoint> Point;
    };
    const TCase cases[] = {
        {"fs10", "", TBookPoint{10, 0}},
        {"fs10", "<p><span class=\"versenum\">16</span>", TBookPoint{10, 1}},
        {"fs10", "<p><span class=\"versenum\">16</span> For God ", TBookPoint{10, 3}},
        {"fs10", "<p><span class=\"versenum\">16</span> For God so\xC2\xA0", TBookPoint{10, 4}},
        {"fs11", "<p>That &amp; ", TBookPoint{11, 1}},
        {"fs12", "", std::nullopt},  // not in the reader's page
        {"xx10", "", std::nullopt},
        {"fs", "", std::nullopt},
        {"fs1x", "", std::nullopt},
    };
    for (const TCase& c : cases) {
        const auto point =
            PagePointToBookPoint({c.AnchorID, c.Html}, page, MakeScanOptions(0, 0, 1, 0));
        EXPECT_EQ(point, c.Point) << c.AnchorID << " " << c.Html;
    }
}

TEST(PagePointTest, EscapedStrongsTagsDoNotShiftTheCount) {
    const std::string page =
        MatchAnchorTag(5) + "In the beginning&lt;H7225&gt; God&lt;H430&gt; created";
    const std::string browser = "In the beginning&lt;H7225&gt; God&lt;H430&gt; ";
    const auto aware = PagePointToBookPoint({"fs5", browser}, page, MakeScanOptions(1, 0, 0, 0));
    ASSERT_TRUE(aware);
    EXPECT_EQ(aware->Word, 4);
    // Without the option the tags are text on both sides, and their numbers count as words.
    const auto plain = PagePointToBookPoint({"fs5", browser}, page, MakeScanOptions(0, 0, 0, 0));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Word, 6);
}

TEST(BookLocationTest, TheEndWordIsTheLastWordSelected) {
    struct TCase {
        TBookPoint Start, Stop;
        TBookLocation Location;
    };
    const TCase cases[] = {
        {{10, 2}, {10, 3}, {{10, 2}, {10, 2}}},  // one word
        {{10, 0}, {10, 5}, {{10, 0}, {10, 4}}},
        {{10, 2}, {11, 0}, {{10, 2}, {11, 2}}},  // ends right after an anchor
    };
    for (const TCase& c : cases) EXPECT_EQ(MakeBookLocation(c.Start, c.Stop), c.Location);
}

}  // namespace orinthe::test
