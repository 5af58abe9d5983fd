// Which rows of a virtual list show: the top row, the highlighted row, scrolling by lines,
// pages and the thumb, the row at a point and the auto-scroll step while a drag leaves the
// list. Counts and sizes come in as numbers; the list box asks its manager only for the rows
// between TopIndex and TopIndex + PageRows.
//
// Thread-safety: GUI thread only (one list's viewport).
#pragma once

#include <cstdint>

namespace orinthe {

enum class TListScroll { lsLineUp, lsLineDown, lsPageUp, lsPageDown, lsTrack, lsTop, lsBottom };

class TListViewport {
  public:
    static constexpr int32_t PageRows = 8;

    // A new list: nothing highlighted and no top row without items, else both at row 0.
    void Reset(bool HasManager, int32_t Count);
    // The height of a row, from the list's font (at least 1).
    void SetItemHeight(int32_t Height);

    int32_t Count() const { return Count_; }
    int32_t ItemHeight() const { return ItemHeight_; }
    // Eight rows high.
    int32_t ClientHeight() const { return PageRows * ItemHeight_; }
    int32_t TopIndex() const { return TopIndex_; }
    int32_t ItemIndex() const { return ItemIndex_; }

    bool RowVisible(int32_t Row) const;
    // Highlights Row and scrolls it into view. The old highlighted row is returned through
    // OldIndex so that only the two rows are repainted.
    void SetItemIndex(int32_t Row, int32_t* OldIndex = nullptr);
    // Returns the rows moved (negative up); 0 when nothing changed.
    int32_t SetTopIndex(int32_t Top);
    void ShowItem(int32_t Row);
    int32_t Scroll(TListScroll Kind, int32_t ThumbPos = 0);

    // Scroll bar: range 0 .. ScrollMax, page ScrollPage.
    int32_t ScrollMax() const { return Count_ > 0 ? Count_ - 1 : 0; }
    int32_t ScrollPage() const { return ItemHeight_ < 1 ? 0 : PageRows; }

    // The row at (X, Y) of a client area Width wide, -1 none.
    int32_t RowAt(int32_t X, int32_t Y, int32_t Width) const;
    // One step of the drag auto-scroll with the pointer at Y (client coordinates): false when
    // the pointer is back inside (the timer stops).
    bool AutoScrollStep(int32_t Y);

  private:
    void MakeVisible(int32_t Row);

    bool HasManager_ = false;
    int32_t Count_ = 0;
    int32_t ItemHeight_ = 13;
    int32_t TopIndex_ = -1;
    int32_t ItemIndex_ = -1;
};

}  // namespace orinthe
