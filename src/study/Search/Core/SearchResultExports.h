// The search results as an export (reading/Exports/Core/ExportsIntf.h): the template
// "SearchResults" with the tags "searchterm" (the search text), "data" (one table row per hit,
// all hits or the checked ones) and "appname". A row has two cells: the "Book" text, a blank and
// the description; then the context. Rows alternate between the class "OddRow" and none,
// counting the rows written.
//
// Formatter texts are markup: the search text and the "Book" text are plain text and go in
// escaped, so a Strong's search "<G3439>" survives in both copies; description and context are
// compact verse markup already.
//
// Thread-safety: GUI thread only, like the window it reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "reading/Exports/Core/ExportsIntf.h"

namespace orinthe {

inline constexpr const char* kSearchResultsTemplate = "SearchResults";
inline constexpr const char* kOddRowClass = "OddRow";
inline constexpr const char* kAppName = "Orinthe";

// What the export reads: the window's rows.
class ISearchResultRows {
  public:
    virtual ~ISearchResultRows() = default;
    // The search text as shown, plain text (UTF-8).
    virtual std::string SearchText() = 0;
    virtual int32_t RowCount() = 0;
    virtual bool RowChecked(int32_t row) = 0;
    // Column 2 (plain text), 3 or 4 (compact verse markup) of the row.
    virtual std::string RowText(int32_t row, int32_t column) = 0;
};

class TSearchResultExport : public IDataExporter {
  public:
    // The rows must outlive the export; CheckedOnly leaves out the unchecked rows.
    TSearchResultExport(ISearchResultRows& rows, bool checkedOnly);

    std::string GetTemplateName() override;
    void WriteTag(const std::string& tag, IDataFormatter& formatter) override;

  private:
    void WriteData(IDataFormatter& formatter);

    ISearchResultRows& FRows;
    bool FCheckedOnly;
};

}  // namespace orinthe
