/*
 * Remembers what the contents pane showed last and which tour buttons are down, and finds the rows
 * that lead to an entry. The Take calls compare and store in one step, so the caller updates its
 * widgets only when they return true. EntryRowPath uses none of this state; it works from the
 * reader's parent links and child lists.
 */
#include "reading/Frames/Core/TOCPanes.h"

#include <algorithm>

namespace orinthe {

void TTOCPaneState::Reset() {
    FShownPosition = -1;
    FSelectedEntry = -1;
}

bool TTOCPaneState::TakePosition(int32_t position) {
    if (position == FShownPosition) return false;
    FShownPosition = position;
    return true;
}

bool TTOCPaneState::TakeEntry(int32_t entry) {
    if (entry == FSelectedEntry) return false;
    FSelectedEntry = entry;
    return true;
}

int32_t TTOCPaneState::TakeReselect() {
    const int32_t entry = FSelectedEntry;
    FSelectedEntry = -1;
    return entry;
}

void TTOCPaneState::SetTourCount(int32_t count) {
    // A negative count is treated as no tours.
    FTourDown.assign(static_cast<size_t>(std::max(count, 0)), false);
    FAllDown = true;
}

bool TTOCPaneState::TourDown(int32_t tour) const {
    return tour >= 0 && tour < TourCount() && FTourDown[static_cast<size_t>(tour)];
}

void TTOCPaneState::TourClicked(int32_t tag, bool nowDown) {
    if (tag < 0 || tag > TourCount()) return;
    // Tag 0 is the all-entries button, so tag 3 belongs to the tour at index 2.
    if (tag > 0) FTourDown[static_cast<size_t>(tag - 1)] = nowDown;
    if (!nowDown) {
        // Nothing is restricted any more.
        FAllDown = true;
        return;
    }
    // With tag 0 no tour matches, so this clears them all.
    for (int32_t t = 0; t < TourCount(); ++t)
        if (t + 1 != tag) FTourDown[static_cast<size_t>(t)] = false;
    FAllDown = tag == 0;
}

TTourSet TTOCPaneState::Filter() const {
    TTourSet set;
    for (int32_t t = 0; t < TourCount() && t < static_cast<int32_t>(set.size()); ++t)
        if (FTourDown[static_cast<size_t>(t)]) set.set(static_cast<size_t>(t));
    return set;
}

std::vector<int32_t> EntryRowPath(ITOCReader& toc, int32_t entry) {
    if (entry < 0 || entry >= toc.GetCount()) return {};
    // The entry and its parents, the entry first; a loop in a damaged table ends the walk.
    std::vector<int32_t> chain{entry};
    // A chain without a loop has at most GetCount() nodes; with 5 entries the walk stops at 6
    // nodes at the latest.
    while (chain.size() <= static_cast<size_t>(toc.GetCount())) {
        const TContentsEntry e = toc.GetEntry(chain.back());
        if (e.IsTopLevel() || e.Parent >= static_cast<uint32_t>(toc.GetCount())) break;
        chain.push_back(static_cast<int32_t>(e.Parent));
    }
    const std::vector<int32_t> roots = toc.GetChildren(-1);
    const auto indexIn = [](const std::vector<int32_t>& list, int32_t e) {
        const auto at = std::find(list.begin(), list.end(), e);
        return at == list.end() ? -1 : static_cast<int32_t>(at - list.begin());
    };
    // From the topmost node the root shows, down through the children of each.
    for (size_t top = chain.size(); top > 0; --top) {
        // A node hidden from the root is skipped, and the next one nearer to the entry is tried as
        // the start.
        const int32_t first = indexIn(roots, chain[top - 1]);
        if (first < 0) continue;
        std::vector<int32_t> path{first};
        for (size_t k = top - 1; k > 0; --k) {
            const int32_t row = indexIn(toc.GetChildren(chain[k]), chain[k - 1]);
            if (row < 0) break;
            path.push_back(row);
        }
        // A complete path has one row for each node from the start down to the entry. A shorter
        // one broke off at a missing child, so a lower start is tried.
        if (path.size() == top) return path;
    }
    return {};
}

}  // namespace orinthe
