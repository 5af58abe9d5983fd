/*
 * Runs TSearchResultExport over hand-made rows and checks the HTML copy, the text copy and the raw
 * formatter calls. A test fills a TFakeRows, passes it to Export, which builds both copies from
 * one small template, and searches the resulting strings. The last test skips the template and
 * calls WriteTag with a recording formatter, since the order of calls around a throwing cell
 * cannot be read from a finished page.
 */
#include "study/Search/Core/SearchResultExports.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "reading/Exports/Core/ExportsImpl.h"
#include "study/Search/Core/SearchResultRules.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

struct TRow {
    std::string Book, Description, Context;
    bool Checked = true;
};

// Rows come from a plain vector. at() throws on a bad index, so an export that ran past RowCount
// fails the test instead of reading stray memory.
class TFakeRows : public ISearchResultRows {
  public:
    std::string SearchText() override { return Text; }
    int32_t RowCount() override { return static_cast<int32_t>(Rows.size()); }
    bool RowChecked(int32_t row) override { return Rows.at(static_cast<size_t>(row)).Checked; }
    std::string RowText(int32_t row, int32_t column) override {
        const TRow& r = Rows.at(static_cast<size_t>(row));
        // Only the third text throws, so by then the row is open and its first cell is written.
        if (column == kContextColumn && r.Context == "fail") throw std::runtime_error("fail");
        return column == kBookColumn          ? r.Book
               : column == kDescriptionColumn ? r.Description
                                              : r.Context;
    }
    std::string Text;
    std::vector<TRow> Rows;
};

// The HTML and the text of an export over the template, as a clipboard copy makes them.
struct TCopies {
    std::string Html, Text;
};

TCopies Export(ISearchResultRows& rows, bool checkedOnly) {
    test::TTempDir dir;
    // The file name has to be the exporter's GetTemplateName() plus ".ht", or the two builds have
    // no template to fill.
    dir.Write("SearchResults.ht",
              "<html><body><h1><#SearchTerm></h1><table><#data></table><p><#appname></p>"
              "</body></html>");
    TSearchResultExport exporter(rows, checkedOnly);
    THTMLExport html(dir.Folder());
    TTextExport text(dir.Folder());
    // One exporter serves both builds, so state left over from the HTML build would show up in the
    // text.
    html.Build(exporter);
    text.Build(exporter);
    return {html.GetContent(), text.GetContent()};
}

// The text copy puts this line of 70 dashes after each row.
const std::string kRule(70, '-');

TEST(SearchResultExport, AStrongsSearchTextSurvivesBothCopies) {
    TFakeRows rows;
    rows.Text = "<G3439> & more";
    const TCopies copies = Export(rows, false);
    EXPECT_NE(copies.Html.find("<h1>&lt;G3439&gt; &amp; more<br>"), std::string::npos)
        << copies.Html;
    // rfind with position 0 can match only at the start, so this is a "starts with" check. The
    // text copy keeps the "<" and "&" that the HTML copy escapes.
    EXPECT_EQ(copies.Text.rfind("<G3439> & more\r\n", 0), 0u) << copies.Text;
    EXPECT_NE(copies.Html.find("<p>Orinthe</p>"), std::string::npos);
}

TEST(SearchResultExport, EachRowHasTheBookWithTheDescriptionThenTheContext) {
    TFakeRows rows;
    // The markup in the texts shows the difference between the copies: in the text copy
    // "<v>1</v>In the <sh>beginning</sh>" comes out as "1In the beginning".
    rows.Rows = {{"A&B", "<b>Gen 1:1</b>", "<v>1</v>In the <sh>beginning</sh>", true},
                 {"Skip", "x", "y", false},
                 {"TVS", "Exo 2:1", "Now there arose", true},
                 {"Third", "d", "c", true}};
    const TCopies copies = Export(rows, true);
    // Two cells a row; the class alternates over the rows written.
    EXPECT_NE(copies.Html.find("<tr class=OddRow>"), std::string::npos) << copies.Html;
    EXPECT_EQ(copies.Html.find("Skip"), std::string::npos);
    // A plain "<tr>" marks the second written row. The unchecked "Skip" must not count: if it did,
    // TVS would be third and get OddRow, the first plain row would be "Third", and the search for
    // TVS from here would fail.
    const size_t second = copies.Html.find("<tr>");
    ASSERT_NE(second, std::string::npos) << copies.Html;
    EXPECT_NE(copies.Html.find("TVS Exo 2:1", second), std::string::npos);
    EXPECT_NE(copies.Html.find("<tr class=OddRow>", second), std::string::npos);
    EXPECT_NE(copies.Html.find("A&amp;B "), std::string::npos);
    EXPECT_NE(copies.Text.find("A&B Gen 1:1\r\n1In the beginning\r\n" + kRule + "\r\n"),
              std::string::npos)
        << copies.Text;
    EXPECT_NE(copies.Text.find("TVS Exo 2:1\r\nNow there arose\r\n" + kRule + "\r\n"),
              std::string::npos);
    // Without the flag every row goes out.
    EXPECT_NE(Export(rows, false).Text.find("Skip x\r\n"), std::string::npos);
}

TEST(SearchResultExport, NothingCheckedGivesAnEmptyDataPart) {
    TFakeRows rows;
    rows.Text = "love";
    rows.Rows = {{"A", "b", "c", false}, {"D", "e", "f", false}};
    const TCopies copies = Export(rows, true);
    EXPECT_NE(copies.Html.find("<table></table>"), std::string::npos) << copies.Html;
    // The exact comparison shows that no rows means no dash line either: the search text is
    // followed directly by the application name.
    EXPECT_EQ(copies.Text, "love\r\nOrinthe");
}

// Records the rows as the formatter sees them.
class TRowRecorder : public IDataFormatter {
  public:
    void WriteText(const std::string&) override {}
    void WriteLine(const std::string&) override {}
    void LineBreak() override {}
    void BeginRow(const std::string& cssClass) override { Calls.push_back("row " + cssClass); }
    void EndRow() override { Calls.push_back("end"); }
    void WriteCell(const std::string& text, bool) override { Calls.push_back("cell " + text); }
    void BeginList() override {}
    void EndList() override {}
    void WriteListItem(const std::string&) override {}
    void BeginStyle(int32_t) override {}
    void EndStyle(int32_t) override {}
    void BeginSuperscript() override {}
    void EndSuperscript() override {}
    void BeginColor(uint32_t) override {}
    void EndColor() override {}
    bool IsEmpty() override { return Calls.empty(); }
    void WriteRaw(const std::string&) override {}
    std::vector<std::string> Calls;
};

TEST(SearchResultExport, ARowIsClosedWhenACellFails) {
    TFakeRows rows;
    rows.Rows = {{"A", "b", "fail", true}};
    TSearchResultExport exporter(rows, true);
    TRowRecorder recorder;
    EXPECT_THROW(exporter.WriteTag("DATA", recorder), std::runtime_error);
    // The failing context leaves no cell entry, yet "end" still follows. The exception reaches the
    // caller only after the row is closed, which keeps the output well formed.
    EXPECT_EQ(recorder.Calls, (std::vector<std::string>{"row OddRow", "cell A b", "end"}));
    EXPECT_EQ(exporter.GetTemplateName(), "SearchResults");
}

}  // namespace
}  // namespace orinthe
