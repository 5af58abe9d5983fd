/*
 * Checks that a lazily read tree model shows its nodes correctly and emits the expected signals. A
 * source of named nodes is built from a short text and answers the model's calls, counting how
 * often a node's children are asked for. For each case in a table the test reads some folders,
 * runs one change while logging signals, then writes the whole model out as text. That order
 * matters, because writing the model out also reads the folders still unread.
 */
#include "shell/Controls/LazyTreeModels.h"

#include <gtest/gtest.h>

#include <QPersistentModelIndex>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orinthe {
namespace {

// A small tree of named nodes; a leaf holds a check, a folder shows its leaves' checks.
class TNamedNodes : public ITreeNodes {
  public:
    // Kids sets the row order and owns nothing; FAll owns the nodes below the top. Checked counts
    // only while a node has no kids.
    struct TNode {
        std::string Name;
        std::vector<TNode*> Kids;
        bool Checked = false;
    };

    TLazyTreeModel Model{*this};
    std::map<std::string, int> Reads;

    // "a(a1 a2) b": a with a1 and a2, then b.
    explicit TNamedNodes(const std::string& shape) {
        // The folders being filled, innermost last. For "a(a1 a2) b", "(" adds a and opens it, the
        // space adds a1, ")" adds a2 and closes a, the next space finds no name, and the flush
        // after the loop adds b.
        std::vector<TNode*> open{&FTop};
        std::string name;
        const auto flush = [&] {
            if (!name.empty()) Add(open.back(), name);
            name.clear();
        };
        for (char c : shape) {
            if (c == '(') {
                flush();
                // Needs a name right before the bracket: the folder entered is the kid just added.
                open.push_back(open.back()->Kids.back());
            } else if (c == ')' || c == ' ') {
                flush();
                if (c == ')') open.pop_back();
            } else {
                name += c;
            }
        }
        flush();
    }

    TNode* operator[](const std::string& name) { return FAll.at(name).get(); }
    TNode& Top() { return FTop; }
    // Changes the nodes alone; the model has to be told separately or read them later. Names have
    // to be unique, as FAll is keyed by them.
    TNode* Add(TNode* parent, const std::string& name, size_t row = SIZE_MAX) {
        auto& node = FAll[name] = std::make_unique<TNode>();
        node->Name = name;
        parent->Kids.insert(parent->Kids.begin() + std::min(row, parent->Kids.size()), node.get());
        return node.get();
    }
    static std::string Name(const QModelIndex& index) {
        return index.isValid() ? index.data().toString().toStdString() : "top";
    }

    std::vector<void*> Children(void* node) override {
        // A null node stands for the top.
        TNode& n = node ? *static_cast<TNode*>(node) : FTop;
        ++Reads[n.Name];
        return {n.Kids.begin(), n.Kids.end()};
    }
    // Answers without counting as a read.
    bool HasChildren(void* node) override {
        return !(node ? *static_cast<TNode*>(node) : FTop).Kids.empty();
    }
    QVariant Data(void* node, int, int role, bool) override {
        TNode& n = *static_cast<TNode*>(node);
        if (role == Qt::DisplayRole) return QString::fromStdString(n.Name);
        if (role != Qt::CheckStateRole) return {};
        // A folder's state is worked out from its leaves at each call: with a1 checked and a2 not,
        // 1 of 2 gives partly checked. A leaf visits just itself, so it is 0 or 1 of 1.
        int checked = 0, leaves = 0;
        Leaves(n, [&](TNode& leaf) {
            checked += leaf.Checked ? 1 : 0;
            ++leaves;
        });
        return checked == 0 ? Qt::Unchecked : checked == leaves ? Qt::Checked : Qt::PartiallyChecked;
    }
    bool SetChecked(void* node, bool checked) override {
        Leaves(*static_cast<TNode*>(node), [&](TNode& leaf) { leaf.Checked = checked; });
        return true;
    }

  private:
    // A node without kids is its own leaf, so a folder that has lost its rows counts as one.
    static void Leaves(TNode& node, const std::function<void(TNode&)>& visit) {
        if (node.Kids.empty()) visit(node);
        for (TNode* kid : node.Kids) Leaves(*kid, visit);
    }

    TNode FTop{"top", {}};
    std::map<std::string, std::unique_ptr<TNode>> FAll;
};

// The model as the view reads it: each row's name, a check mark (+ checked, ~ partly) and its
// rows in brackets; every row's parent and row are checked on the way.
std::string Dump(const QAbstractItemModel& model, const QModelIndex& parent = {}) {
    std::string text;
    // rowCount also reads a folder not yet read, which is how unread folders still appear in the
    // text.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex child = model.index(row, 0, parent);
        EXPECT_EQ(child.row(), row);
        EXPECT_EQ(model.parent(child), parent) << TNamedNodes::Name(child);
        if (!text.empty()) text += " ";
        text += TNamedNodes::Name(child);
        const int check = child.data(Qt::CheckStateRole).toInt();
        if (check == Qt::Checked) text += "+";
        if (check == Qt::PartiallyChecked) text += "~";
        if (model.rowCount(child) > 0) text += "(" + Dump(model, child) + ")";
    }
    return text;
}

// The signals of the model, one entry each.
std::string Record(QAbstractItemModel& model, const std::function<void()>& act) {
    std::string log;
    const auto add = [&](const std::string& entry) { log += (log.empty() ? "" : "; ") + entry; };
    const auto range = [](const QModelIndex& parent, int first, int last) {
        return " " + TNamedNodes::Name(parent) + " " + std::to_string(first) + ".." +
               std::to_string(last);
    };
    // Ends the connections on return, so no lambda is left holding the local log.
    QObject guard;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &guard,
                     [&](const QModelIndex& p, int a, int b) { add("inserted" + range(p, a, b)); });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &guard,
                     [&](const QModelIndex& p, int a, int b) { add("removed" + range(p, a, b)); });
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, &guard, [&] { add("layout"); });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &guard,
                     [&](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                         add("changed " + TNamedNodes::Name(from) +
                             (from == to ? "" : ".." + TNamedNodes::Name(to)) +
                             (roles.contains(Qt::CheckStateRole) ? " check" : ""));
                     });
    act();
    return log;
}

struct TModelCase {
    const char* Name;
    std::vector<std::string> ReadFirst;  // folders read before the act (the top always is)
    std::string Follow;                  // a node held by a persistent index through the act
    std::function<void(TNamedNodes&)> Act;
    std::string Signals;
    std::string Tree;
    std::string Followed;  // where the persistent index is afterwards ("parent/row")
};

TEST(LazyTreeModel, ShowsItsNodesThroughEveryChange) {
    const TModelCase cases[] = {
        {"a folder's rows are read when the view asks for them", {}, "", [](TNamedNodes& t) {
             const QModelIndex a = t.Model.index(0, 0);
             EXPECT_TRUE(t.Model.hasChildren(a));
             EXPECT_TRUE(t.Model.canFetchMore(a));
             EXPECT_EQ(t.Reads["a"], 0);
             // Fills the folder silently: this case expects no signal, while InsertChildren in the
             // next one reports the rows.
             t.Model.fetchMore(a);
             EXPECT_EQ(t.Reads["a"], 1);
             EXPECT_FALSE(t.Model.canFetchMore(a));
             EXPECT_FALSE(t.Model.hasChildren(t.Model.index(2, 0)));
         },
         "", "a(a1 a2) b(b1) c", ""},
        {"an unread folder read as an insert", {}, "b", [](TNamedNodes& t) {
             t.Model.InsertChildren(t["a"]);
             EXPECT_EQ(t.Reads["a"], 1);
         },
         "inserted a 0..1", "a(a1 a2) b(b1) c", "top/1"},
        {"a node inserted below a read folder", {"b"}, "b1", [](TNamedNodes& t) {
             // Add runs first, as an argument, so the nodes already hold b0 when the model is
             // told. b1 moves from row 0 to 1.
             t.Model.InsertNode(t["b"], 0, t.Add(t["b"], "b0", 0));
         },
         "inserted b 0..0", "a(a1 a2) b(b0 b1) c", "b/1"},
        {"a node added below an unread folder only repaints it", {}, "", [](TNamedNodes& t) {
             // The model has no rows for a yet, so there is nothing to insert; a3 turns up when a
             // is read later.
             t.Model.InsertNode(t["a"], 2, t.Add(t["a"], "a3"));
         },
         "changed a", "a(a1 a2 a3) b(b1) c", ""},
        {"a node removed", {"a"}, "a2", [](TNamedNodes& t) {
             TNamedNodes::TNode* a = t["a"];
             // The row leaves Kids inside the callback, not before the call. FAll still owns a1,
             // so its pointer stays valid.
             t.Model.RemoveNode(t["a1"], [a] { a->Kids.erase(a->Kids.begin()); });
         },
         "removed a 0..0", "a(a2) b(b1) c", "a/0"},
        {"a resort moves the rows and their persistent indexes", {"a", "b"}, "a1",
         [](TNamedNodes& t) {
             // Both levels change before one Relayout, which gives a single layout signal; a1 goes
             // from row 0 to 1 under a.
             std::reverse(t.Top().Kids.begin(), t.Top().Kids.end());
             std::reverse(t["a"]->Kids.begin(), t["a"]->Kids.end());
             t.Model.Relayout();
         },
         "layout", "c b(b1) a(a2 a1)", "a/1"},
        {"a checked leaf leaves its folder partly checked", {"a"}, "", [](TNamedNodes& t) {
             EXPECT_TRUE(t.Model.setData(t.Model.IndexOf(t["a1"]), Qt::Checked,
                                         Qt::CheckStateRole));
         },
         "changed a1 check; changed a check", "a~(a1+ a2) b(b1) c", ""},
        {"a checked folder checks the leaves below it", {"a"}, "", [](TNamedNodes& t) {
             // The folder is reported first, then its rows as one range; in the case above the
             // leaf comes before its folder.
             t.Model.SetChecked(t["a"], true);
         },
         "changed a check; changed a1..a2 check", "a+(a1+ a2+) b(b1) c", ""},
    };
    for (const TModelCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TNamedNodes tree("a(a1 a2) b(b1) c");
        tree.Model.rowCount();
        for (const std::string& name : c.ReadFirst) tree.Model.rowCount(tree.Model.IndexOf(tree[name]));
        QPersistentModelIndex followed;
        // Taken before the change, so the model has to carry it along.
        if (!c.Follow.empty()) followed = tree.Model.IndexOf(tree[c.Follow]);
        EXPECT_EQ(Record(tree.Model, [&] { c.Act(tree); }), c.Signals);
        EXPECT_EQ(Dump(tree.Model), c.Tree);
        if (c.Follow.empty()) continue;
        ASSERT_TRUE(followed.isValid());
        EXPECT_EQ(TNamedNodes::Name(followed), c.Follow);
        EXPECT_EQ(TNamedNodes::Name(followed.parent()) + "/" + std::to_string(followed.row()),
                  c.Followed);
    }
}

}  // namespace
}  // namespace orinthe
