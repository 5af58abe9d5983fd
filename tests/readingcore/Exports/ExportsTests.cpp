/*
 * Runs the HTML and text exports over a fake source and compares what the same formatter calls
 * give in the two formats. Build reads the template named by the source from the export's folder
 * and calls WriteTag at each tag place, in template order. HTML keeps the template's markup around
 * that output, while text keeps just what the tags wrote. The later tests strip tags from markup
 * and send an export to the clipboard or printer through a container made by a factory.
 */
#include "reading/Exports/Core/ExportsImpl.h"
#include "reading/Exports/Core/ExportsIntf.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Links/LinkUtils.h"
#include "support/TempDir.h"

namespace orinthe::test {

namespace {

using TTagWriter = std::function<void(IDataFormatter&)>;

// A source whose tags write what the test says; other tags write nothing.
class TFakeExporter : public IDataExporter {
  public:
    explicit TFakeExporter(std::map<std::string, TTagWriter> tags) : FTags(std::move(tags)) {}
    std::string GetTemplateName() override { return "Fake"; }
    void WriteTag(const std::string& Tag, IDataFormatter& Formatter) override {
        // The name is recorded before the lookup, so Tags also lists the tags that have no writer.
        Tags.push_back(Tag);
        const auto it = FTags.find(Tag);
        if (it != FTags.end()) it->second(Formatter);
    }
    // Grows across builds and is not cleared: building both formats with one source leaves title,
    // data, appname twice.
    std::vector<std::string> Tags;

  private:
    std::map<std::string, TTagWriter> FTags;
};

// The order of the three places matters, because tests compare the output in the order title,
// data, appname.
constexpr const char* kTemplate = "<html><h1><#title></h1><table><#data></table><#appname></html>";

// Dir is declared first because Html and Text are initialised from its folder, and members are
// built in order of declaration. The template can be written last, in the constructor's body,
// since a missing template is reported by Build and not when an export is made.
struct TExports {
    TTempDir Dir;
    THTMLExport Html{Dir.Folder()};
    TTextExport Text{Dir.Folder()};
    TExports() { Dir.Write("Fake.ht", kTemplate); }
    void Build(IDataExporter& exporter) {
        Html.Build(exporter);
        Text.Build(exporter);
    }
};

TEST(Exports, TagsThatWriteNothingGiveTheBareTemplateAndNoText) {
    TExports exports;
    TFakeExporter exporter({});
    exports.Build(exporter);
    EXPECT_EQ(exports.Html.GetContent(), "<html><h1></h1><table></table></html>");
    EXPECT_EQ(exports.Text.GetContent(), "");
    EXPECT_EQ(exporter.Tags,
              (std::vector<std::string>{"title", "data", "appname", "title", "data", "appname"}));
}

// The html value is what should stand between the table tags, and text is the whole text export.
// Markup given to WriteText loses its tags and has its entities decoded in the text format,
// whereas WriteRaw passes through unchanged in both.
TEST(Exports, EachMethodInBothFormats) {
    struct Case {
        const char* name;
        TTagWriter write;
        std::string html, text;
    } cases[] = {
        {"text", [](IDataFormatter& f) { f.WriteText("a <b>b</b> &amp; c"); },
         "a <b>b</b> &amp; c\r\n", "a b & c"},
        {"line", [](IDataFormatter& f) { f.WriteLine("one"); }, "one<br>\r\n", "one\r\n"},
        {"break", [](IDataFormatter& f) { f.LineBreak(); }, "<br>\r\n", "\r\n"},
        {"row with class",
         [](IDataFormatter& f) {
             f.BeginRow("OddRow");
             f.WriteCell("John 3:16", true);
             // The verse markup becomes spans in HTML and is dropped in text. In text a cell ends
             // with a line break and a row with a rule of 70 dashes, so the reference and the
             // verse stand on lines of their own.
             f.WriteCell("<v>16</v> For God so <sh>loved</sh>", true);
             f.EndRow();
         },
         "<tr class=OddRow><td>John 3:16</td>\r\n<td><span class=\"versenum\">16</span> For God "
         "so <span class=fssh>loved</span></td>\r\n</tr>\r\n",
         "John 3:16\r\n16 For God so loved\r\n" + std::string(70, '-') + "\r\n"},
        {"row without class",
         [](IDataFormatter& f) {
             f.BeginRow("");
             f.EndRow();
         },
         "<tr></tr>\r\n", std::string(70, '-') + "\r\n"},
        {"list",
         [](IDataFormatter& f) {
             f.BeginList();
             f.WriteListItem("Topic &amp; more");
             f.EndList();
         },
         "<ul>\r\n<li>Topic &amp; more\r\n</ul>\r\n", "\r\n - Topic & more\r\n\r\n"},
        {"styles",
         [](IDataFormatter& f) {
             f.BeginStyle(kExportStyleBold);
             f.BeginStyle(kExportStyleItalic);
             // Style 2 writes nothing in either format, so the HTML holds just the nested bold and
             // italic tags.
             f.BeginStyle(2);
             f.EndStyle(2);
             f.EndStyle(kExportStyleItalic);
             f.EndStyle(kExportStyleBold);
         },
         "<b><i></i></b>", ""},
        {"superscript",
         [](IDataFormatter& f) {
             f.BeginSuperscript();
             f.EndSuperscript();
         },
         "<sup></sup>", ""},
        {"pure red",
         [](IDataFormatter& f) {
             // The colour is read with red in the highest of its three bytes, so 0xFF0000 gives
             // #ff0000.
             f.BeginColor(0xFF0000);
             f.EndColor();
         },
         "<font color=\"#ff0000\"></font>", ""},
        {"a colour keeps leading zeros, lower case",
         [](IDataFormatter& f) { f.BeginColor(0x0A0BCD); }, "<font color=\"#0a0bcd\">", ""},
        {"raw", [](IDataFormatter& f) { f.WriteRaw("<hr>&amp;"); }, "<hr>&amp;", "<hr>&amp;"},
        // A cell of 8-bit markup reads as Windows-1252 in both formats.
        {"8-bit cell", [](IDataFormatter& f) { f.WriteCell("caf\xE9", false); },
         "<td>caf\xC3\xA9</td>\r\n", "caf\xC3\xA9\r\n"},
    };
    for (const Case& c : cases) {
        // New exports for each case keep one case's content out of the next comparison.
        TExports exports;
        // The calls go to the data tag alone, so title and appname stay empty in the expected
        // page.
        TFakeExporter exporter({{"data", c.write}});
        exports.Build(exporter);
        EXPECT_EQ(exports.Html.GetContent(), "<html><h1></h1><table>" + c.html + "</table></html>")
            << c.name;
        EXPECT_EQ(exports.Text.GetContent(), c.text) << c.name;
    }
}

// The writers are listed with appname first, yet Title comes out first, because the template
// decides the order. WriteText adds a line break after its text in HTML but none in the text
// format, so that export ends right after Orinthe.
TEST(Exports, TextKeepsOnlyWhatTheTagsWroteInTemplateOrder) {
    TExports exports;
    TFakeExporter exporter({{"appname", [](IDataFormatter& f) { f.WriteText("Orinthe"); }},
                            {"title", [](IDataFormatter& f) { f.WriteLine("Title"); }}});
    exports.Build(exporter);
    EXPECT_EQ(exports.Text.GetContent(), "Title\r\nOrinthe");
    EXPECT_EQ(exports.Html.GetContent(),
              "<html><h1>Title<br>\r\n</h1><table></table>Orinthe\r\n</html>");
}

// The probe asks before and after writing, in two tags. HTML starts afresh at a tag, giving true,
// false, true, false. Text still holds the x of the title when data begins, so its third answer is
// false.
TEST(Exports, IsEmptyIsPerTagInHtmlAndPerTextInText) {
    TExports exports;
    std::vector<bool> seen;
    const auto probe = [&seen](IDataFormatter& f) {
        seen.push_back(f.IsEmpty());
        f.WriteText("x");
        seen.push_back(f.IsEmpty());
    };
    TFakeExporter exporter({{"title", probe}, {"data", probe}});
    exports.Html.Build(exporter);
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
    // Both builds append to the same vector, so the HTML answers must go before the text build
    // adds its own.
    seen.clear();
    exports.Text.Build(exporter);
    EXPECT_EQ(seen, (std::vector<bool>{true, false, false, false}));
}

// The text format has to strip tags before it decodes entities. In the other order the decoded
// <G3439> would look like a tag and vanish from the text. WriteText ends no line in the text
// format, which is why the title runs straight into John 3:16.
TEST(Exports, AnEscapedStrongsSearchSurvivesBothFormats) {
    TExports exports;
    TFakeExporter exporter(
        {{"title", [](IDataFormatter& f) { f.WriteText(EscapeHTML("<G3439>")); }},
         {"data", [](IDataFormatter& f) {
              f.BeginRow("");
              f.WriteCell("John 3:16 only &lt;G3439&gt; Son", true);
              f.EndRow();
          }}});
    exports.Build(exporter);
    const std::string html = exports.Html.GetContent();
    EXPECT_NE(html.find("<h1>&lt;G3439&gt;"), std::string::npos) << html;
    EXPECT_NE(html.find("only &lt;G3439&gt; Son"), std::string::npos) << html;
    EXPECT_EQ(exports.Text.GetContent(),
              "<G3439>John 3:16 only <G3439> Son\r\n" + std::string(70, '-') + "\r\n");
}

TEST(Exports, AMissingTemplateRaisesNamingTheFile) {
    TTempDir dir;
    TFakeExporter exporter({});
    for (IExportDocument* document : std::initializer_list<IExportDocument*>{
             new THTMLExport(dir.Folder()), new TTextExport(dir.Folder())}) {
        // Takes ownership of the document made in the list, so it is deleted at the end of this
        // turn, also when Build throws.
        std::unique_ptr<IExportDocument> owned(document);
        try {
            document->Build(exporter);
            // ADD_FAILURE lets the loop go on to the second format, where FAIL would end the test.
            ADD_FAILURE() << "no error";
        } catch (const EInternalException& e) {
            EXPECT_NE(std::string(e.what()).find(dir.Folder() + "Fake.ht"), std::string::npos)
                << e.what();
        }
    }
}

// A tag runs from "<" to the next ">". A lone ">" is kept, a "<" that never closes drops the rest
// of the text, and entities are left undecoded, so &amp; comes back as it was.
TEST(Exports, StripHTMLTags) {
    struct Case {
        std::string html, text;
    } cases[] = {
        {"", ""},
        {"plain &amp; text", "plain &amp; text"},
        {"<b>bold</b> and <a href=\"x\">link</a>", "bold and link"},
        {"a > b", "a > b"},
        {"open <never closes", "open "},
        {"<><>x", "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(StripHTMLTags(c.html), c.text) << c.html;
    // Linear on a "<" that never closes, and on many of them.
    const std::string hostile = "text <" + std::string(1 << 20, 'x');
    EXPECT_EQ(StripHTMLTags(hostile), "text ");
    // None of the 1048576 "<" has a ">" after it. Searching to the end again from each one would
    // take about 550 billion steps, so the first search that fails has to settle the rest.
    EXPECT_EQ(StripHTMLTags(std::string(1 << 20, '<')), "");
}

// A container that records what is asked of it.
class TFakeContainer : public IExportContainer, public IExportClipboard, public IExportPrinter {
  public:
    explicit TFakeContainer(std::vector<std::string>& calls) : FCalls(calls) {}
    // Logs the template name and runs no tags, so the log shows which source was built and when.
    void Build(IDataExporter& exporter) override {
        FCalls.push_back("build " + exporter.GetTemplateName());
    }
    void CopyToClipboard() override { FCalls.push_back("copy"); }
    void Print() override { FCalls.push_back("print"); }
    void SetPreview(bool value) override { FCalls.push_back(value ? "preview" : "no preview"); }

  private:
    // The log belongs to the test and must outlive the container. The factory makes a new
    // container at each call, so a log kept inside one could not show the order across both
    // exports.
    std::vector<std::string>& FCalls;
};

TEST(Exports, CopyAndPrintGoThroughTheRegisteredFactory) {
    TFakeExporter exporter({});
    // An empty factory raises an error instead of silently doing nothing, for copying and printing
    // alike.
    EXPECT_THROW(CopyExportToClipboard({}, exporter), EInternalException);
    EXPECT_THROW(PrintExport({}, exporter, false), EInternalException);

    std::vector<std::string> calls;
    const TExportContainerFactory factory = [&calls] {
        return std::make_shared<TFakeContainer>(calls);
    };
    CopyExportToClipboard(factory, exporter);
    PrintExport(factory, exporter, true);
    // The document must be built before it is copied or printed, and the preview choice must be
    // made before Print. The second build shows that printing does not reuse what the copy built.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"build Fake", "copy", "build Fake", "preview", "print"}));
}

}  // namespace

}  // namespace orinthe::test
