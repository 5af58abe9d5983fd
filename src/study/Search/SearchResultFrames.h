// The "Search Results" content window: the program's current result set (the global
// TResultContainer) as the search text, the number found, a quick-jump bar with one entry per
// book and one row per hit in five columns (number, check box, book, description, context).
// Description and context are styled text ("mcstyles.ini") with the hit words marked; a click on
// a description (or Enter) follows the hit's book link, the check marks choose what Copy and
// Print export. What the rows say comes from TSearchResultRules (Search/Core).
//
// The window listens to the container's change event and refills once per event-loop turn (a
// search announces its results and then its text). While a search fills the container the rows
// it appends join the list, again once per turn, with a progress bar and a Stop button (Escape in
// the list stops too); closing the window stops the search. Rows are measured and drawn only as
// they show. Creation raises, as for a missing file, when "mcstyles.ini" lacks a style of the window.
//
// Thread-safety: GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "shell/Content/ContentFrames.h"
#include "study/Search/Core/SearchResultExports.h"
#include "study/Search/Core/SearchResultRules.h"
#include "study/StyledText/Core/MCGlobals.h"

class QHeaderView;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPainter;
class QProgressBar;
class QPushButton;

namespace orinthe {

class TResultContainer;
class TUIToolbar;
class TURLBar;
class TVariableListBox;

inline constexpr const char* kSearchResultsCaption = "Search Results";
inline constexpr const char* kSearchResultsToolbar = "SearchResultsToolbar";
// The styles the window draws with.
inline constexpr const char* kSelectedRowStyle = "selected-sr";
inline constexpr const char* kOddRowStyle = "normal-odd-sr";
inline constexpr const char* kEvenRowStyle = "normal-even-sr";
inline constexpr const char* kLinkStyle = "link";
// The hit words and the verse numbers of the markup.
inline constexpr const char* kHitStyle = "sh";
inline constexpr const char* kVerseStyle = "v";
// Hot spots of a row.
inline constexpr int kCheckHotSpot = 1;
inline constexpr int kDescriptionHotSpot = 2;

class TSearchResultsFrame : public TContentFrame, private ISearchResultRows {
    Q_OBJECT

  public:
    // Over the global container and library, drawing with the styles (made here from
    // "mcstyles.ini" unless they exist) and exporting with the factory. Raises
    // EInternalException when "mcstyles.ini" is missing or lacks a style of the window.
    TSearchResultsFrame(TMCGlobals& styles, TExportContainerFactory exports,
                        QWidget* parent = nullptr);
    // Over the given sources and container (tests, benchmarks).
    TSearchResultsFrame(TMCGlobals& styles, TExportContainerFactory exports,
                        TSearchResultSources sources, TResultContainer& container,
                        QWidget* parent = nullptr);
    ~TSearchResultsFrame() override;

    void ActiveChanged() override;
    std::string GetCaption() override;
    void FrameShown() override;
    void Print(bool preview) override;
    // The checked hits when the list has the focus, else the base copy.
    void Copy() override;
    uint32_t GetCapabilities() override;

    // Refills the window from the container.
    void ShowResults();
    // Column 2, 3 or 4 of the hit; another column raises EInternalException "Missing case N".
    std::string GetColumnText(int32_t hit, int32_t column);
    // Follows the hit's link (nothing for a hit that opens nothing).
    void HitClicked(int32_t hit);
    // A toolbar button or the popup menu, by the button's name.
    void ToolbarClick(const std::string& name);
    // Stops the search that fills the window, if one does.
    void StopSearch();

    TVariableListBox* ResultView() const { return FResultView; }
    TURLBar* URLBar() const { return FURLBar; }
    QHeaderView* Header() const { return FHeader; }
    TUIToolbar* Toolbar() const { return FToolbar; }
    QMenu* PopupMenu() const { return FPopupMenu; }
    // Shown while a search runs.
    QProgressBar* ProgressBar() const { return FProgressBar; }
    QPushButton* StopButton() const { return FStopButton; }
    std::string SearchText() override;
    std::string HitCount() const;
    int32_t BookColumnWidth() const { return FBookColumnWidth; }
    // How often the window has refilled itself, and added rows of a running search.
    int RefillCount() const { return FRefillCount; }
    int AppendCount() const { return FAppendCount; }
    // The cell of a column in row coordinates (shrunk by 2 on every side).
    QRect CellRect(int column, const QRect& row) const;
    // Where the check box of a row lies, in row coordinates.
    QRect CheckBoxRect(const QRect& row) const;

  private:
    void Create();
    void ContainerChanged(TResultContainer* sender);
    void ContainerGrew(TResultContainer* sender);
    // Runs the fill once at the next turn of the event loop, unless Pending is cleared first.
    void PostFill(bool& pending, void (TSearchResultsFrame::*fill)());
    // Adds the rows and quick-jump entries of the hits from the first one not shown yet.
    void AppendRows();
    // The column widths for the rows up to count, the widest quick-jump caption given.
    void FitColumns(int32_t count);
    void ShowSearchState();
    int MeasureItem(int index);
    void DrawItem(QPainter& painter, int index, const QRect& row, bool selected);
    int CheckHotSpot(int index, const QRect& row, const QPoint& p) const;
    void HotSpotClick(int index, int hotSpot);
    bool KeyDown(QKeyEvent* event);
    void URLBarClick(const std::string& url);
    int ContextWidth() const;
    void CopyChecked();
    void PrintChecked(bool preview);

    // ISearchResultRows.
    int32_t RowCount() override;
    bool RowChecked(int32_t row) override;
    std::string RowText(int32_t row, int32_t column) override;

    TMCGlobals& FStyles;
    TExportContainerFactory FExports;
    TSearchResultRules FRules;
    TResultContainer& FContainer;
    TUIToolbar* FToolbar = nullptr;
    QLineEdit* FSearchText = nullptr;
    QLineEdit* FHitCount = nullptr;
    TURLBar* FURLBar = nullptr;
    QHeaderView* FHeader = nullptr;
    TVariableListBox* FResultView = nullptr;
    QMenu* FPopupMenu = nullptr;
    QProgressBar* FProgressBar = nullptr;
    QPushButton* FStopButton = nullptr;
    int32_t FBookColumnWidth = 40;
    // The widest quick-jump caption of the rows shown.
    int FWidestCaption = 0;
    bool FRefillPending = false;
    bool FAppendPending = false;
    int FRefillCount = 0;
    int FAppendCount = 0;
};


}  // namespace orinthe
