// The rows of a list whose rows have different heights: which rows show, where each lies, the
// row at a point, scrolling by whole rows, the selection moved by keys, check marks and the row
// under the mouse. Row heights come from a measuring function, called only for a row that is
// needed (to draw it, to place one below it, or to see whether it fits) and cached until the
// heights are reset; rows that never show are never measured.
//
// Coordinates are those of the list's client area: rows start at y 0 with the top row and span
// the client width. A row scrolled into view from below ends at the client's bottom; the row
// above the top row then shows its lower part in the gap left above the top row (the lead-in),
// so that every row measured to see whether it fits is also shown. No Qt: the list box widget
// drives it.
//
// Thread-safety: GUI thread only (one list's rows).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace orinthe {

// The vertical extent of a row in client coordinates; empty when the row does not show.
struct TRowSpan {
    int32_t Top = 0;
    int32_t Bottom = 0;
    bool Empty() const { return Bottom <= Top; }
    int32_t Height() const { return Bottom - Top; }
    bool operator==(const TRowSpan&) const = default;
};

enum class TListScrollRequest {
    lsLineUp,
    lsLineDown,
    lsPageUp,
    lsPageDown,
    lsThumb,
    lsTop,
    lsBottom
};

enum class TListKey { lkEnter, lkPageUp, lkPageDown, lkHome, lkEnd, lkUp, lkDown };

// What a left or other press on a row does after the row is selected.
enum class TListPressAction { paNone, paHotSpot, paDrag, paItemClick };

// Decides a press on a row: a hot spot (left button, reported by the owner) wins over a drag
// (left button, allowed by the owner), which wins over an item click. Without a row: nothing.
TListPressAction ListPressAction(bool onRow, bool leftButton, int32_t hotSpot, bool allowDrag);

// A report to the owner as the mouse moves over the rows: the row, and whether the mouse has
// left it (reported with the point (-1, -1)).
struct TListCursorReport {
    int32_t Index = -1;
    bool Left = false;
    bool operator==(const TListCursorReport&) const = default;
};

class TVariableListGeometry {
  public:
    // Returns the height of a row in pixels; heights are kept between 1 and 65535.
    using TMeasure = std::function<int32_t(int32_t index)>;

    // Without a measuring function rows have height 0 and are not cached.
    void SetMeasure(TMeasure measure) { FMeasure = std::move(measure); }
    bool CanMeasure() const { return static_cast<bool>(FMeasure); }

    void SetClientSize(int32_t width, int32_t height);
    int32_t ClientWidth() const { return FClientWidth; }
    int32_t ClientHeight() const { return FClientHeight; }

    // Count rows, none measured and none checked; the top row becomes 0 (-1 without rows). A
    // selection past the new end is dropped (-1), since it would name a row that is gone.
    void SetItemCount(int32_t count);
    int32_t ItemCount() const { return static_cast<int32_t>(FItems.size()); }
    // Adds rows after the last, unmeasured and checked or not; the rows there keep their
    // heights, marks, the selection and the scroll position.
    void AppendItems(int32_t count, bool checked);

    // Clamped to the rows (-1 without rows), with no lead-in. True when either changed.
    bool SetTopIndex(int32_t index);
    int32_t TopIndex() const { return FTopIndex; }
    // The pixels above the top row, filled by the lower part of the row before it; 0 for none.
    int32_t LeadIn() const { return FLeadIn; }
    // The first row that shows, whole or in part: the top row, or the one before it.
    int32_t FirstShown() const { return FLeadIn > 0 ? FTopIndex - 1 : FTopIndex; }

    // Selects a row (-1 for none; outside the rows counts as none) and scrolls it into view.
    // True when the selection changed; the old selection is returned through oldIndex.
    bool SetItemIndex(int32_t index, int32_t* oldIndex = nullptr);
    int32_t ItemIndex() const { return FItemIndex; }

    // The row's height, measured on first need; 0 outside the rows or without a measure.
    int32_t ItemHeight(int32_t index);
    bool IsMeasured(int32_t index) const;
    // The row's extent; empty when the row is not even partly visible.
    TRowSpan ItemRect(int32_t index);
    // The visible row at a client point, -1 for none.
    int32_t ItemAtPos(int32_t x, int32_t y);
    // Rows from the top row that fit completely into the client height (0 without rows, and
    // 0 when the top row alone is taller than the client).
    int32_t VisibleCount();
    bool IsVisible(int32_t index, bool partial);
    // Scrolls the least to show the row whole: above, it becomes the top row; below, it ends at
    // the bottom, the row above the new top filling any gap left (a row taller than the client
    // becomes the top row). True when the top or the lead-in moved.
    bool MakeVisible(int32_t index);

    // The top row a scroll request asks for, clamped to the rows (-1 without rows).
    int32_t ScrollTarget(TListScrollRequest request, int32_t thumbPos = 0);
    // The row a key selects, from the selection and clamped to the rows; for Enter the row to
    // click (-1 when none is selected). -1 without rows.
    int32_t KeyTarget(TListKey key);

    void CheckAll();
    void UncheckAll();
    void InvertChecks();
    bool GetChecked(int32_t index) const;
    // True when the mark changed.
    bool SetChecked(int32_t index, bool value);

    // Forgets every row's height (the client width or font changed).
    void ResetItemHeights();

    // The mouse moved to a client point: the row it left (if any) and the row it is over.
    std::vector<TListCursorReport> CursorMove(int32_t x, int32_t y);
    // The mouse left the list: forgets the row under it.
    void CursorLeave() { FHotIndex = -1; }
    int32_t HotIndex() const { return FHotIndex; }

  private:
    struct TItem {
        uint16_t Height = 0;  // 0 until measured
        bool Checked = false;
    };

    bool ValidIndex(int32_t index) const { return index >= 0 && index < ItemCount(); }
    int32_t Clamp(int32_t index) const;

    TMeasure FMeasure;
    std::vector<TItem> FItems;
    int32_t FClientWidth = 0;
    int32_t FClientHeight = 0;
    int32_t FTopIndex = -1;
    int32_t FLeadIn = 0;
    int32_t FItemIndex = -1;
    int32_t FHotIndex = -1;
};

}  // namespace orinthe
