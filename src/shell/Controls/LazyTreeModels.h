// The one Qt item model of the program's trees (the contents, topic and cross-reference panes,
// the library, bookmark, discussion-group, header and community-category trees). A tree hands
// the model its nodes through ITreeNodes: a node's children, whether it may have children before
// they are read, its data per column and role, its flags and check. The model keeps its own item
// per node shown (parent, row, children), so no tree scans its siblings for a row; it reads a
// node's children only when the view or a caller first asks for them. Rows are inserted, removed
// and put in a new order (a resort, persistent indexes kept) through the model.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QAbstractItemModel>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace orinthe {

// A tree's nodes as the model reads them. A node is the tree's own pointer; null stands for the
// top, which shows no row. A node shows in one place at most.
class ITreeNodes {
  public:
    virtual ~ITreeNodes() = default;
    // The node's children in row order; asked once per node until the model lets go of it,
    // and again by a relayout (then the same nodes in their new order).
    virtual std::vector<void*> Children(void* node) = 0;
    // Whether the node may have children; answered without reading them.
    virtual bool HasChildren(void* node) = 0;
    // The node's data in a column and role; expanded tells whether its row is open.
    virtual QVariant Data(void* node, int column, int role, bool expanded) = 0;
    virtual int ColumnCount() { return 1; }
    virtual QVariant HeaderData(int /*section*/, int /*role*/) { return {}; }
    virtual Qt::ItemFlags Flags(void* /*node*/, int /*column*/) {
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    // Checks or unchecks a node, and the nodes below and above it as the tree's rule says;
    // false when the node takes no check.
    virtual bool SetChecked(void* /*node*/, bool /*checked*/) { return false; }
    // The model let go of a node's row (removed, or the tree reset).
    virtual void Dropped(void* /*node*/) {}
};

class TLazyTreeModel : public QAbstractItemModel {
    Q_OBJECT
  public:
    // The nodes must outlive the model.
    explicit TLazyTreeModel(ITreeNodes& nodes, QObject* parent = nullptr);
    ~TLazyTreeModel() override;

    // Whether the view shows a row open; unset, every row counts as closed.
    std::function<bool(const QModelIndex&)> IsExpanded;

    // Lets go of every row, runs the change of the nodes, and shows the top again.
    void Reset(const std::function<void()>& change = {});
    // A node added below parent (null: the top) at row. A parent whose children were not read
    // yet only repaints (its rows come when they are read).
    void InsertNode(void* parent, int32_t row, void* node);
    // Reads the children of a node not read yet as an insert of its rows (the view may have
    // taken it for empty).
    void InsertChildren(void* node);
    // Runs remove, which takes the node out of its parent, inside a removal of its row.
    void RemoveNode(void* node, const std::function<void()>& remove = {});
    // The nodes' order changed: every node whose children were read is asked for them again,
    // and the rows move with their persistent indexes.
    void Relayout();
    // The view lays out every row again (after a change that sent no events).
    void RepaintAll();
    // Repaints every column of the node's row (a node not shown: nothing).
    void RepaintNode(const void* node);
    // Repaints the read rows below the node.
    void RepaintChildren(const void* node);
    // Checks or unchecks a node through ITreeNodes and repaints the checks of the rows above
    // and below it.
    void SetChecked(void* node, bool checked);

    // The node of an index; null for an invalid one (the top).
    static void* Node(const QModelIndex& index);
    // The index of a node whose row is made; invalid for the top and a node not shown yet.
    QModelIndex IndexOf(const void* node, int column = 0) const;
    // The index reached from the top through these rows; invalid when one is missing.
    QModelIndex IndexOfPath(const std::vector<int32_t>& rows) const;
    // The index of the last of these nodes, each a child of the one before (the first a top
    // row), reading children on the way; invalid when one is not there.
    QModelIndex Reach(const std::vector<const void*>& path) const;
    // The node's children were read.
    bool IsFetched(const void* node) const;
    // A read child of a node (null: the top); null past the last one or before they are read.
    void* ChildAt(const void* parent, int32_t row) const;
    int32_t FetchedCount(const void* parent) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  protected:
    // For a subclass that is its own nodes: it hands them over in its constructor, before any
    // other call.
    explicit TLazyTreeModel(QObject* parent) : QAbstractItemModel(parent) {}
    void SetNodes(ITreeNodes& nodes) { FNodes = &nodes; }

  private:
    struct TItem {
        void* Node = nullptr;
        TItem* Parent = nullptr;
        int32_t Row = 0;
        bool Fetched = false;
        std::vector<std::unique_ptr<TItem>> Children;
    };

    TItem* ItemOf(const QModelIndex& index) const;
    // The item of a node; the top's for null, null for a node not shown.
    TItem* Find(const void* node) const;
    QModelIndex IndexOfItem(const TItem& item, int column = 0) const;
    // Reads the item's children without telling the view (it has not seen them yet).
    void Fetch(TItem& item) const;
    void AddChildren(TItem& item, const std::vector<void*>& nodes) const;
    std::unique_ptr<TItem> MakeItem(void* node, TItem* parent) const;
    static void Renumber(TItem& parent, size_t from = 0);
    // Forgets the item and the items below it, telling the nodes.
    void Forget(TItem& item);
    void Reorder(TItem& item);
    bool Check(void* node, bool checked);
    void AnnounceChecks(TItem& item, bool below);

    ITreeNodes* FNodes = nullptr;
    std::unique_ptr<TItem> FTop = std::make_unique<TItem>();
    mutable std::unordered_map<const void*, TItem*> FItems;
};

}  // namespace orinthe
