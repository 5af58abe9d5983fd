#include "reading/Pages/Core/HTMLFilters.h"

#include <gtest/gtest.h>

#include <string>

namespace orinthe::test {

namespace {

TEST(VerseMarkup, BookHtmlToMarkup) {
    struct Case {
        std::string html, markup;
    } cases[] = {
        {"<p><span class=\"versenum\">16</span> For God</p>", "<v>16</v> For God"},
        {"<SPAN CLASS=VerseNum>3</SPAN>x", "<v>3</v>x"},
        // A footnote and everything in it go; the text after it stays.
        {"a<span class=fn>note <b>bold</b></span> b", "a b"},
        {"a<span class=\"fntext\">note</span>b<span class=paraonly>para</span>c", "abc"},
        // A line break inside a footnote is kept.
        {"a<span class=fn>x<br>y</span>b", "a\r\nb"},
        {"<sh>love</sh>d <SH class=x>him</SH>", "<sh>love</sh>d <SH class=x>him</SH>"},
        {"<b>bold</b> <I>it</I> <em>em</em> <u>u</u>", "<b>bold</b> <I>it</I> <em>em</em> u"},
        {"one\r\n\ttwo\n\nthree", "one two three"},
        {"a<!-- note -->b<script>var x = '<b>';</script>c<style>p{}</style>d", "abcd"},
        // Pictures never count as open, so the spans around them still close.
        {"a<span class=fn>n<img src=f.png>m</span>b", "ab"},
        {"<span class=versenum><img src=v.png>4</span> text", "<v>4</v> text"},
        {"<span class=fn><hr><wbr><input type=text></span>after", "after"},
        // An end tag that closes nothing open changes nothing.
        {"a</span>b<span class=fn>c</div>d</span>e", "abe"},
        // A footnote inside paragraph-only text keeps the rest hidden too.
        {"a<span class=paraonly>b<span class=fn>c</span>d</span>e", "ae"},
        // An escaped Strong's tag stays text.
        {"word &lt;G123&gt;", "word &lt;G123&gt;"},
        {"unclosed <span class=fn", "unclosed <span class=fn"},
    };
    THTMLFilter filter(true);
    for (const Case& c : cases) EXPECT_EQ(filter.ExtractVerseMarkup(c.html), c.markup) << c.html;
}

TEST(VerseMarkup, MarkupToHtml) {
    struct Case {
        bool utf8;
        std::string markup, html;
    } cases[] = {
        {true, "<v>16</v> For <sh>God</sh>",
         "<span class=\"versenum\">16</span> For <span class=fssh>God</span>"},
        {true, "<b>bold</b> <I>it</I>", "bold it"},
        {true, "one\r\n\r\ntwo\nthree", "one<br>two<br>three"},
        {true, "a\u00A0b caf\xC3\xA9", "a b caf\xC3\xA9"},
        {false, "caf\xE9\xA0!", "caf\xC3\xA9 !"},
        // An escaped Strong's tag stays text; so does a "<" that is no tag.
        {true, "word &lt;G123&gt;", "word &lt;G123&gt;"},
        {true, "a < b\r\n<img src=x onerror=y", "a &lt; b<br>&lt;img src=x onerror=y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(THTMLFilter(c.utf8).MarkupToHTML(c.markup), c.html) << c.markup;
    THTMLFilter filter(true);
    EXPECT_EQ(filter.MarkupToHTML(filter.ExtractVerseMarkup(
                  "<span class=versenum>1</span>&lt;H7225&gt; <sh>In</sh> the")),
              "<span class=\"versenum\">1</span>&lt;H7225&gt; <span class=fssh>In</span> the");
}

TEST(VerseMarkup, TextHelpers) {
    EXPECT_EQ(NormalizeBlanks("a\t\r\n\tb\rc\n"), "a b c ");
    EXPECT_EQ(NormalizeBlanks("a  b"), "a  b");
    EXPECT_EQ(MarkupTextToHTML("a\r\n\n\rb\u00A0c\t"), "a<br>b c\t");
}

TEST(VerseMarkup, CharacterReferences) {
    struct Case {
        std::string text, encoded;
    } cases[] = {
        {"caf\xC3\xA9", "caf&#233;"},
        {"a\u00A0b", "a&nbsp;b"},
        {"plain <b>\"$\" & text</b>", "plain <b>\"$\" & text</b>"},
        {"\xE2\x82\xAC", "&#8364;"},
        {"\xF0\x9F\x98\x80!", "&#128512;!"},
        // Truncated at the end: nothing is read past it.
        {"a\xE2\x82", "a&#65533;"},
        {"a\xF0", "a&#65533;"},
        {"\xE2x", "&#65533;x"},
        // An overlong "<" never becomes markup.
        {"\xC0\xBC", "&#65533;"},
        {"\xE0\x80\xBC", "&#65533;"},
        // A stray continuation byte, a surrogate, a value above U+10FFFF.
        {"a\x80", "a&#65533;"},
        {"\xED\xA0\x80", "&#65533;"},
        {"\xF4\x90\x80\x80", "&#65533;"},
        {"\xFF", "&#65533;"},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeUTF8AsCharRefs(c.text), c.encoded) << c.encoded;
}

TEST(VerseMarkup, HostileInputStaysLinear) {
    const std::string line(1 << 20, 'x');
    THTMLFilter filter(true);
    EXPECT_EQ(filter.ExtractVerseMarkup(line), line);
    const std::string unclosed = "<span class=versenum" + line;
    EXPECT_EQ(filter.ExtractVerseMarkup(unclosed), unclosed);
    EXPECT_EQ(filter.MarkupToHTML("<v" + line), "&lt;v" + line);
    std::string tags;
    for (int i = 0; i < 100000; ++i) tags += "<span>";
    EXPECT_EQ(filter.ExtractVerseMarkup(tags + "x"), "x");
    std::string breaks(1 << 20, '\n');
    EXPECT_EQ(MarkupTextToHTML(breaks), "<br>");
    EXPECT_EQ(EncodeUTF8AsCharRefs(std::string(1 << 20, '\xE2')).size(), std::size_t{8} << 20);
}

}  // namespace

}  // namespace orinthe::test
