// Tree state over a fake tree: what is recorded, what a restore expands, collapses and scrolls
// to, and the keys in a settings category.
#include "study/Trees/Core/TreeStates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Settings/PropertyStreamImpl.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using ::testing::ElementsAre;

// A tree whose nodes are made in full; Made tells whether the view has made a node yet.
class TFakeTree : public ITreeStateWalk {
  public:
    struct TNode {
        std::string Key;
        bool Expanded = false;
        bool Made = true;
        TNode* Parent = nullptr;
        std::vector<std::unique_ptr<TNode>> Children;
    };

    // The lists hold pointers to the nodes, so a returned reference, and the Parent pointer taken
    // from it, stay valid while more siblings are added.
    TNode& Add(TNode* parent, const std::string& key, bool expanded, bool made = true) {
        auto& list = parent ? parent->Children : FTop;
        list.push_back(std::make_unique<TNode>(TNode{key, expanded, made, parent, {}}));
        return *list.back();
    }
    // Node handles carry no type, so this cast holds just for handles that came from a TFakeTree.
    static TNode& Of(TTreeStateNode n) { return *const_cast<TNode*>(static_cast<const TNode*>(n)); }

    void WalkNodes(bool fetch, const TVisit& visit) override {
        // Goes depth first with its own stack, parents before their children. Nodes are pushed in
        // reverse so that the first child is popped first.
        std::vector<TNode*> pending;
        for (auto it = FTop.rbegin(); it != FTop.rend(); ++it) pending.push_back(it->get());
        while (!pending.empty()) {
            TNode* n = pending.back();
            pending.pop_back();
            // Without fetch, a node not yet made is skipped together with everything below it;
            // with fetch it is made on the way. Whether a node is expanded plays no part, so
            // children of collapsed nodes are visited too.
            if (!n->Made && !fetch) continue;
            n->Made = true;
            if (!visit(n)) return;
            for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it)
                pending.push_back(it->get());
        }
    }
    TTreeStateNode FocusedNode() override { return Focused; }
    bool IsExpanded(TTreeStateNode n) override { return Of(n).Expanded; }
    void SetExpanded(TTreeStateNode n, bool expanded) override { Of(n).Expanded = expanded; }
    // Looks at the direct parent alone, not at the nodes above it. A top node counts as having an
    // expanded parent, or it could not be opened.
    bool IsParentExpanded(TTreeStateNode n) override {
        return !Of(n).Parent || Of(n).Parent->Expanded;
    }
    void ScrollTo(TTreeStateNode n) override { ScrolledTo.push_back(Of(n).Key); }

    TNode* Focused = nullptr;
    std::vector<std::string> ScrolledTo;

  private:
    std::vector<std::unique_ptr<TNode>> FTop;
};

// The key is the node's own text, not a path put together from its parents, so the tests write
// full paths where they need them.
TTreeState::TGetNodeKey Keys() {
    return [](ITreeStateWalk&, TTreeStateNode n) { return TFakeTree::Of(n).Key; };
}

TEST(TreeStateTest, WithoutAKeyCallbackNothingIsRecordedOrChanged) {
    TFakeTree tree;
    auto& a = tree.Add(nullptr, "a", true);
    TTreeState state;
    state.AddKey("x");
    state.SaveTree(tree);
    EXPECT_EQ(state.Count(), 0);
    // With a callback this key would open the node on restore, so the node staying collapsed shows
    // that the restore did nothing.
    state.AddKey("a");
    a.Expanded = false;
    state.RestoreTree(tree);
    EXPECT_FALSE(a.Expanded);
}

// Saving records a node by its own expanded state, which keeps "Inner" although its parent is
// collapsed. Nodes with an empty key and nodes the view has not made are left out.
TEST(TreeStateTest, ARebuiltTreeOpensAsItWasLeft) {
    TFakeTree before;
    auto& lib = before.Add(nullptr, "Library\\", true);
    auto& bibles = before.Add(&lib, "Library\\Bibles\\", true);
    auto& closed = before.Add(&lib, "Library\\Closed\\", false);
    before.Add(&closed, "Library\\Closed\\Inner\\", true);  // expanded inside a collapsed one
    before.Add(&bibles, "", true);                          // not remembered
    before.Add(&lib, "Library\\Unfetched\\", true, false);  // never made by the view
    before.Focused = &bibles;
    TTreeState state;
    state.SetOnGetNodeKey(Keys());
    state.SaveTree(before);
    EXPECT_THAT(state.Keys(),
                ElementsAre("Library\\", "Library\\Bibles\\", "Library\\Closed\\Inner\\"));
    EXPECT_EQ(state.FocusedKey(), "Library\\Bibles\\");

    // The same tree built anew, with other letter case and most nodes in the opposite state, so
    // that the restore has to both open and close nodes.
    TFakeTree after;
    auto& lib2 = after.Add(nullptr, "LIBRARY\\", false);
    auto& bibles2 = after.Add(&lib2, "library\\bibles\\", false);
    auto& closed2 = after.Add(&lib2, "Library\\Closed\\", true);
    auto& inner2 = after.Add(&closed2, "Library\\Closed\\Inner\\", false, false);
    auto& blank2 = after.Add(&bibles2, "", true);
    // Depends on parents being visited first: the first node is opened before its child is tested,
    // so the child can open too. "Closed" is collapsed before "Inner" is reached, which keeps
    // "Inner" shut although its key is remembered.
    state.RestoreTree(after);
    EXPECT_TRUE(lib2.Expanded);  // keys differing in case are one key
    EXPECT_TRUE(bibles2.Expanded);
    EXPECT_FALSE(closed2.Expanded);
    EXPECT_FALSE(inner2.Expanded);  // its parent is collapsed
    EXPECT_TRUE(inner2.Made);       // a restore makes the nodes it reaches
    EXPECT_FALSE(blank2.Expanded);  // an empty key is collapsed
    // The focused key is found without regard to case, and the node scrolled to is the one of the
    // new tree.
    EXPECT_THAT(after.ScrolledTo, ElementsAre("library\\bibles\\"));
}

// A view that shows some of the remembered groups: the others stay recorded, the walked ones
// follow the tree.
TEST(TreeStateTest, KeepingUnwalkedKeysRecordsOnlyWhatTheWalkReaches) {
    TFakeTree tree;
    auto& lib = tree.Add(nullptr, "Library\\", false);
    tree.Add(&lib, "Library\\Bibles\\", true);
    TTreeState state;
    state.SetOnGetNodeKey(Keys());
    for (const char* key : {"Library\\", "Library\\Authors\\"}) state.AddKey(key);
    // The top node is walked and found collapsed, so its key goes. "Authors" is not in this tree
    // and stays, and "Bibles" is added as expanded.
    state.SaveTree(tree, true);
    EXPECT_THAT(state.Keys(), ElementsAre("Library\\Authors\\", "Library\\Bibles\\"));
    // Without the second argument the record is replaced, so the key the walk did not meet is
    // lost.
    state.SaveTree(tree);
    EXPECT_THAT(state.Keys(), ElementsAre("Library\\Bibles\\"));
}

// The outer node has no remembered key and stays collapsed, so the inner one is passed over and
// keeps its state. Nothing is scrolled to because no focused key was recorded.
TEST(TreeStateTest, AnExpandedNodeInsideACollapsedOneKeepsItsStateOnRestore) {
    TFakeTree tree;
    auto& outer = tree.Add(nullptr, "o", false);
    auto& inner = tree.Add(&outer, "i", true);
    TTreeState state;
    state.SetOnGetNodeKey(Keys());
    state.AddKey("i");
    state.RestoreTree(tree);
    EXPECT_TRUE(inner.Expanded);
    EXPECT_TRUE(tree.ScrolledTo.empty());
}

class TreeStateCategoryTest : public ::testing::Test {
  protected:
    // Opens a new stream on the same file at each call, so a test can read back through one what
    // it wrote through another.
    std::shared_ptr<IPropertyCategory> Category() {
        return std::make_shared<TPropertyStream>(FDir.Folder() + "desk.ini")->GetCategory("Tree");
    }
    test::TTempDir FDir;
};

TEST_F(TreeStateCategoryTest, KeysRoundTripSortedAndLoadAddsEachOnce) {
    TTreeState state;
    // "B" is the same key as "b", so three remain and the spelling added first is kept.
    for (const char* key : {"b", "A", "c", "B"}) state.AddKey(key);
    EXPECT_EQ(state.Count(), 3);
    {
        auto category = Category();
        // An item left from a longer list, which saving has to remove along with writing the new
        // ones. The enclosing block lets go of the category before the file is read.
        category->WriteString("Item7", "stale");
        state.SaveToCategory(*category);
    }
    const std::string text = FDir.Read("desk.ini");
    EXPECT_EQ(text.find("Item7"), std::string::npos);
    EXPECT_NE(text.find("Count=3"), std::string::npos);
    EXPECT_LT(text.find("Item0=A"), text.find("Item1=b"));
    EXPECT_LT(text.find("Item1=b"), text.find("Item2=c"));

    TTreeState loaded;
    auto category = Category();
    loaded.LoadFromCategory(*category);
    // Loading adds to the keys already there; the second load finds them all present and changes
    // nothing.
    loaded.LoadFromCategory(*category);
    EXPECT_THAT(loaded.Keys(), ElementsAre("A", "b", "c"));
}

TEST_F(TreeStateCategoryTest, EmptyItemsAreSkippedAndNoCountLoadsNothing) {
    auto category = Category();
    category->WriteString("Item0", "x");
    TTreeState state;
    state.LoadFromCategory(*category);
    EXPECT_EQ(state.Count(), 0);
    // Count sets how far the items are read, so "Item0" alone loaded nothing. With 3, "Item1" is
    // missing and skipped, and the reading goes on to "Item2" instead of stopping at the gap.
    category->WriteInteger("Count", 3);
    category->WriteString("Item2", "z");
    state.LoadFromCategory(*category);
    EXPECT_THAT(state.Keys(), ElementsAre("x", "z"));
}

}  // namespace
}  // namespace orinthe
