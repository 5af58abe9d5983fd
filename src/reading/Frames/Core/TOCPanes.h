// The table-of-contents pane's state, apart from its widgets: the position and entry it showed
// last (so that a repeated report changes nothing), the tour buttons (the all-entries button and
// one per tour, exclusive) with the 256-bit tour filter they make, and the way from the root to
// an entry's node, found by the entry's parent chain.
//
// Thread-safety: GUI thread only (one pane's state).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Readers/ReaderIntf.h"

namespace orinthe {

class TTOCPaneState {
  public:
    // Nothing shown or selected.
    void Reset();
    // True when the position differs from the one shown last; it is then remembered.
    bool TakePosition(int32_t position);
    // True when the entry differs from the one selected last; it is then remembered.
    bool TakeEntry(int32_t entry);
    int32_t ShownPosition() const { return FShownPosition; }
    int32_t SelectedEntry() const { return FSelectedEntry; }
    // The entry to select again after a rebuild; the selection is forgotten, so that selecting
    // it goes through.
    int32_t TakeReselect();

    // A new book's tours: the all-entries button down, every tour up.
    void SetTourCount(int32_t count);
    int32_t TourCount() const { return static_cast<int32_t>(FTourDown.size()); }
    bool AllDown() const { return FAllDown; }
    bool TourDown(int32_t tour) const;
    // A button after it toggled: Tag 0 the all-entries button, Tag i + 1 tour i.
    void TourClicked(int32_t tag, bool nowDown);
    // Bit i for every tour that is down (tours past 256 are left out); empty: no filter.
    TTourSet Filter() const;

  private:
    int32_t FShownPosition = -1;
    int32_t FSelectedEntry = -1;
    bool FAllDown = true;
    std::vector<bool> FTourDown;
};

// The child indexes from the root down to the entry's node; empty when the tree does not show
// it. Under a tour filter the path starts at the topmost of the entry and its parents that the
// root shows.
std::vector<int32_t> EntryRowPath(ITOCReader& toc, int32_t entry);

}  // namespace orinthe
