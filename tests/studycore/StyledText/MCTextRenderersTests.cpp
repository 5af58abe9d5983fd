/*
 * Checks how styled text is split into tokens, how tags push and pop styles, and how the result is
 * wrapped and drawn on a fake canvas. The parser hands words, tags and line ends to its callbacks;
 * the renderer measures them into lines, asking the style manager to change the canvas at each
 * tag. The expected numbers rest on the fake's metrics: a plain character is 1 wide, a bold one 2,
 * and a line is as high as its largest font size. Renderer and manager share one style stack,
 * which has to be empty again after a drawing, even one that raised.
 */
#include "study/StyledText/Core/MCTextRenderers.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"
#include "study/StyledText/Core/MCParsers.h"
#include "study/StyledText/Core/MCStyleManagers.h"
#include "studycore/StyledText/FakeCanvases.h"

namespace orinthe::test {

namespace {

// The flags tell which of the other fields count. A size of 0 without mcfFontSize therefore leaves
// the canvas size alone, which is why "sh" text is still drawn at size 10.
TMCTextStyle Style(std::string name, uint32_t flags, TMCFontStyles fontStyle = {}, int32_t size = 0,
                   TMCColor back = {}) {
    TMCTextStyle style;
    style.Name = std::move(name);
    style.Flags = flags;
    style.FontStyle = fontStyle;
    style.FontSize = size;
    style.BackColor = back;
    return style;
}

const TMCFontStyles kBold{TMCFontStyle::fsBold};

// "normal" sets the size 10, "sh" bold with a yellow brush, "big" the size 20.
std::vector<TMCTextStyle> TestStyles() {
    // "normal" carries mcfFontStyle with an empty set, so it states "not bold" instead of leaving
    // the font style open.
    return {Style("normal", mcfFontSize | mcfFontStyle, {}, 10),
            Style("sh", mcfFontStyle | mcfBackColor, kBold, 0, TMCColor::FromRgb(0xFFFF00)),
            Style("big", mcfFontSize, {}, 20)};
}

// Records what the parser reports, in order. The flag tells whether a blank followed the token; a
// line end is stored as a backslash and an "n", so that its place among the tokens can be
// compared.
std::vector<std::pair<std::string, bool>> Tokens(std::string_view text) {
    std::vector<std::pair<std::string, bool>> tokens;
    TMCParser parser;
    parser.OnToken = [&](std::string_view token, bool trailing) {
        tokens.emplace_back(std::string(token), trailing);
    };
    parser.OnNewLine = [&] { tokens.emplace_back("\\n", false); };
    parser.Parse(text);
    return tokens;
}

// A run of blanks becomes one flag on the token before it, and a leading blank hangs on an empty
// token. Line ends in a row are reported once. A "<" without its ">" takes the rest of the text as
// one token, blanks included, so "<never closes" is not split in two.
TEST(StyledTextParser, Tokens) {
    using T = std::vector<std::pair<std::string, bool>>;
    struct Case {
        std::string text;
        T tokens;
    } cases[] = {
        {"one  two", T{{"one", true}, {"two", false}}},
        {" x", T{{"", true}, {"x", false}}},
        {"a\r\n\r\n\nb\r\n", T{{"a", false}, {"\\n", false}, {"b", false}, {"\\n", false}}},
        {"a<sh>b</sh> c",
         T{{"a", false}, {"<sh>", false}, {"b", false}, {"</sh>", true}, {"c", false}}},
        {"x <never closes", T{{"x", true}, {"<never closes", false}}},
        {"<v>16</v>", T{{"<v>", false}, {"16", false}, {"</v>", false}}},
        {"", T{}},
    };
    for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

// "</>" counts as a closing tag with an empty name, whereas "<>" is no tag at all. The name comes
// back as written, "SH" staying upper case; matching without regard to case is left to the style
// manager.
TEST(StyledTextParser, Tags) {
    struct Case {
        std::string token;
        bool tag;
        std::string name;
        bool closing;
    } cases[] = {
        {"<sh>", true, "sh", false}, {"</SH>", true, "SH", true}, {"<>", false, "", false},
        {"<a", false, "", false},    {"word", false, "", false},  {"</>", true, "", true},
    };
    for (const Case& c : cases) {
        std::string name;
        bool closing = false;
        EXPECT_EQ(TMCTextRenderer::ParseTag(c.token, name, closing), c.tag) << c.token;
        // For a token that is no tag the name and the closing flag are left unchecked, so callers
        // should not rely on them.
        if (!c.tag) continue;
        EXPECT_EQ(name, c.name) << c.token;
        EXPECT_EQ(closing, c.closing) << c.token;
    }
}

TEST(StyledTextStack, PushAndPop) {
    TMCStyleManager manager(TestStyles());
    TFakeCanvas canvas;
    // The inner catch checks the message and throws again, because EXPECT_THROW sees the type
    // alone. Popping from an empty stack raises, unlike popping a style that is not the innermost,
    // which returns false further down.
    EXPECT_THROW(
        {
            try {
                manager.PopStyle("sh", canvas);
            } catch (const EInternalException& e) {
                EXPECT_STREQ(e.what(), "Unbalanced style stack: sh");
                throw;
            }
        },
        EInternalException);
    // An unknown style pushes nothing.
    manager.PushStyle("nothing", canvas);
    EXPECT_EQ(manager.StackDepth(), 0u);
    manager.PushStyle("SH", canvas);
    EXPECT_TRUE(canvas.FontStyle().Has(TMCFontStyle::fsBold));
    EXPECT_EQ(canvas.BrushColor(), TMCColor::FromRgb(0xFFFF00));
    // The width of a blank follows the style in force: 2 while "sh" makes the font bold, 1 again
    // once it is popped.
    EXPECT_EQ(manager.SpaceWidth(), 2);
    // A closing tag of another style leaves the style in force.
    EXPECT_FALSE(manager.PopStyle("big", canvas));
    EXPECT_TRUE(canvas.FontStyle().Has(TMCFontStyle::fsBold));
    EXPECT_TRUE(manager.PopStyle("sh", canvas));
    EXPECT_FALSE(canvas.FontStyle().Has(TMCFontStyle::fsBold));
    // Popping restores what the canvas had before the push, here no brush at all, and not some
    // default colour.
    EXPECT_FALSE(canvas.BrushColor().Set);
    EXPECT_EQ(manager.SpaceWidth(), 1);
    EXPECT_EQ(manager.StackDepth(), 0u);
}

struct TRendering {
    // Manager has to stay declared before Renderer, since members are initialised in the order of
    // their declaration and Renderer is built from it.
    TMCStyleManager Manager{TestStyles()};
    TMCTextRenderer Renderer{Manager};
    TFakeCanvas Canvas;

    // The wrapped lines as "text/height".
    std::vector<std::string> Wrap(std::string_view text, int32_t width, int32_t minHeight = 0,
                                  int32_t indent = 0) {
        // Measure works with the styles the caller has put in force, so the default is pushed
        // first and the stack unwound afterwards. Clearing at the start keeps leftovers of an
        // earlier call out of the widths.
        Manager.ClearStack();
        Manager.PushDefault(Canvas);
        // Measure takes the minimum height, the indent and then the width, while Wrap takes the
        // width first. All three are int32_t, so a mix-up would still compile.
        Total = Renderer.Measure(text, Canvas, minHeight, indent, width);
        Manager.RestoreTo(0, Canvas);
        std::vector<std::string> lines;
        for (const TMCLine& line : Renderer.Lines())
            lines.push_back(line.Text + "/" + std::to_string(line.Height));
        return lines;
    }
    int32_t Total = 0;
};

// Widths are counted per visible character. "one two" is 3 + 1 + 3 = 7 and just fits in 7. In "aaa
// <sh>bb</sh>, c" the first word and its blank take 4 and the bold "bb" 4 more, which fills the 8;
// the glued comma makes 9, so the break goes back to the blank before the tag. "&lt;G3439&gt; x"
// counts as 7 + 1 + 1 = 9.
TEST(StyledTextWrap, Lines) {
    using L = std::vector<std::string>;
    struct Case {
        const char* name;
        std::string text;
        int32_t width;
        L lines;
    } cases[] = {
        {"fits", "one two", 7, L{"one two/10"}},
        {"blanks collapse", "one   two", 20, L{"one two/10"}},
        {"wraps at blanks", "one two three", 6, L{"one/10", "two/10", "three/10"}},
        {"wraps at blanks only", "one-two-three four", 6, L{"one-two-three/10", "four/10"}},
        {"a long word alone", "a verylongword b", 5, L{"a/10", "verylongword/10", "b/10"}},
        // A word too wide at a line's start gets no empty line above it.
        {"a long first word", "verylongword b", 5, L{"verylongword/10", "b/10"}},
        {"a long first word after a tag", "<sh>verylongword</sh> b", 5,
         L{"<sh>verylongword</sh>/10", "b/10"}},
        {"a long word after a line end", "a\r\nverylongword", 5, L{"a/10", "verylongword/10"}},
        // Tags never wrap and add no width: "a " + "bb" (bold, 4) fits in 6.
        {"tags add no width", "a <sh>bb</sh>", 6, L{"a <sh>bb</sh>/10"}},
        // A word glued to a tag moves whole, from the blank before it.
        {"bold is wider", "a <sh>bbb</sh>", 6, L{"a/10", "<sh>bbb</sh>/10"}},
        {"a glued comma", "aaa <sh>bb</sh>, c", 8, L{"aaa/10", "<sh>bb</sh>, c/10"}},
        {"glued without a blank stays", "<sh>aaaa</sh>bbbb", 5, L{"<sh>aaaa</sh>bbbb/10"}},
        {"line ends", "a\r\n\r\nb", 20, L{"a/10", "b/10"}},
        {"a leading line end", "\r\nb", 20, L{"/0", "b/10"}},
        {"the line is as high as its biggest word", "a <big>b</big> c", 20,
         L{"a <big>b</big> c/20"}},
        {"an undefined style", "<u>a</u>", 20, L{"<u>a</u>/10"}},
        {"character references count once", "&lt;G3439&gt; x", 9, L{"&lt;G3439&gt; x/10"}},
        {"empty", "", 20, L{}},
    };
    for (const Case& c : cases) {
        // A fresh set for each case, so that no style or line of one case reaches the next.
        TRendering r;
        EXPECT_EQ(r.Wrap(c.text, c.width), c.lines) << c.name;
    }
}

TEST(StyledTextWrap, IndentAndMinimumHeightOnTheFirstLineOnly) {
    TRendering r;
    // 12 wide, the first line 5 narrower: "aaaa bbbb" (9) fits on later lines only.
    EXPECT_EQ(r.Wrap("aaaa bbbb cccc dddd eeee ffff", 12, 30, 5),
              (std::vector<std::string>{"aaaa/30", "bbbb cccc/10", "dddd eeee/10", "ffff/10"}));
    // The total is the sum of the line heights: 30 + 10 + 10 + 10.
    EXPECT_EQ(r.Total, 60);
    // The indent leaves 10 of the 30 on the first line, one less than the 11 that "aaaaa bbbbb"
    // needs. The second line has the full width again.
    EXPECT_EQ(r.Wrap("aaaaa bbbbb ccccc", 30, 30, 20),
              (std::vector<std::string>{"aaaaa/30", "bbbbb ccccc/10"}));
}

// Whether each piece drawn of the text is bold.
std::vector<bool> BoldPieces(TRendering& r, std::string_view text) {
    // The canvas adds to Drawn on every drawing, so the list is emptied to leave just the pieces
    // of this text.
    r.Canvas.Drawn.clear();
    r.Renderer.Draw(text, r.Canvas, {0, 0, 100, 100});
    std::vector<bool> bold;
    for (const auto& drawn : r.Canvas.Drawn) bold.push_back(drawn.Style.Has(TMCFontStyle::fsBold));
    return bold;
}

TEST(StyledTextWrap, UnbalancedClosingTags) {
    TRendering r;
    // A closing tag that does not match the innermost style is ignored.
    EXPECT_EQ(BoldPieces(r, "<sh>a</big>b</sh>c"), (std::vector<bool>{true, true, false}));
    // Tags name their styles without regard to case.
    EXPECT_EQ(BoldPieces(r, "<SH>a</sh>b"), (std::vector<bool>{true, false}));
    // A style left open at the end does not leak into the drawing's start.
    EXPECT_EQ(BoldPieces(r, "a <sh>b"), (std::vector<bool>{false, true}));
    // Closing more than was opened empties the stack: that one raises, and the canvas gets its
    // state back.
    r.Canvas.SetFontSize(7);
    // Draw puts the default style on the stack itself. The first closing tag pops it and the
    // second meets an empty stack, which is what raises.
    EXPECT_THROW(r.Renderer.Draw("a</normal></normal>b", r.Canvas, {0, 0, 100, 100}),
                 EInternalException);
    EXPECT_EQ(r.Canvas.FontSize(), 7);
    EXPECT_EQ(r.Manager.StackDepth(), 0u);
}

TEST(StyledTextDraw, LinesFromTheTopLeftWithStylesAndDecodedText) {
    TRendering r;
    // A size that differs from the 10 of "normal", so that the check at the end can tell a
    // restored canvas from one left in the default style.
    r.Canvas.SetFontSize(8);
    r.Renderer.DrawEx("x <sh>hit</sh> &lt;G3439&gt; wraps\r\n<big>z</big>", r.Canvas, 15, 4,
                      {10, 100, 30, 200});
    struct Drawn {
        int32_t x, y;
        std::string text;
        bool bold;
        int32_t size;
        bool brush;
    };
    // The first line starts at 10 + 4 and has 16 of the 20 left: "x " takes 2, the bold "hit" 6
    // and " <G3439>" 8, which fills it, so "wraps" moves down. That gives the x values 14, 16 and
    // 22. The first line is raised to the minimum height of 15, the next is 10 high, hence y 100,
    // 115 and 125.
    const std::vector<Drawn> expected = {
        {14, 100, "x ", false, 10, false},       {16, 100, "hit", true, 10, true},
        {22, 100, " <G3439>", false, 10, false}, {10, 115, "wraps", false, 10, false},
        {10, 125, "z", false, 20, false},
    };
    // Has to stop the test when the counts differ, as the loop indexes both lists by the expected
    // size.
    ASSERT_EQ(r.Canvas.Drawn.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& d = r.Canvas.Drawn[i];
        const auto& e = expected[i];
        EXPECT_EQ(d.X, e.x) << i;
        EXPECT_EQ(d.Y, e.y) << i;
        EXPECT_EQ(d.Text, e.text) << i;
        EXPECT_EQ(d.Style.Has(TMCFontStyle::fsBold), e.bold) << i;
        EXPECT_EQ(d.Size, e.size) << i;
        EXPECT_EQ(d.Brush.Set, e.brush) << i;
    }
    // The canvas has its own state back, and nothing is left on the stack.
    EXPECT_EQ(r.Canvas.FontSize(), 8);
    EXPECT_EQ(r.Manager.StackDepth(), 0u);
}

// Each input is about a megabyte. No time is measured; work that grew with the square of the
// length would show as a test that hardly ends.
TEST(StyledTextHostile, StaysLinear) {
    TRendering r;
    std::string words;
    while (words.size() < (1u << 20)) words += "word <sh>hit</sh> ";
    const auto lines = r.Wrap(words, 200);
    EXPECT_GT(lines.size(), 1000u);
    // A "<" that never closes is one word, measured whole and never drawn.
    const std::string unclosed = "start <" + std::string(1u << 20, 'x') + " more";
    EXPECT_EQ(r.Wrap(unclosed, 200).size(), 2u);
    r.Renderer.Draw(unclosed, r.Canvas, {0, 0, 200, 100});
    // The overlong word has a line of its own but leaves no drawn piece, and the blank before it
    // is dropped at the break.
    ASSERT_EQ(r.Canvas.Drawn.size(), 1u);
    EXPECT_EQ(r.Canvas.Drawn[0].Text, "start");
    // One long line of words without blanks between tags.
    std::string tags;
    while (tags.size() < (1u << 20)) tags += "<sh>a</sh>";
    // Without a blank there is nowhere to break, so some hundred thousand styled letters stay on
    // one line, far wider than the 10 allowed.
    EXPECT_EQ(r.Wrap(tags, 10).size(), 1u);
}

}  // namespace

}  // namespace orinthe::test
