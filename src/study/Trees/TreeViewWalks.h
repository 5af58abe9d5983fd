// A QTreeView over any QAbstractItemModel as the tree a TTreeState walks. Nodes are the model's
// indexes under the view's root index, parents before children. A walk without fetching reads
// only the rows the model has made; a walk with fetching asks the model for more rows of each
// node before it reads them (canFetchMore / fetchMore), below collapsed nodes too. Scrolling to a
// node brings it into view without centring it, keeps the horizontal position and never moves
// the current index (the focus).
//
// Thread-safety: GUI thread only. A node stays valid until the next walk or model change.
#pragma once

#include <QModelIndex>
#include <QPointer>

#include <deque>

#include "study/Trees/Core/TreeStates.h"

class QTreeView;

namespace orinthe {

class TTreeViewWalk : public ITreeStateWalk {
  public:
    explicit TTreeViewWalk(QTreeView& view) : FView(&view) {}

    void WalkNodes(bool fetch, const TVisit& visit) override;
    TTreeStateNode FocusedNode() override;
    bool IsExpanded(TTreeStateNode node) override;
    void SetExpanded(TTreeStateNode node, bool expanded) override;
    bool IsParentExpanded(TTreeStateNode node) override;
    void ScrollTo(TTreeStateNode node) override;

    // The model index of a node this walk handed out.
    static const QModelIndex& Index(TTreeStateNode node);

  private:
    QPointer<QTreeView> FView;
    // The nodes of the last walk; a deque keeps their addresses while it grows.
    std::deque<QModelIndex> FNodes;
    QModelIndex FFocused;
};

}  // namespace orinthe
