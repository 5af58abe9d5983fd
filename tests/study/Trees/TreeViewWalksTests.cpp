// Tree state over a QTreeView: a save walks the rows the model has made, a restore makes rows as
// it walks, and the focused node is scrolled to without moving the focus.
#include "study/Trees/TreeViewWalks.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QStandardItemModel>
#include <QStringList>
#include <QTreeView>

#include <memory>
#include <string>
#include <vector>

namespace orinthe {
namespace {

// Rows whose children the model makes only when the view asks for more (the names of the
// children to come are kept under kPendingRole).
class TLazyModel : public QStandardItemModel {
  public:
    static constexpr int kPendingRole = Qt::UserRole + 1;

    bool hasChildren(const QModelIndex& parent) const override {
        return canFetchMore(parent) || QStandardItemModel::hasChildren(parent);
    }
    bool canFetchMore(const QModelIndex& parent) const override {
        return parent.isValid() && !parent.data(kPendingRole).toStringList().isEmpty();
    }
    void fetchMore(const QModelIndex& parent) override {
        QStandardItem* item = itemFromIndex(parent);
        const QStringList names = item->data(kPendingRole).toStringList();
        item->setData(QStringList(), kPendingRole);
        for (const QString& name : names) item->appendRow(new QStandardItem(name));
        ++Fetches;
    }
    int Fetches = 0;
};

// The key of a node: its names from the top, each followed by "\".
std::string PathKey(ITreeStateWalk&, TTreeStateNode node) {
    std::string key;
    for (QModelIndex i = TTreeViewWalk::Index(node); i.isValid(); i = i.parent())
        key = i.data().toString().toStdString() + "\\" + key;
    return key;
}

QStandardItem* Row(QStandardItem* parent, const QString& name, const QStringList& pending = {}) {
    auto* item = new QStandardItem(name);
    if (!pending.isEmpty()) item->setData(pending, TLazyModel::kPendingRole);
    parent->appendRow(item);
    return item;
}

// Top rows A (with A1), B (with B1), C (children C1, made on demand, itself with C1a on demand),
// then R0 .. R79.
std::unique_ptr<TLazyModel> Model() {
    auto model = std::make_unique<TLazyModel>();
    QStandardItem* root = model->invisibleRootItem();
    Row(Row(root, "A"), "A1")->appendRow(new QStandardItem("A1a"));
    Row(Row(root, "B"), "B1")->appendRow(new QStandardItem("B1a"));
    Row(root, "C", {"C1"});
    for (int i = 0; i < 80; ++i) Row(root, QStringLiteral("R%1").arg(i));
    return model;
}

QModelIndex Find(QAbstractItemModel& model, const std::vector<QString>& path) {
    QModelIndex at;
    for (const QString& name : path) {
        const QModelIndexList hits =
            model.match(model.index(0, 0, at), Qt::DisplayRole, name, 1, Qt::MatchExactly);
        if (hits.isEmpty()) return {};
        at = hits.first();
    }
    return at;
}

TEST(TreeViewWalkTest, SaveWalksMadeRowsAndRestoreMakesRowsAsItWalks) {
    QTreeView view;
    view.resize(200, 160);
    view.show();
    auto model = Model();
    view.setModel(model.get());
    view.setExpanded(Find(*model, {"A"}), true);
    view.setExpanded(Find(*model, {"A", "A1"}), true);
    // B1 is open inside the closed B.
    view.setExpanded(Find(*model, {"B", "B1"}), true);
    view.setCurrentIndex(Find(*model, {"R70"}));

    TTreeState state;
    state.SetOnGetNodeKey(PathKey);
    TTreeViewWalk walk(view);
    state.SaveTree(walk);
    EXPECT_EQ(state.Keys(), (std::vector<std::string>{"A\\", "A\\A1\\", "B\\B1\\"}));
    EXPECT_EQ(state.FocusedKey(), "R70\\");
    // The save made no rows.
    EXPECT_EQ(model->Fetches, 0);

    // The tree is built again; C and C1 were open when the state was stored.
    state.AddKey("C\\");
    state.AddKey("c\\C1\\");
    auto rebuilt = Model();
    view.setModel(rebuilt.get());
    view.scrollToTop();
    state.RestoreTree(walk);
    EXPECT_TRUE(view.isExpanded(Find(*rebuilt, {"A"})));
    EXPECT_TRUE(view.isExpanded(Find(*rebuilt, {"A", "A1"})));
    EXPECT_FALSE(view.isExpanded(Find(*rebuilt, {"B"})));
    EXPECT_FALSE(view.isExpanded(Find(*rebuilt, {"B", "B1"})));
    EXPECT_EQ(rebuilt->Fetches, 1);
    EXPECT_TRUE(view.isExpanded(Find(*rebuilt, {"C"})));
    EXPECT_TRUE(Find(*rebuilt, {"C", "C1"}).isValid());

    // R70 is brought into view; the focus stays where it was.
    const QModelIndex r70 = Find(*rebuilt, {"R70"});
    EXPECT_GT(view.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(view.viewport()->rect().contains(view.visualRect(r70)));
    EXPECT_FALSE(view.currentIndex().isValid());
}

TEST(TreeViewWalkTest, ANodeWithoutKeyIsCollapsedAndAnEmptyViewIsNoTree) {
    QTreeView view;
    auto model = Model();
    view.setModel(model.get());
    view.setExpanded(Find(*model, {"A"}), true);
    TTreeState state;
    state.SetOnGetNodeKey([](ITreeStateWalk& tree, TTreeStateNode node) {
        const std::string key = PathKey(tree, node);
        return key == "A\\" ? std::string() : key;
    });
    state.AddKey("A\\");
    TTreeViewWalk walk(view);
    state.RestoreTree(walk);
    EXPECT_FALSE(view.isExpanded(Find(*model, {"A"})));

    QTreeView empty;
    TTreeViewWalk none(empty);
    int visited = 0;
    none.WalkNodes(true, [&](TTreeStateNode) { return ++visited > 0; });
    EXPECT_EQ(visited, 0);
    EXPECT_EQ(none.FocusedNode(), nullptr);
}

}  // namespace
}  // namespace orinthe
