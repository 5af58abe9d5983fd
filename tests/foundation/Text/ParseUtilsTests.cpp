// Tests of where a tag ends for the word scanner and the page scanners: a ">" inside a quoted
// attribute value does not end a tag, and an unclosed quote falls back to the first ">".
#include "foundation/Text/ParseUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orinthe {
namespace {

TEST(FindTagEndTest, QuotedValuesMayHoldTheClosingBracket) {
    struct TCase {
        std::string Text;
        std::size_t End;
    };
    const TCase cases[] = {
        {"<p>", 2},
        {"<p title=\"a>b\">x", 14},
        {"<p title='a>b' id=x>x", 19},
        {"<p title = \"a>b\">", 16},
        {"<p title=don't>x's</p>", 14},   // an apostrophe inside a word opens no quote
        {"<p title=\"a>b <i>c</i>", 11},  // still open at the next "<": the first ">"
        {"<p title=\"a>b", 11},           // still open at the end
        {"<p title=\"ab", kNoPos},
        {"<p", kNoPos},
        {std::string("<p\0>", 4), kNoPos},  // a zero byte ends the text
    };
    for (const TCase& c : cases) EXPECT_EQ(FindTagEnd(c.Text, 0), c.End) << c.Text;
}

TEST(FindTagEndTest, TheWordScannerSkipsWholeTags) {
    const std::string text = "<p title=\"one > two\">three <a href='x>y'>four</a>";
    std::vector<std::string> words;
    TWordScanner scanner(0);
    scanner.OnWord = [&](const std::string& word, int32_t) { words.push_back(word); };
    std::size_t pos = 0;
    scanner.ScanWords(text, pos, 100);
    EXPECT_EQ(words, (std::vector<std::string>{"three", "four"}));

    std::size_t at = 0;
    SkipToWordStart(text, at);
    EXPECT_EQ(text.substr(at, 5), "three");
}

}  // namespace
}  // namespace orinthe
