/*
 * Answers the tags of an export template from the result rows: WriteTag writes short values itself
 * and hands the table to WriteData, which reads the rows live through FRows.
 */
#include "study/Search/Core/SearchResultExports.h"

#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"
#include "study/Search/Core/SearchResultRules.h"

namespace orinthe {

TSearchResultExport::TSearchResultExport(ISearchResultRows& rows, bool checkedOnly)
    : FRows(rows), FCheckedOnly(checkedOnly) {}

std::string TSearchResultExport::GetTemplateName() {
    return kSearchResultsTemplate;
}

void TSearchResultExport::WriteTag(const std::string& tag, IDataFormatter& formatter) {
    // A tag that matches none of these names writes nothing and raises no error.
    if (SameTextNoCase(tag, "searchterm"))
        formatter.WriteLine(EscapeHTML(FRows.SearchText()));
    else if (SameTextNoCase(tag, "data"))
        WriteData(formatter);
    else if (SameTextNoCase(tag, "appname"))
        formatter.WriteRaw(kAppName);
}

void TSearchResultExport::WriteData(IDataFormatter& formatter) {
    bool odd = true;
    const int32_t count = FRows.RowCount();
    for (int32_t row = 0; row < count; ++row) {
        // Skipped before the class flips: with only rows 0 and 2 checked, row 0 gets kOddRowClass
        // and row 2 none.
        if (FCheckedOnly && !FRows.RowChecked(row)) continue;
        formatter.BeginRow(odd ? kOddRowClass : "");
        odd = !odd;
        try {
            formatter.WriteCell(EscapeHTML(FRows.RowText(row, kBookColumn)) + " " +
                                    FRows.RowText(row, kDescriptionColumn),
                                true);
            formatter.WriteCell(FRows.RowText(row, kContextColumn), true);
        } catch (...) {
            // Pairs the BeginRow above with its EndRow even when reading or writing a cell throws;
            // the error then passes on and ends the export of rows.
            formatter.EndRow();
            throw;
        }
        formatter.EndRow();
    }
}

}  // namespace orinthe
