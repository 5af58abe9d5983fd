/*
 * Does the arithmetic of a list window with a fixed page of rows. Scrolling and highlight moves
 * both end in SetTopIndex, which limits the top row so that the last page stays full. Reset must
 * come first: until then there is no top row and no row counts as visible.
 */
#include "shell/Controls/Core/ListViewports.h"

#include <algorithm>

namespace orinthe {

void TListViewport::Reset(bool HasManager, int32_t Count) {
    HasManager_ = HasManager;
    Count_ = HasManager ? std::max(Count, 0) : 0;
    ItemIndex_ = TopIndex_ = Count_ > 0 ? 0 : -1;
}

void TListViewport::SetItemHeight(int32_t Height) {
    ItemHeight_ = std::max(Height, 1);
}

bool TListViewport::RowVisible(int32_t Row) const {
    if (TopIndex_ < 0 || Row < TopIndex_) return false;
    if (Row < TopIndex_ + PageRows) return true;
    return Row == TopIndex_ + PageRows && (PageRows + 1) * ItemHeight_ <= ClientHeight();
}

void TListViewport::SetItemIndex(int32_t Row, int32_t* OldIndex) {
    if (OldIndex) *OldIndex = ItemIndex_;
    ItemIndex_ = Row;
    if (Row >= 0) MakeVisible(Row);
}

void TListViewport::MakeVisible(int32_t Row) {
    if (RowVisible(Row)) return;
    // Going down puts Row on the last line: from top 0, row 10 gives top 3, so rows 3 to 10 show.
    // Going up puts it on the first line.
    SetTopIndex(Row >= TopIndex_ ? Row + 1 - PageRows : Row);
}

int32_t TListViewport::SetTopIndex(int32_t Top) {
    if (Count_ - 1 < PageRows) return 0;
    // With 20 rows a request for 15 becomes 12.
    if (Count_ - Top < PageRows) Top = Count_ - PageRows;
    Top = std::max(Top, 0);
    if (Top == TopIndex_) return 0;
    const int32_t moved = Top - TopIndex_;
    TopIndex_ = Top;
    return moved;
}

void TListViewport::ShowItem(int32_t Row) {
    SetItemIndex(Row);
    // SetItemIndex scrolls just far enough; this then brings Row to the top, or as near as the
    // last page allows.
    SetTopIndex(Row);
}

int32_t TListViewport::Scroll(TListScroll Kind, int32_t ThumbPos) {
    int32_t t = TopIndex_;
    switch (Kind) {
        case TListScroll::lsLineUp:
            t -= 1;
            break;
        case TListScroll::lsLineDown:
            t += 1;
            break;
        case TListScroll::lsPageUp:
            t -= PageRows;
            break;
        case TListScroll::lsPageDown:
            t += PageRows;
            break;
        case TListScroll::lsTrack:
            t = ThumbPos;
            break;
        case TListScroll::lsTop:
            t = 0;
            break;
        case TListScroll::lsBottom:
            t = Count_ - 1;
            break;
    }
    t = std::max(t, 0);
    return SetTopIndex(std::min(t, Count_ - PageRows));
}

int32_t TListViewport::RowAt(int32_t X, int32_t Y, int32_t Width) const {
    if (!HasManager_ || X < 0 || Y < 0 || X >= Width || Y >= ClientHeight() || TopIndex_ < 0)
        return -1;
    // With top row 5 and rows 13 high, Y = 30 gives row 7. The next test drops the blank space
    // below a short list.
    const int32_t row = TopIndex_ + Y / ItemHeight_;
    return row < Count_ ? row : -1;
}

bool TListViewport::AutoScrollStep(int32_t Y) {
    if (Y >= 0 && Y < ClientHeight()) return false;
    const int32_t row = Y < 0 ? ItemIndex_ - 1 : ItemIndex_ + 1;
    // At either end the highlight stays put, but the answer is still true because the pointer is
    // still outside.
    if (row >= 0 && row < Count_) SetItemIndex(row);
    return true;
}

}  // namespace orinthe
