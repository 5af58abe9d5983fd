/*
 * Tracks which rows of a list with unequal row heights are on screen, along with the selected row,
 * the row under the cursor and the check marks. Heights are measured when first needed and cached,
 * so many queries may call the measuring function. The scroll state is the pair FTopIndex and
 * FLeadIn: the first row shown from its top, and the pixels above it filled by the end of the row
 * before. ScrollTarget and KeyTarget only compute a row index; SetTopIndex, SetItemIndex and
 * MakeVisible change the state.
 */
#include "study/Controls/Core/VariableListGeometry.h"

#include <algorithm>

namespace orinthe {

// The order of the tests sets the priority: a hot spot wins over dragging, and any button but the
// left one on a row is a plain item click.
TListPressAction ListPressAction(bool onRow, bool leftButton, int32_t hotSpot, bool allowDrag) {
    if (!onRow) return TListPressAction::paNone;
    if (leftButton && hotSpot != 0) return TListPressAction::paHotSpot;
    if (leftButton && allowDrag) return TListPressAction::paDrag;
    return TListPressAction::paItemClick;
}

void TVariableListGeometry::SetClientSize(int32_t width, int32_t height) {
    FClientWidth = std::max(width, 0);
    height = std::max(height, 0);
    // The lead-in filled the gap of the old height.
    if (height != FClientHeight) FLeadIn = 0;
    FClientHeight = height;
}

int32_t TVariableListGeometry::Clamp(int32_t index) const {
    // An index of -1 stands for no row, the one answer an empty list can give.
    if (FItems.empty()) return -1;
    return std::clamp(index, 0, ItemCount() - 1);
}

void TVariableListGeometry::SetItemCount(int32_t count) {
    count = std::max(count, 0);
    // All cached heights and check marks are dropped, even when the count stays the same.
    FItems.assign(static_cast<size_t>(count), TItem{});
    FTopIndex = count > 0 ? 0 : -1;
    FLeadIn = 0;
    // The selection survives as a number if it still fits: row 4 stays selected with 5 rows and is
    // cleared with 4.
    if (FItemIndex >= count) FItemIndex = -1;
    FHotIndex = -1;
}

void TVariableListGeometry::AppendItems(int32_t count, bool checked) {
    if (count <= 0) return;
    // Existing rows keep their heights and marks, and the list does not scroll; new rows start
    // unmeasured.
    FItems.resize(FItems.size() + static_cast<size_t>(count), TItem{0, checked});
    if (FTopIndex < 0) FTopIndex = 0;
}

bool TVariableListGeometry::SetTopIndex(int32_t index) {
    index = Clamp(index);
    // With a lead-in the same top row still counts as a change, because the row moves up to the
    // upper edge.
    if (index == FTopIndex && FLeadIn == 0) return false;
    FTopIndex = index;
    FLeadIn = 0;
    return true;
}

bool TVariableListGeometry::SetItemIndex(int32_t index, int32_t* oldIndex) {
    if (!ValidIndex(index)) index = -1;
    // Filled in before the early return, so the caller gets the old selection even when nothing
    // changes.
    if (oldIndex) *oldIndex = FItemIndex;
    if (index == FItemIndex) return false;
    FItemIndex = index;
    MakeVisible(index);
    return true;
}

bool TVariableListGeometry::IsMeasured(int32_t index) const {
    return ValidIndex(index) && FItems[static_cast<size_t>(index)].Height != 0;
}

int32_t TVariableListGeometry::ItemHeight(int32_t index) {
    if (!ValidIndex(index)) return 0;
    TItem& item = FItems[static_cast<size_t>(index)];
    // A height of 0 means not yet measured, so results are raised to at least 1, or an empty row
    // would be measured again on each call. The upper limit is what uint16_t holds.
    if (item.Height == 0 && FMeasure)
        item.Height = static_cast<uint16_t>(std::clamp<int32_t>(FMeasure(index), 1, 65535));
    return item.Height;
}

TRowSpan TVariableListGeometry::ItemRect(int32_t index) {
    if (!IsVisible(index, true)) return {};
    // The row above the top one ends where the lead-in ends: a lead-in of 20 and a height of 50
    // give -30 to 20, its upper part cut off.
    if (index < FTopIndex) return {FLeadIn - ItemHeight(index), FLeadIn};
    int32_t top = FLeadIn;
    for (int32_t i = FTopIndex; i < index; ++i) top += ItemHeight(i);
    return {top, top + ItemHeight(index)};
}

int32_t TVariableListGeometry::ItemAtPos(int32_t x, int32_t y) {
    if (FItems.empty() || FTopIndex < 0) return -1;
    if (x < 0 || x >= FClientWidth || y < 0 || y >= FClientHeight) return -1;
    const int32_t first = FirstShown();
    // The walk starts above the client's edge when a cut-off row leads, so that a y inside the
    // lead-in finds that row.
    int32_t top = first < FTopIndex ? FLeadIn - ItemHeight(first) : 0;
    for (int32_t i = first; i < ItemCount() && top < FClientHeight; ++i) {
        const int32_t bottom = top + ItemHeight(i);
        if (y >= top && y < bottom) return i;
        top = bottom;
    }
    return -1;
}

int32_t TVariableListGeometry::VisibleCount() {
    if (FItems.empty() || FTopIndex < 0) return 0;
    int32_t count = 0;
    int32_t used = FLeadIn;
    // A row starting at the bottom edge cannot fit; it is not measured.
    for (int32_t i = FTopIndex; i < ItemCount() && used < FClientHeight; ++i) {
        const int32_t height = ItemHeight(i);
        // Only whole rows count: in a client of 100 without lead-in, rows of 40 reach 40 and 80,
        // and the third would end at 120, so the count is 2.
        if (used + height > FClientHeight) break;
        used += height;
        ++count;
    }
    return count;
}

bool TVariableListGeometry::IsVisible(int32_t index, bool partial) {
    if (!ValidIndex(index) || FTopIndex < 0) return false;
    // Above the top row only the one showing in the lead-in can be visible, and only if a partial
    // view is enough.
    if (index < FTopIndex) return partial && index == FirstShown();
    return index < FTopIndex + VisibleCount() + (partial ? 1 : 0);
}

bool TVariableListGeometry::MakeVisible(int32_t index) {
    if (!ValidIndex(index) || IsVisible(index, false)) return false;
    // Scrolling up puts the row at the upper edge, while the walk below puts a row from further
    // down at the bottom edge.
    if (index < FTopIndex) return SetTopIndex(index);
    // Walk up from the row while the rows from there down to it still fit; the row that does
    // not fit whole fills the gap left above them.
    int32_t top = index;
    int32_t used = ItemHeight(index);
    int32_t leadIn = 0;
    while (top > 0 && used < FClientHeight) {
        const int32_t above = ItemHeight(top - 1);
        if (used + above > FClientHeight) {
            // With a client of 100 and rows of 40, showing row 5 takes in row 4 (80 used) but not
            // row 3 (120). The top becomes 4 with a lead-in of 20, and row 5 ends exactly at 100.
            leadIn = FClientHeight - used;
            break;
        }
        used += above;
        --top;
    }
    // Reached without a change by a top row taller than the client: it is not wholly visible, yet
    // no position shows it better.
    if (top == FTopIndex && leadIn == FLeadIn) return false;
    FTopIndex = top;
    FLeadIn = leadIn;
    return true;
}

int32_t TVariableListGeometry::ScrollTarget(TListScrollRequest request, int32_t thumbPos) {
    switch (request) {
        case TListScrollRequest::lsLineUp:
            return Clamp(FTopIndex - 1);
        case TListScrollRequest::lsLineDown:
            return Clamp(FTopIndex + 1);
        case TListScrollRequest::lsPageUp:
            return Clamp(FTopIndex - VisibleCount());
        case TListScrollRequest::lsPageDown:
            // With top row 10 and 4 whole rows the target is 14, the first row not shown whole
            // before; Clamp stops it at the last row.
            return Clamp(FTopIndex + VisibleCount());
        case TListScrollRequest::lsThumb:
            return Clamp(thumbPos);
        case TListScrollRequest::lsTop:
            return Clamp(0);
        case TListScrollRequest::lsBottom:
            return Clamp(ItemCount() - 1);
    }
    return FTopIndex;
}

int32_t TVariableListGeometry::KeyTarget(TListKey key) {
    if (FItems.empty()) return -1;
    switch (key) {
        case TListKey::lkEnter:
            return ValidIndex(FItemIndex) ? FItemIndex : -1;
        case TListKey::lkPageUp:
            return Clamp(FItemIndex - VisibleCount());
        case TListKey::lkPageDown:
            return Clamp(FItemIndex + VisibleCount());
        case TListKey::lkHome:
            return Clamp(0);
        case TListKey::lkEnd:
            return Clamp(ItemCount() - 1);
        case TListKey::lkUp:
            // With no selection FItemIndex is -1, and Clamp turns both Up (-2) and Down (0) into
            // the first row.
            return Clamp(FItemIndex - 1);
        case TListKey::lkDown:
            return Clamp(FItemIndex + 1);
    }
    return FItemIndex;
}

void TVariableListGeometry::CheckAll() {
    for (TItem& item : FItems) item.Checked = true;
}

void TVariableListGeometry::UncheckAll() {
    for (TItem& item : FItems) item.Checked = false;
}

void TVariableListGeometry::InvertChecks() {
    for (TItem& item : FItems) item.Checked = !item.Checked;
}

bool TVariableListGeometry::GetChecked(int32_t index) const {
    return ValidIndex(index) && FItems[static_cast<size_t>(index)].Checked;
}

bool TVariableListGeometry::SetChecked(int32_t index, bool value) {
    if (!ValidIndex(index)) return false;
    TItem& item = FItems[static_cast<size_t>(index)];
    // True is returned only for a real flip, so setting the same value twice reports one change.
    if (item.Checked == value) return false;
    item.Checked = value;
    return true;
}

void TVariableListGeometry::ResetItemHeights() {
    for (TItem& item : FItems) item.Height = 0;
    // The lead-in was computed from the old heights. The top row, selection and check marks stay.
    FLeadIn = 0;
}

std::vector<TListCursorReport> TVariableListGeometry::CursorMove(int32_t x, int32_t y) {
    std::vector<TListCursorReport> reports;
    if (FItems.empty()) return reports;
    const int32_t row = ItemAtPos(x, y);
    // The row left is reported before the one entered: going from row 2 to row 3 gives 2 with
    // true, then 3 with false. Moving within one row reports that row again with false each time.
    if (row != FHotIndex && FHotIndex != -1) reports.push_back({FHotIndex, true});
    // Stored even as -1, so leaving the rows is reported once and further moves outside them
    // report nothing.
    FHotIndex = row;
    if (row != -1) reports.push_back({row, false});
    return reports;
}

}  // namespace orinthe
