// The editor's linking rules on plain text: references with their offsets and links, the
// section anchors' context, the look-back from the caret, Strong's tags and the decision for a
// reference inside an existing link.
#include "reading/Editing/Core/ScriptureLinking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Links/LinkUtils.h"
#include "foundation/Scripture/BibleUtils.h"

namespace orinthe {
namespace {

// Tests how references and Strong's tags in plain text become links. The earlier tests check
// single rules: finding references, the context a section anchor gives, the look-back from the
// caret and the choice inside an existing link. The later ones pass text, scanned nodes, a context
// and a scan mode to PlanEditorLinks, which returns the links to make. The helpers Found and
// Planned reduce results to the text covered plus its start verse or link kind, so the tables can
// state them plainly.
struct TFound {
    std::string Text;
    TVerseRef Start;
};

// The context is the place against which a bare "verse 16" is read; 0 means none.
std::vector<TFound> Found(const std::string& text, TVerseRef context = 0) {
    std::vector<TFound> out;
    for (const TScriptureMatch& m : FindScriptureRefs(text, context)) {
        // Runs for every caller, so each table row also proves that the link agrees with the range
        // found.
        EXPECT_EQ(m.Url, CreateScriptureRefURL(m.Range));
        // Cutting the text by Start and Length is what tests the offsets: a start one byte off
        // would give another string.
        out.push_back({text.substr(m.Start, m.Length), m.Range.Start});
    }
    return out;
}

TEST(ScriptureLinkingTest, FindsEveryReferenceWithItsPlaceInTheText) {
    struct TCase {
        const char* Name;
        std::string Text;
        std::vector<std::pair<std::string, TVerseRef>> Expected;
    };
    // MakeVerseRef takes book, chapter and verse, with John as book 43. In the line feed row the
    // match still covers the feed, ten bytes instead of nine. In the last row the accented letter
    // takes two bytes, so the reference starts at byte 6 although it is character 5.
    const std::vector<TCase> cases = {
        {"one reference", "see John 3:16 today", {{"John 3:16", MakeVerseRef(43, 3, 16)}}},
        {"a numbered book", "and 1 John 1:9.", {{"1 John 1:9", MakeVerseRef(62, 1, 9)}}},
        {"two references",
         "John 3:16 and Rom 8:28",
         {{"John 3:16", MakeVerseRef(43, 3, 16)}, {"Rom 8:28", MakeVerseRef(45, 8, 28)}}},
        {"a plain word", "a plain word", {}},
        {"a small letter starts the book",
         "see john 3:16",
         {{"john 3:16", MakeVerseRef(43, 3, 16)}}},
        {"text between angle brackets is no tag",
         "if a<b see John 3:16 c>d",
         {{"John 3:16", MakeVerseRef(43, 3, 16)}}},
        {"a line feed inside is skipped",
         "John 3:\n16",
         {{"John 3:\n16", MakeVerseRef(43, 3, 16)}}},
        {"offsets count UTF-8 bytes",
         "caf\xC3\xA9 John 3:16",
         {{"John 3:16", MakeVerseRef(43, 3, 16)}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<TFound> found = Found(c.Text);
        // Must stop the test on a mismatch, because the loop indexes Expected by the size of
        // found.
        ASSERT_EQ(found.size(), c.Expected.size());
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].Text, c.Expected[i].first);
            EXPECT_EQ(found[i].Start, c.Expected[i].second);
        }
    }
}

TEST(ScriptureLinkingTest, SectionAnchorsGiveTheContext) {
    const std::vector<TDocumentAnchor> anchors = {
        {"fsxf1", "John 3"}, {"other", "Romans 8"}, {"fsxf2", "Romans 8"}, {"x", ""}};
    // Index 1 is "other", which is no section anchor although it carries Romans 8, so the search
    // goes back to fsxf1 and John. Index 3 passes over "x" in the same way and stops at fsxf2,
    // giving Romans, book 45.
    EXPECT_EQ(VerseRefBook(SectionContext(anchors, 1)), 43);
    EXPECT_EQ(VerseRefBook(SectionContext(anchors, 3)), 45);
    // With -1 there is no anchor to start from, and the result is 0, the same "no context" that
    // Found takes by default.
    EXPECT_EQ(SectionContext(anchors, -1), 0u);
    // The text names no book, so book 43 can come only from the context.
    const std::vector<TFound> found = Found("see verse 16", SectionContext(anchors, 1));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(VerseRefBook(found[0].Start), 43);
}

TEST(ScriptureLinkingTest, TheLookBackTakesOnlyAReferenceEndingAtTheCaret) {
    struct TCase {
        const char* Name;
        std::string Text;
        std::string Expected;  // "" for none
    };
    // The caret stands at the end of the text. A blank may follow the reference, but a word or a
    // line end after it rules it out.
    const std::vector<TCase> cases = {
        {"a reference and a blank", "we read John 3:16 ", "John 3:16"},
        {"a numbered book", "see 1 John 1:9 ", "1 John 1:9"},
        {"a plain word", "see the word ", ""},
        {"a reference with words after it", "John 3:16 says ", ""},
        {"Enter at the start of a paragraph", "John 3:16\n", ""},
        {"only the last line", "John 3:16\nsee 1 John 1:9", "1 John 1:9"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto m = ReferenceBeforeCaret(c.Text, 0);
        // Start counts from the beginning of the whole text, not of its last line. In the last row
        // it is 14: ten bytes for "John 3:16" with its line feed and four for "see ".
        EXPECT_EQ(m ? c.Text.substr(m->Start, m->Length) : "", c.Expected);
    }
}

TEST(ScriptureLinkingTest, StrongsTagsBecomeLinksToTheirNumber) {
    // Four candidates give two tags: X is neither G nor H, and the last one lacks its closing
    // bracket. The letter after 7225 belongs to the tag.
    const std::string text = "love <G25> and <H7225a> not <X1> nor <G3439";
    const std::vector<TStrongsMatch> tags = FindStrongsTags(text);
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(text.substr(tags[0].Start, tags[0].Length), "<G25>");
    // The visible text is escaped because the anchor is HTML, where a bare <G25> would be read as
    // an element.
    EXPECT_EQ(tags[0].Anchor, BuildStrongsAnchor("&lt;G25&gt;", "G25"));
    EXPECT_EQ(text.substr(tags[1].Start, tags[1].Length), "<H7225a>");
    EXPECT_NE(tags[1].Anchor.find("fsstrongs"), std::string::npos);
}

TEST(ScriptureLinkingTest, AReferenceInsideAVerseLinkRenewsOnlyItsAddress) {
    struct TCase {
        const char* Parent;
        const char* Href;
        const char* GrandParent;
        TRefLinkAction Expected;
    };
    const char* verse = "http://library.orinthe.invalid/verse.asp?ref=Jn+3:16";
    // The parent's tag name counts in either letter case. A verse link keeps its element and gets
    // a new address, while a link to a book is left alone. In the last row the same verse link
    // sits inside another A, and the answer turns to wrapping.
    const std::vector<TCase> cases = {
        {"SPAN", "", "P", TRefLinkAction::rlWrap},
        {"A", verse, "P", TRefLinkAction::rlRenewHref},
        {"a", verse, "DIV", TRefLinkAction::rlRenewHref},
        {"A", "http://library.orinthe.invalid/book.asp?pub=1&book=2", "P", TRefLinkAction::rlLeave},
        {"A", verse, "A", TRefLinkAction::rlWrap},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DecideRefLink(c.Parent, c.Href, c.GrandParent), c.Expected) << c.Parent << c.Href;
}

}  // namespace
}  // namespace orinthe

namespace orinthe {
namespace {

// Leaves out the offsets and address of a planned link, so comparisons look at the covered text
// and the kind alone.
struct TPlanned {
    std::string Text;
    TEditorLinkKind Kind;
};

// The context comes last here so that it can default to empty; PlanEditorLinks takes it before the
// scan mode.
std::vector<TPlanned> Planned(const std::string& text, const std::vector<TScannedNode>& nodes,
                              TLinkScan scan, const std::string& context = {}) {
    std::vector<TPlanned> out;
    for (const TEditorLink& l : PlanEditorLinks(text, nodes, context, scan))
        out.push_back({text.substr(l.Start, l.Length), l.Kind});
    return out;
}

// The comparison of two vectors finds this operator through the namespace of TPlanned, so it must
// stay beside the type.
bool operator==(const TPlanned& a, const TPlanned& b) {
    return a.Text == b.Text && a.Kind == b.Kind;
}

// GoogleTest finds this by its name and parameter types; without it a failure would print the raw
// bytes of the struct.
void PrintTo(const TPlanned& p, std::ostream* os) {
    *os << "\"" << p.Text << "\"/" << static_cast<int>(p.Kind);
}

TEST(ScriptureLinkingTest, ThePlanOfAStretchLinksWhatTheEditorTyped) {
    using K = TEditorLinkKind;
    // One node from offset 0 that lies in no link, so the whole text is free to be linked.
    const std::vector<TScannedNode> plain = {{0, false, {}, false}};
    struct TCase {
        const char* Name;
        std::string Text;
        TLinkScan Scan;
        std::vector<TPlanned> Expected;
    };
    // With lsCaret only what ends at the caret is linked, so of two references just Acts 2:38 is
    // taken. With lsText the whole stretch is searched and both are.
    const std::vector<TCase> cases = {
        {"a reference and a blank", "see John 3:16 ", TLinkScan::lsCaret, {{"John 3:16", K::lkWrap}}},
        {"a numbered book", "read 1 John 1:9 ", TLinkScan::lsCaret, {{"1 John 1:9", K::lkWrap}}},
        {"a plain word", "see the light ", TLinkScan::lsCaret, {}},
        // Enter at the start of a paragraph: the caret's block holds nothing before it.
        {"Enter at a paragraph start", "", TLinkScan::lsCaret, {}},
        {"only the reference at the caret", "John 3:16 and Acts 2:38 ", TLinkScan::lsCaret,
         {{"Acts 2:38", K::lkWrap}}},
        {"two references pasted", "John 3:16 and Acts 2:38", TLinkScan::lsText,
         {{"John 3:16", K::lkWrap}, {"Acts 2:38", K::lkWrap}}},
        {"a Strong's tag", "love <G25> here", TLinkScan::lsText, {{"<G25>", K::lkStrongs}}},
        {"a Strong's tag at the caret", "agape <G26> ", TLinkScan::lsCaret,
         {{"<G26>", K::lkStrongs}}},
        {"a line break ends the look-back", "John 3:16\r\n", TLinkScan::lsCaret, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Vectors compare element by element, so the plan must list its links in the order of the
        // text.
        EXPECT_EQ(Planned(c.Text, plain, c.Scan), c.Expected);
    }
}

TEST(ScriptureLinkingTest, ThePlanKeepsToTheLinksTheTextStandsIn) {
    using K = TEditorLinkKind;
    // "see " plain, "John 3:16" in a verse link, " or " plain, "Acts 2:38" in another link.
    const std::string text = "see John 3:16 or Acts 2:38";
    // Each node begins at a byte offset and reaches to the next one: 4 is the J of John, 13 the
    // blank after 3:16 and 17 the A of Acts.
    const std::vector<TScannedNode> nodes = {
        {0, false, {}, false},
        {4, true, "http://library.orinthe.invalid/verse.asp?ref=Jn+3%3a15", false},
        {13, false, {}, false},
        {17, true, "http://example.org/", false},
    };
    // The verse link around John 3:16 points to 3:15, so its address alone is renewed. Acts 2:38
    // stands in a link to something else and gets no entry.
    EXPECT_EQ(Planned(text, nodes, TLinkScan::lsText),
              (std::vector<TPlanned>{{"John 3:16", K::lkRenewHref}}));
    // A link inside a link is no link to keep.
    std::vector<TScannedNode> nested = nodes;
    // Index 3 is the node of Acts 2:38. Marked as nested, its link no longer holds the reference
    // back, and the plan wraps it.
    nested[3].NestedLink = true;
    EXPECT_EQ(Planned(text, nested, TLinkScan::lsText),
              (std::vector<TPlanned>{{"John 3:16", K::lkRenewHref}, {"Acts 2:38", K::lkWrap}}));
}

TEST(ScriptureLinkingTest, ThePlanTakesTheSectionAnchorsContext) {
    const std::vector<TScannedNode> plain = {{0, false, {}, false}};
    const std::vector<TEditorLink> links =
        PlanEditorLinks("see verse 16", plain, "John 3", TLinkScan::lsText);
    ASSERT_EQ(links.size(), 1u);
    // The text gives just the verse; book and chapter come from the context "John 3". In the
    // address %3a is the escaped colon, so the link leads to Jn 3:16.
    EXPECT_NE(links[0].Url.find("ref=Jn+3%3a16"), std::string::npos) << links[0].Url;
}

}  // namespace
}  // namespace orinthe
