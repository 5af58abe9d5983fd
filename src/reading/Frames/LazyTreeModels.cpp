/*
 * Serves the nodes of a pane to a Qt view as a one-column tree. Each index carries the raw node
 * pointer, so going down takes Child, and going up takes Parent and Row, with no table of indexes
 * to keep in step. Changes to the nodes therefore belong inside Reset or RemoveNode; otherwise a
 * view could keep an index to a node that is gone.
 */
#include "reading/Frames/LazyTreeModels.h"

namespace orinthe {

TLazyTreeModel::TLazyTreeModel(ITreeNodes& nodes, QObject* parent)
    : QAbstractItemModel(parent), FNodes(nodes) {}

void TLazyTreeModel::Reset(const std::function<void()>& change) {
    beginResetModel();
    change();
    endResetModel();
}

void TLazyTreeModel::RemoveNode(void* node, const std::function<void()>& remove) {
    // Row and parent are read before remove runs, since Qt must hear of the removal while the node
    // is still in its place.
    const int32_t row = FNodes.Row(node);
    beginRemoveRows(IndexOf(FNodes.Parent(node)), row, row);
    remove();
    endRemoveRows();
}

void* TLazyTreeModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? index.internalPointer() : FNodes.Root();
}

QModelIndex TLazyTreeModel::IndexOf(void* node) const {
    if (!node || node == FNodes.Root()) return {};
    const int32_t row = FNodes.Row(node);
    if (row < 0) return {};
    return createIndex(row, 0, node);
}

// Rows {2, 0} lead to the first child of the third top row; an empty list gives the invalid index,
// which stands for the root.
QModelIndex TLazyTreeModel::IndexOfPath(const std::vector<int32_t>& rows) const {
    QModelIndex at;
    for (int32_t row : rows) {
        at = index(row, 0, at);
        if (!at.isValid()) return {};
    }
    return at;
}

QModelIndex TLazyTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    void* child = FNodes.Child(NodeOf(parent), row);
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex TLazyTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    return IndexOf(FNodes.Parent(child.internalPointer()));
}

int TLazyTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    return FNodes.ChildCount(NodeOf(parent));
}

int TLazyTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool TLazyTreeModel::hasChildren(const QModelIndex& parent) const {
    return FNodes.HasChildren(NodeOf(parent));
}

QVariant TLazyTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const bool expanded = role == Qt::DecorationRole && IsExpanded && IsExpanded(index);
    return FNodes.Data(index.internalPointer(), role, expanded);
}

}  // namespace orinthe
