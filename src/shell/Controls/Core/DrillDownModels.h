// The state of the "Select Scripture" picker: a grid of books, then of chapters, then of
// verses. It holds the reference chosen so far, the texts of the cells shown, the text above
// the grid and the back-up link, and the grid's geometry and hit test. Text sizes come in as
// numbers (a width function and the height of a line), so no font is needed. The grid is
// always RowsPerColumn rows high, so every cell lies inside the box at any font size.
//
// Thread-safety: GUI thread only (one picker's model).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Scripture/BibleTypes.h"
#include "foundation/Settings/PropertyStreamIntf.h"
#include "shell/Controls/Core/ListManagerIntf.h"

namespace orinthe {

enum class TDrillDownState { dsBooks, dsChapters, dsVerses, dsComplete };

// A step through the grid with the arrow keys.
enum class TCellMove { cmUp, cmDown, cmLeft, cmRight };

struct TDrillDownMetrics {
    // Width in pixels of a text in the picker's font.
    std::function<int32_t(const std::string&)> TextWidth;
    // Height in pixels of "A" in that font.
    int32_t TextHeight = 13;
};

class TDrillDownModel {
  public:
    static constexpr int32_t RowsPerColumn = 10;
    static constexpr int32_t MinBoxWidth = 200;

    explicit TDrillDownModel(TDrillDownMetrics Metrics);

    // Taken on the next SetReference.
    void SetListManager(std::shared_ptr<IListManager> Manager);
    void SetMetrics(TDrillDownMetrics Metrics);

    // Makes Ref the state (0 parts are not chosen) and rebuilds the cells; a book of one
    // chapter gets its chapter at once.
    void SetReference(TVerseRef Ref);
    TVerseRef Reference() const { return Reference_; }
    TDrillDownState State() const;

    const std::string& DisplayText() const { return DisplayText_; }
    // "<< Back" with a book chosen, else "Close".
    std::string BackUpText() const;
    const std::vector<std::string>& Cells() const { return Cells_; }

    int32_t CellWidth() const { return CellWidth_; }
    int32_t CellHeight() const { return CellHeight_; }
    int32_t Columns() const;
    int32_t BoxWidth() const;
    int32_t BoxHeight() const { return RowsPerColumn * CellHeight_; }
    // Rectangle of cell Index in box coordinates.
    TRect CellRect(int32_t Index) const;
    // The cell at (X, Y) of the box, -1 none.
    int32_t CellAt(int32_t X, int32_t Y) const;
    // The cell a step from From leads to: up and down to the cell before or after it, left
    // and right to the next column (the last cell of a shorter last column). A step off the
    // grid stays; from no cell (-1) every step leads to the first one. -1 without cells.
    int32_t MoveCell(int32_t From, TCellMove Move) const;

    // Acts on a cell: a book (by reading its text), a chapter or a verse. False when nothing
    // changed (no such cell, or a book text that names no book).
    bool ChooseCell(int32_t Index);
    // Clears the deepest chosen part (the book too at the verse grid of a one-chapter book).
    // False with no book chosen: the picker is to close.
    bool BackUp();
    // The reference Enter takes: missing chapter and verse are 1, short book name; "" with no
    // book chosen.
    std::string EnterText() const;

  private:
    void RebuildCells();

    TDrillDownMetrics Metrics_;
    std::shared_ptr<IListManager> Manager_;
    TVerseRef Reference_ = 0;
    bool ChapterImplied_ = false;
    std::string DisplayText_;
    std::vector<std::string> Cells_;
    int32_t CellWidth_ = 24;
    int32_t CellHeight_ = 15;
};

}  // namespace orinthe
