/*
 * Hands out the rows of a Qt tree view as opaque node pointers and reads or sets their expansion
 * through the view. A walk copies each index into a member deque and passes on the address of that
 * copy, which the calls taking a node cast back to the index. The next walk clears the deque, so a
 * node must not be kept across walks. The focused node has a slot of its own, overwritten by the
 * next query for it.
 */
#include "study/Trees/TreeViewWalks.h"

#include <QScrollBar>
#include <QTreeView>

#include <vector>

namespace orinthe {

const QModelIndex& TTreeViewWalk::Index(TTreeStateNode node) {
    return *static_cast<const QModelIndex*>(node);
}

void TTreeViewWalk::WalkNodes(bool fetch, const TVisit& visit) {
    FNodes.clear();
    if (!FView || !FView->model()) return;
    QAbstractItemModel& model = *FView->model();
    // Parents before children: a stack of the nodes still to visit, the next one on top.
    std::vector<QModelIndex> pending;
    auto pushChildren = [&](const QModelIndex& parent) {
        if (fetch) {
            // A model that says it has more but makes none would never end the loop.
            while (model.canFetchMore(parent)) {
                const int before = model.rowCount(parent);
                model.fetchMore(parent);
                if (model.rowCount(parent) == before) break;
            }
        }
        // Pushed last row first, so that row 0 ends on top: of rows 0, 1 and 2, row 0 is popped
        // first and its children go above 1 and 2, which wait until that branch is done.
        for (int row = model.rowCount(parent) - 1; row >= 0; --row)
            pending.push_back(model.index(row, 0, parent));
    };
    pushChildren(FView->rootIndex());
    while (!pending.empty()) {
        const QModelIndex index = pending.back();
        pending.pop_back();
        if (!index.isValid()) continue;
        FNodes.push_back(index);
        if (!visit(&FNodes.back())) return;
        pushChildren(index);
    }
}

TTreeStateNode TTreeViewWalk::FocusedNode() {
    // The current index may lie in another column, while the walk hands out column 0 only; the
    // sibling makes both name a row alike.
    FFocused = FView ? FView->currentIndex().siblingAtColumn(0) : QModelIndex();
    return FFocused.isValid() ? &FFocused : nullptr;
}

bool TTreeViewWalk::IsExpanded(TTreeStateNode node) {
    return FView && FView->isExpanded(Index(node));
}

void TTreeViewWalk::SetExpanded(TTreeStateNode node, bool expanded) {
    if (FView) FView->setExpanded(Index(node), expanded);
}

bool TTreeViewWalk::IsParentExpanded(TTreeStateNode node) {
    if (!FView) return false;
    const QModelIndex parent = Index(node).parent();
    return parent == FView->rootIndex() || !parent.isValid() || FView->isExpanded(parent);
}

void TTreeViewWalk::ScrollTo(TTreeStateNode node) {
    QTreeView* view = FView.data();
    if (!view) return;
    QScrollBar* horizontal = view->horizontalScrollBar();
    const int x = horizontal ? horizontal->value() : 0;
    view->scrollTo(Index(node), QAbstractItemView::EnsureVisible);
    if (horizontal) horizontal->setValue(x);
}

}  // namespace orinthe
