// One Qt item model for the caption trees of the reading views (the contents pane, a topic's
// outline, the cross-reference pane): a single column over the nodes a pane keeps, which the
// pane hands to the model through ITreeNodes. A node is the pane's own pointer, kept in the
// index; the model asks for a node's children only when the view does, so a pane may read them
// from its book the first time they are asked for.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QAbstractItemModel>

#include <cstdint>
#include <functional>
#include <vector>

namespace orinthe {

// A pane's nodes as the model reads them.
class ITreeNodes {
  public:
    virtual ~ITreeNodes() = default;
    // The node above the top rows; it shows no row of its own.
    virtual void* Root() = 0;
    virtual int32_t ChildCount(void* node) = 0;
    // Null past the last child.
    virtual void* Child(void* node, int32_t row) = 0;
    // The root for a top row.
    virtual void* Parent(void* node) = 0;
    // The node's row among its parent's children; -1 when it has none.
    virtual int32_t Row(void* node) = 0;
    // May answer without reading the children.
    virtual bool HasChildren(void* node) { return ChildCount(node) > 0; }
    // The node's data in a role; expanded tells whether its row is open (for a folder's picture).
    virtual QVariant Data(void* node, int role, bool expanded) = 0;
};

class TLazyTreeModel : public QAbstractItemModel {
  public:
    // The nodes must outlive the model.
    explicit TLazyTreeModel(ITreeNodes& nodes, QObject* parent = nullptr);

    // Whether the view shows a row open; unset, every row counts as closed.
    std::function<bool(const QModelIndex&)> IsExpanded;

    // Runs the change of the nodes inside a reset of the model.
    void Reset(const std::function<void()>& change);
    // Runs remove, which takes the node out of its parent (the rows behind it move up), inside
    // a removal of its row.
    void RemoveNode(void* node, const std::function<void()>& remove);

    // The node of an index; the root for an invalid one.
    void* NodeOf(const QModelIndex& index) const;
    // The index of a node; invalid for the root and null.
    QModelIndex IndexOf(void* node) const;
    // The index reached from the top through these rows; invalid when one is missing.
    QModelIndex IndexOfPath(const std::vector<int32_t>& rows) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    ITreeNodes& FNodes;
};

}  // namespace orinthe
