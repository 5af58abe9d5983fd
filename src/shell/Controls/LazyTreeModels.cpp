/*
 * Shows a tree held behind ITreeNodes as a Qt item model, reading a node's children when they are
 * first needed. A fetched node gets an item that knows its parent, row and children; FItems finds
 * the item by node, and a model index carries the item's pointer. Code that changes the tree tells
 * the model through calls such as InsertNode, RemoveNode, Relayout or Reset, which keep the items
 * and Qt's notices in step. The nodes object isn't owned and must outlive every use of the model
 * except its destruction.
 */
#include "shell/Controls/LazyTreeModels.h"

#include <algorithm>

namespace orinthe {

TLazyTreeModel::TLazyTreeModel(ITreeNodes& nodes, QObject* parent)
    : QAbstractItemModel(parent), FNodes(&nodes) {}

// The nodes may be gone already: they are not told.
TLazyTreeModel::~TLazyTreeModel() = default;

void TLazyTreeModel::Reset(const std::function<void()>& change) {
    beginResetModel();
    // The nodes hear of being dropped before change runs, so change may free them. FTop itself is
    // passed over, as it stands for no node of the tree.
    for (auto& child : FTop->Children) Forget(*child);
    FItems.clear();
    FTop = std::make_unique<TItem>();
    if (change) change();
    endResetModel();
}

TLazyTreeModel::TItem* TLazyTreeModel::ItemOf(const QModelIndex& index) const {
    // Qt uses an invalid index for the root, which is the top item here.
    return index.isValid() ? static_cast<TItem*>(index.internalPointer()) : FTop.get();
}

TLazyTreeModel::TItem* TLazyTreeModel::Find(const void* node) const {
    // Null means the top item, so callers that need a real node test for null first.
    if (!node) return FTop.get();
    auto it = FItems.find(node);
    return it == FItems.end() ? nullptr : it->second;
}

std::unique_ptr<TLazyTreeModel::TItem> TLazyTreeModel::MakeItem(void* node, TItem* parent) const {
    auto item = std::make_unique<TItem>();
    item->Node = node;
    item->Parent = parent;
    // Items live behind unique_ptr, so the pointers kept here and in model indexes survive when
    // Children grows or is sorted.
    FItems[node] = item.get();
    return item;
}

void TLazyTreeModel::AddChildren(TItem& item, const std::vector<void*>& nodes) const {
    item.Children.reserve(nodes.size());
    // MakeItem registers each node at once, so a repeat within this same list is caught too.
    for (void* node : nodes) {
        // A node shows in one place: a second mention is left out.
        if (!node || FItems.count(node)) continue;
        item.Children.push_back(MakeItem(node, &item));
    }
    Renumber(item);
}

void TLazyTreeModel::Fetch(TItem& item) const {
    if (item.Fetched) return;
    // Set before the call, so that a request for this item from inside Children doesn't fetch
    // again.
    item.Fetched = true;
    AddChildren(item, FNodes->Children(item.Node));
}

void TLazyTreeModel::Renumber(TItem& parent, size_t from) {
    // Row is stored so that IndexOfItem needs no search. Every change to Children must therefore
    // renumber from the first place that moved.
    for (size_t i = from; i < parent.Children.size(); ++i)
        parent.Children[i]->Row = static_cast<int32_t>(i);
}

void TLazyTreeModel::Forget(TItem& top) {
    // An explicit stack keeps a deep tree from using up the call stack. The items must still be
    // alive here, as their children are read on the way.
    std::vector<TItem*> pending{&top};
    while (!pending.empty()) {
        TItem* item = pending.back();
        pending.pop_back();
        for (auto& child : item->Children) pending.push_back(child.get());
        FItems.erase(item->Node);
        FNodes->Dropped(item->Node);
    }
}

QModelIndex TLazyTreeModel::IndexOfItem(const TItem& item, int column) const {
    if (&item == FTop.get()) return {};
    return createIndex(item.Row, column, const_cast<TItem*>(&item));
}

void TLazyTreeModel::InsertNode(void* parent, int32_t row, void* node) {
    TItem* above = Find(parent);
    // A parent without an item needs no notice: its children are read when it is fetched. A node
    // that already has an item stays where it is.
    if (!above || !node || Find(node)) return;
    if (!above->Fetched) {
        // Its expand button may show now.
        RepaintNode(parent);
        return;
    }
    // Out-of-range rows are pulled in: with 3 children, 10 becomes 3 and the node goes last.
    row = std::clamp<int32_t>(row, 0, static_cast<int32_t>(above->Children.size()));
    beginInsertRows(IndexOfItem(*above), row, row);
    above->Children.insert(above->Children.begin() + row, MakeItem(node, above));
    // This also gives the new item its own row, and must be done before endInsertRows lets the
    // views ask for indexes.
    Renumber(*above, static_cast<size_t>(row));
    endInsertRows();
}

void TLazyTreeModel::RemoveNode(void* node, const std::function<void()>& remove) {
    TItem* item = node ? Find(node) : nullptr;
    if (!item) {
        // No rows show for this node, but the caller's removal from the tree must still run.
        if (remove) remove();
        return;
    }
    TItem& parent = *item->Parent;
    const int32_t row = item->Row;
    beginRemoveRows(IndexOfItem(parent), row, row);
    // The tree changes between the two notices. Dropped follows later, in Forget, so it is called
    // for nodes the tree may no longer hold.
    if (remove) remove();
    std::unique_ptr<TItem> taken = std::move(parent.Children[static_cast<size_t>(row)]);
    parent.Children.erase(parent.Children.begin() + row);
    // After row 2 of 5 is taken out, the old rows 3 and 4 become 2 and 3.
    Renumber(parent, static_cast<size_t>(row));
    // The removed item is held in taken until its whole branch has left FItems.
    Forget(*taken);
    endRemoveRows();
}

void TLazyTreeModel::Reorder(TItem& item) {
    const std::vector<void*> order = FNodes->Children(item.Node);
    std::unordered_map<const void*, size_t> place;
    place.reserve(order.size());
    // If a node is named twice, emplace keeps its first place.
    for (size_t i = 0; i < order.size(); ++i) place.emplace(order[i], i);
    // A node the tree no longer names keeps its place behind the named ones.
    const auto rank = [&](const std::unique_ptr<TItem>& child) {
        auto it = place.find(child->Node);
        return it == place.end() ? order.size() : it->second;
    };
    // With the order C, A the children A, B, C become C, A, B. The stable sort keeps unnamed nodes
    // in their old order among themselves. Nodes new to the order aren't added here.
    std::stable_sort(item.Children.begin(), item.Children.end(),
                     [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    Renumber(item);
}

void TLazyTreeModel::Relayout() {
    emit layoutAboutToBeChanged();
    // Read after the signal, since views may save more persistent indexes in answer to it.
    const QModelIndexList before = persistentIndexList();
    std::vector<TItem*> pending{FTop.get()};
    while (!pending.empty()) {
        TItem* item = pending.back();
        pending.pop_back();
        // Nothing below an unfetched item has a row yet, and asking for its order would read its
        // children too early.
        if (!item->Fetched) continue;
        Reorder(*item);
        for (auto& child : item->Children) pending.push_back(child.get());
    }
    QModelIndexList after;
    after.reserve(before.size());
    // An old index still leads to its item through the pointer, though its row may be out of date;
    // the new index takes the row from the item.
    for (const QModelIndex& index : before)
        after.push_back(IndexOfItem(*ItemOf(index), index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void TLazyTreeModel::RepaintAll() {
    // No row moves, so persistent indexes stay right; the pair of signals just makes the views lay
    // out and read again.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

void TLazyTreeModel::RepaintNode(const void* node) {
    // The top item has no row of its own to repaint, so null is turned away.
    const TItem* item = node ? Find(node) : nullptr;
    if (!item) return;
    emit dataChanged(IndexOfItem(*item), IndexOfItem(*item, columnCount() - 1));
}

void TLazyTreeModel::RepaintChildren(const void* node) {
    // Here null is allowed and means the top-level rows.
    const TItem* item = Find(node);
    if (!item || item->Children.empty()) return;
    emit dataChanged(IndexOfItem(*item->Children.front()),
                     IndexOfItem(*item->Children.back(), columnCount() - 1));
}

void TLazyTreeModel::AnnounceChecks(TItem& item, bool below) {
    const QModelIndex at = IndexOfItem(item);
    if (at.isValid()) emit dataChanged(at, at, {Qt::CheckStateRole});
    if (!below) return;
    // One signal covers one parent's children, because both corners of a dataChanged range must
    // share a parent. Unfetched children have no items and need no signal.
    std::vector<TItem*> pending{&item};
    while (!pending.empty()) {
        TItem* parent = pending.back();
        pending.pop_back();
        if (parent->Children.empty()) continue;
        emit dataChanged(IndexOfItem(*parent->Children.front()),
                         IndexOfItem(*parent->Children.back()), {Qt::CheckStateRole});
        for (auto& child : parent->Children) pending.push_back(child.get());
    }
}

bool TLazyTreeModel::Check(void* node, bool checked) {
    // A refused change announces nothing.
    if (!FNodes->SetChecked(node, checked)) return false;
    // The rule may change every check below the node and above it.
    TItem* item = node ? Find(node) : nullptr;
    if (!item) return true;
    AnnounceChecks(*item, true);
    // The walk ends below the top item, which has no index to announce.
    for (TItem* up = item->Parent; up && up != FTop.get(); up = up->Parent)
        AnnounceChecks(*up, false);
    return true;
}

void TLazyTreeModel::SetChecked(void* node, bool checked) {
    Check(node, checked);
}

void* TLazyTreeModel::Node(const QModelIndex& index) {
    return index.isValid() ? static_cast<TItem*>(index.internalPointer())->Node : nullptr;
}

QModelIndex TLazyTreeModel::IndexOf(const void* node, int column) const {
    const TItem* item = node ? Find(node) : nullptr;
    return item ? IndexOfItem(*item, column) : QModelIndex();
}

QModelIndex TLazyTreeModel::IndexOfPath(const std::vector<int32_t>& rows) const {
    QModelIndex at;
    for (int32_t row : rows) {
        // index() fetches as it goes, so the path may lead into branches not yet opened: {2, 0} is
        // the first child of the third top-level row. An empty path gives the invalid index, just
        // as a failed one does.
        at = index(row, 0, at);
        if (!at.isValid()) return {};
    }
    return at;
}

QModelIndex TLazyTreeModel::Reach(const std::vector<const void*>& path) const {
    TItem* item = FTop.get();
    for (const void* node : path) {
        // Find knows just the nodes that have items, so each level is fetched before its child is
        // looked up.
        Fetch(*item);
        TItem* child = Find(node);
        // Find searches the whole tree; the parent test turns away a node that sits elsewhere than
        // the path says.
        if (!child || child->Parent != item) return {};
        item = child;
    }
    return IndexOfItem(*item);
}

bool TLazyTreeModel::IsFetched(const void* node) const {
    const TItem* item = Find(node);
    return item && item->Fetched;
}

void* TLazyTreeModel::ChildAt(const void* parent, int32_t row) const {
    const TItem* item = Find(parent);
    // Unlike index(), this doesn't fetch, so an unopened parent gives null for each row.
    if (!item || row < 0 || row >= static_cast<int32_t>(item->Children.size())) return nullptr;
    return item->Children[static_cast<size_t>(row)]->Node;
}

int32_t TLazyTreeModel::FetchedCount(const void* parent) const {
    const TItem* item = Find(parent);
    // Without a fetch, 0 may mean no children, an unopened parent or an unknown one.
    return item ? static_cast<int32_t>(item->Children.size()) : 0;
}

QModelIndex TLazyTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= columnCount()) return {};
    TItem* item = ItemOf(parent);
    Fetch(*item);
    if (row >= static_cast<int>(item->Children.size())) return {};
    return createIndex(row, column, item->Children[static_cast<size_t>(row)].get());
}

QModelIndex TLazyTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    // For a top-level child IndexOfItem gives the invalid index, which is how Qt names the root.
    return IndexOfItem(*ItemOf(child)->Parent);
}

int TLazyTreeModel::rowCount(const QModelIndex& parent) const {
    // By Qt's custom just column 0 carries children. The root's invalid index has column -1 and
    // passes.
    if (parent.column() > 0) return 0;
    TItem* item = ItemOf(parent);
    Fetch(*item);
    return static_cast<int>(item->Children.size());
}

int TLazyTreeModel::columnCount(const QModelIndex&) const {
    return FNodes->ColumnCount();
}

bool TLazyTreeModel::hasChildren(const QModelIndex& parent) const {
    if (parent.column() > 0) return false;
    const TItem* item = ItemOf(parent);
    // Before the fetch the tree itself is asked, so a view can draw the expand button without the
    // children being read.
    return item->Fetched ? !item->Children.empty() : FNodes->HasChildren(item->Node);
}

bool TLazyTreeModel::canFetchMore(const QModelIndex& parent) const {
    return parent.column() <= 0 && !ItemOf(parent)->Fetched;
}

void TLazyTreeModel::fetchMore(const QModelIndex& parent) {
    // The view asks for the count next: it has seen no rows to be told of. (An insert here
    // would change its rows in the middle of its layout.)
    if (parent.column() <= 0) Fetch(*ItemOf(parent));
}

// Fetches a node's children and announces them as inserted rows, for when no view has asked for
// them. Afterwards Fetch finds the item done and adds nothing twice.
void TLazyTreeModel::InsertChildren(void* node) {
    TItem* item = Find(node);
    if (!item || item->Fetched) return;
    // Marked first: a view asking for the count inside the insert sees the rows before it.
    item->Fetched = true;
    const std::vector<void*> nodes = FNodes->Children(item->Node);
    // The item stays marked as fetched, so the tree isn't asked again.
    if (nodes.empty()) return;
    beginInsertRows(IndexOfItem(*item), 0, static_cast<int>(nodes.size()) - 1);
    AddChildren(*item, nodes);
    endInsertRows();
}

QVariant TLazyTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // The callback is asked just for the icon, the one role that is told of expansion; without a
    // callback a node counts as collapsed.
    const bool expanded = role == Qt::DecorationRole && IsExpanded && IsExpanded(index);
    return FNodes->Data(Node(index), index.column(), role, expanded);
}

bool TLazyTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole) return false;
    // A partly checked value counts as checked.
    return Check(Node(index), value.toInt() != Qt::Unchecked);
}

Qt::ItemFlags TLazyTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return FNodes->Flags(Node(index), index.column());
}

QVariant TLazyTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    return FNodes->HeaderData(section, role);
}

}  // namespace orinthe
