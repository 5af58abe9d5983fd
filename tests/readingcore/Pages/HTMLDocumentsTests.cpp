/*
 * Checks how HTML documents are split into tokens, how their title, author, category and set are
 * kept in META elements, and how character sets are handled. The tests build short documents as
 * strings and compare exact bytes, because an edit may touch only what it is meant to change.
 * Tokens are views by offset and length into the text. The information tests go through
 * THTMLDocument, which holds the bytes that reading parses and writing edits; the file tests run
 * the same round trip on disk in a temporary folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/Files.h"
#include "reading/Pages/Core/DocUtils.h"
#include "reading/Pages/Core/HTMLTokenizers.h"
#include "reading/Pages/Core/MetaTags.h"
#include "support/TempDir.h"

namespace orinthe::test {

// The joined slices equal the input only if each token starts where the one before it ended, so a
// gap or an overlap fails the test. The name list shows what counts as a start tag: "META" comes
// out in lower case, while the "<b" inside the script, the comment and "< not a tag" give no
// entry.
TEST(HTMLTokenizerTest, TokensCoverTheTextByteForByte) {
    const std::string html =
        "<!DOCTYPE html><html><head><!-- note > here --><script>if (a<b) x='</p>';</script>"
        "<META Name='Title' content=\"a>b\"></head><body>x &amp; y<br/>< not a tag</body>";
    const auto tokens = TokenizeHTML(html);
    std::string joined;
    for (const THTMLToken& token : tokens) joined += html.substr(token.Start, token.Length);
    EXPECT_EQ(joined, html);
    std::vector<std::string> names;
    for (const THTMLToken& token : tokens) {
        if (token.Kind == THTMLTokenKind::StartTag) names.push_back(token.Name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"html", "head", "script", "meta", "body", "br"}));
}

namespace {

// The space is reserved once, so building the inputs of a megabyte or so does not copy them again
// and again.
std::string Repeated(std::string_view Part, std::size_t Count) {
    std::string out;
    out.reserve(Part.size() * Count);
    for (std::size_t i = 0; i < Count; ++i) out += Part;
    return out;
}

}  // namespace

// The four tokens are the meta tag, the p tag, the text "t" and the end tag. The last check gives
// the offset just past the closing bracket: in the unclosed example the first ">" stands at index
// 7, so the tag ends at 8.
TEST(HTMLTokenizerTest, QuotedValueHoldsRawAngleBrackets) {
    // Browsers write "<" and ">" raw inside attribute values.
    const std::string html = "<meta content=\"A <Study> b\"><p title='x<y'>t</p>";
    const auto tokens = TokenizeHTML(html);
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(html.substr(tokens[0].Start, tokens[0].Length), "<meta content=\"A <Study> b\">");
    EXPECT_EQ(html.substr(tokens[1].Start, tokens[1].Length), "<p title='x<y'>");
    EXPECT_EQ(TagAttribute(html.substr(tokens[1].Start, tokens[1].Length), "title"), "x<y");
    // A quote that never closes ends the tag at its first ">".
    EXPECT_EQ(HTMLTagEnd("<a x=\"b>c<d>", 0), 8u);
}

// No time is measured. A scan that starts over for each "<" or each open quote would do on the
// order of a million times a million steps here and show up as a run that hardly ends. The sum of
// the lengths makes sure that no input is cut short on the way.
TEST(HTMLTokenizerTest, HostileInputStaysLinear) {
    for (const std::string& html :
         {std::string(1 << 20, '<'), "<a x='" + std::string(1 << 20, 'y'),
          std::string(1 << 19, '<') + ">", "<!--" + std::string(1 << 20, '-'),
          "<a x=\"" + std::string(1 << 20, '<'), Repeated("<a x=\"<b>", 1 << 17),
          Repeated("<p x='>", 1 << 17) + "<p y=\">" + Repeated("<i>", 1 << 17)}) {
        const auto tokens = TokenizeHTML(html);
        std::size_t covered = 0;
        for (const THTMLToken& token : tokens) covered += token.Length;
        EXPECT_EQ(covered, html.size());
    }
}

// The letters between the hex escapes stand in literals of their own because an escape takes every
// hex digit that follows: "\xB8d" would be read as one escape and not as a byte and a "d".
TEST(DocumentInfoTest, TitleSavedByTheBrowserReadsBackWhole) {
    // The editor's page keeps "<" and ">" raw in the META content it saves.
    const std::string unicode = "\xC3\x9C" "n" "\xC3\xAF" "c" "\xC3\xB8" "d" "\xC3\xA9";
    const std::string title = "A \"Word\" <Study> & " + unicode;
    const std::string html =
        "<html><head><META NAME=\"TITLE\" content=\"A &quot;Word&quot; <Study> &amp; " + unicode +
        "\"><META NAME=\"AUTHOR\" content=\"Ann\"></head><body><p>x</p></body></html>";
    THTMLDocument document(html);
    EXPECT_EQ(ReadDocumentInfo(document).Title, title);
    EXPECT_EQ(ReadDocumentInfo(document).Author, "Ann");
    // A second save of what was read keeps it whole.
    WriteDocumentInfo(document, ReadDocumentInfo(document));
    // A new document is parsed from the bytes, so the title is read from what was written and not
    // from anything the first object may still hold.
    THTMLDocument again(document.Bytes());
    EXPECT_EQ(ReadDocumentInfo(again).Title, title);
    EXPECT_TRUE(document.Bytes().ends_with("<body><p>x</p></body></html>"));
}

TEST(DocumentInfoTest, ReadAndUpdatedInPlace) {
    const std::string html =
        "<html><HEAD>\r\n<META NAME=\"TITLE\" content=\"Old\">\r\n<meta name='Author' "
        "content='Ann'>\r\n<meta name=category content=12x>\r\n<meta name=\"set\">\r\n</HEAD>"
        "<body><p>Body &nbsp; kept</p></body></html>";
    THTMLDocument document(html);
    // The fields come in the order title, category, set, author. "12x" is no whole number and the
    // set element has no content, so both read as 0.
    EXPECT_EQ(ReadDocumentInfo(document), (TDocumentInfo{"Old", 0, 0, "Ann"}));

    const TDocumentInfo info{"A \"quoted\" <b> & title", 3, 7, "Bob"};
    WriteDocumentInfo(document, info);
    EXPECT_EQ(ReadDocumentInfo(document), info);
    const std::string& out = document.Bytes();
    // Writing escapes the quotes, both angle brackets and the ampersand. The element keeps its own
    // spelling of META, NAME and TITLE; only its content changes.
    EXPECT_NE(
        out.find("<META NAME=\"TITLE\" content=\"A &quot;quoted&quot; &lt;b&gt; &amp; title\">"),
        std::string::npos)
        << out;
    // New elements are written with a lower-case name, so finding one here would mean that the
    // upper-case TITLE was not recognised and a duplicate was added.
    EXPECT_EQ(out.find("<meta name=\"title\""), std::string::npos) << "no second title element";
    // Everything outside the META elements is byte for byte as it was.
    EXPECT_TRUE(out.starts_with("<html><HEAD>\r\n<META NAME=\"TITLE\" content=\"")) << out;
    EXPECT_TRUE(out.ends_with(">\r\n</HEAD><body><p>Body &nbsp; kept</p></body></html>")) << out;
}

TEST(DocumentInfoTest, ADocumentWithoutInformationGetsFourElementsInOrder) {
    struct TCase {
        std::string Html;
        std::string Before;  // what stays in front of the new elements
    };
    // The place for new elements falls back step by step: at the end of the head, else right after
    // the html tag, else at the very start of the text.
    const TCase cases[] = {
        {"<html><head><title>T</title></head><body>x</body></html>",
         "<html><head><title>T</title>"},
        {"<html><body>x</body></html>", "<html>"},
        {"just text", ""},
    };
    for (const TCase& c : cases) {
        THTMLDocument document(c.Html);
        EXPECT_EQ(ReadDocumentInfo(document), TDocumentInfo{});
        WriteDocumentInfo(document, {"T", 1, 2, "A"});
        const std::string& out = document.Bytes();
        EXPECT_TRUE(out.starts_with(c.Before)) << out;
        const std::size_t title = out.find("name=\"title\" content=\"T\"");
        const std::size_t author = out.find("name=\"author\" content=\"A\"");
        const std::size_t category = out.find("name=\"category\" content=\"1\"");
        const std::size_t set = out.find("name=\"set\" content=\"2\"");
        // Checking the last offset is enough. npos is the largest value, so if one of the other
        // three were missing, the chain of comparisons below would fail.
        ASSERT_NE(set, std::string::npos) << out;
        EXPECT_TRUE(title < author && author < category && category < set) << out;
        EXPECT_EQ(ReadDocumentInfo(document), (TDocumentInfo{"T", 1, 2, "A"}));
    }
}

TEST(DocumentInfoTest, IntegersThatAreNoNumbersReadZero) {
    // The whole text has to be a number that fits: a leading blank, a trailing letter or a value
    // beyond 32 bits gives 0, with no partial or clamped result.
    const std::pair<std::string, int32_t> cases[] = {
        {"42", 42}, {"-3", -3}, {"+5", 5},          {"", 0},
        {"12x", 0}, {" 7", 0},  {"99999999999", 0}, {"0x10", 0}};
    for (const auto& [text, value] : cases) {
        THTMLDocument document("<meta name=\"category\" content=\"" + text +
                               "\"><meta name=set content=1>"
                               "<meta name=set content=\"" +
                               text + "\">");
        const TDocumentInfo info = ReadDocumentInfo(document);
        EXPECT_EQ(info.Category, value) << text;
        // The first set element holds a valid 1. A bad later one still replaces it, so "12x" gives
        // 0 and not 1.
        EXPECT_EQ(info.Set, value) << "a later element wins: " << text;
    }
}

TEST(DocumentInfoTest, UpdatingAFileReplacesTheChosenFieldsOnly) {
    TTempDir dir;
    const std::string original =
        "<html><head><meta name=\"title\" content=\"Kept\"><meta name=\"author\" content=\"Me\">"
        "<meta name=\"category\" content=\"1\"><meta name=\"set\" "
        "content=\"2\"></head><body></body></html>";
    const std::string file = dir.Write("doc.html", original);
    // The mask decides alone: "New" and "You" are passed along but must not reach the file. The
    // second call does the reverse with two zeros, which must not wipe out 30 and 40.
    UpdateDocumentInfoFile(file, {"New", 30, 40, "You"}, kInfoSet | kInfoCategory);
    EXPECT_EQ(ReadDocumentInfoFile(file), (TDocumentInfo{"Kept", 30, 40, "Me"}));
    UpdateDocumentInfoFile(file, {"New", 0, 0, "You"}, kInfoTitle | kInfoAuthor);
    EXPECT_EQ(ReadDocumentInfoFile(file), (TDocumentInfo{"New", 30, 40, "You"}));

    // A file in a folder that cannot be written keeps its content.
    const std::string locked = dir.Write("locked/doc.html", original);
    // This takes away the right to create or rename entries in the folder while it stays readable.
    // The throw expected below shows that an update needs that right.
    std::filesystem::permissions(dir.Path() / "locked", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_exec);
    if (::access((dir.Folder() + "locked").c_str(), W_OK) != 0) {  // root writes anyway
        EXPECT_THROW(UpdateDocumentInfoFile(locked, {"X", 1, 1, "Y"}, 15), platform::EFileError);
        EXPECT_EQ(platform::ReadWholeFile(locked), original);
    }
    // The rights come back before the temporary folder goes, since entries cannot be deleted from
    // a folder without write permission. The checks above are EXPECTs, so this runs even when one
    // fails.
    std::filesystem::permissions(dir.Path() / "locked", std::filesystem::perms::owner_all);
    EXPECT_THROW(UpdateDocumentInfoFile(dir.Folder() + "missing.html", {}, 15),
                 platform::EFileError);
}

TEST(HTMLDocumentTest, TheByteOrderMarkGoesOnlyWhenTheDeclarationSaysWindows1252) {
    struct TCase {
        std::string Content;
        bool Stripped;
    };
    const std::string bom = "\xEF\xBB\xBF";
    const std::string declare1252 =
        "<meta http-equiv=\"Content-Type\" content=\"text/html; CHARSET=Windows-1252\">";
    // Two things must hold: the file starts with the mark, and a META element names windows-1252,
    // in any letter case. The same words in the body text do not count, and without a mark there
    // is nothing to take off.
    const TCase cases[] = {
        {bom + "<html><head>" + declare1252 + "</head></html>", true},
        {bom + "<html><head><meta charset=\"windows-1252\"></head></html>", true},
        {bom + "<html><head><meta charset=\"utf-8\"></head></html>", false},
        {bom + "<p>Say charset=windows-1252 in the text</p>", false},
        {"<html><head>" + declare1252 + "</head></html>", false},
        {"", false},
    };
    TTempDir dir;
    for (const TCase& c : cases) {
        const std::string file = dir.Write("page.html", c.Content);
        EXPECT_EQ(StripBOMFromWindows1252File(file), c.Stripped) << c.Content;
        // The mark is three bytes long, hence substr(3). In the other cases the file must stay
        // exactly as it was.
        EXPECT_EQ(platform::ReadWholeFile(file), c.Stripped ? c.Content.substr(3) : c.Content);
    }
}

TEST(HTMLDocumentTest, ForcingUtf8) {
    struct TCase {
        std::string Html;
        bool Changed;
        std::string Result;
    };
    // Declaration and bytes change together: the single byte E9 becomes C3 A9 when windows-1252
    // turns into utf-8. A document already declared as UTF-8 is left alone, even in its upper-case
    // spelling, and one with no declaration gets it as the first element of the head.
    const TCase cases[] = {
        {"<head><meta charset=\"UTF-8\"></head>", false, "<head><meta charset=\"UTF-8\"></head>"},
        {"<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
         "charset=windows-1252\"></head>caf\xE9",
         true,
         "<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
         "charset=utf-8\"></head>caf\xC3\xA9"},
        {"<html><head><title>x</title></head></html>", true,
         "<html><head><meta charset=\"utf-8\"><title>x</title></head></html>"},
    };
    for (const TCase& c : cases) {
        THTMLDocument document(c.Html);
        EXPECT_EQ(ForceUTF8Charset(document), c.Changed) << c.Html;
        EXPECT_EQ(document.Bytes(), c.Result);
        EXPECT_EQ(document.Charset(), c.Changed ? "utf-8" : "utf-8");
    }
}

TEST(HTMLDocumentTest, TextOfHTML) {
    // Paragraphs are set apart by an empty line and br gives a single line break. Runs of blanks
    // shrink to one and line breaks at the end go, but a no-break space is kept even as the last
    // character.
    const std::pair<std::string, std::string> cases[] = {
        {"<p>First one.</p><p>Second   one.</p>\r\n", "First one.\n\nSecond one."},
        {"<head><title>T</title><style>p{}</style></head><div>a<br>b</div> <script>x</script>",
         "a\nb"},
        {"fish &amp; chips&nbsp;", "fish & chips\xC2\xA0"},
        {"", ""},
    };
    for (const auto& [html, text] : cases) EXPECT_EQ(HTMLToText(html), text) << html;
}

}  // namespace orinthe::test
