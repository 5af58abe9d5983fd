/*
 * Tests a stack, a queue, a free-form binary tree and a binary search tree. RuntimeErrorOf turns
 * an expected exception into its text, so misuse is checked by comparing strings. The tree tests
 * insert items, walk them through Traverse and inspect the nodes, and a dispose callback records
 * which items the tree lets go. In both kinds of tree a node has children 0 and 1; child 1 is
 * walked first and holds the smaller items in the search tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/Containers/AABinTre.h"
#include "foundation/Containers/AALnkLst.h"

namespace orinthe {
namespace {

// The fixed text returned when nothing is raised cannot equal an expected message, so a missing
// exception fails the comparison. Exceptions not derived from std::runtime_error pass through.
template <class F>
std::string RuntimeErrorOf(F f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no exception)";
}

TEST(TaaStack, PopsInReverseOrder) {
    TaaStack<int> s;
    EXPECT_TRUE(s.IsEmpty());
    for (int i = 1; i <= 3; ++i) s.Push(i);
    EXPECT_EQ(s.Count(), 3);
    EXPECT_EQ(s.Pop(), 3);
    EXPECT_EQ(s.Pop(), 2);
    // Pushing between two pops shows that the newest item comes first, ahead of the older 1.
    s.Push(4);
    EXPECT_EQ(s.Pop(), 4);
    EXPECT_EQ(s.Pop(), 1);
    EXPECT_EQ(RuntimeErrorOf([&] { s.Pop(); }), "TaaStack.Pop: stack is empty");
    s.Push(5);
    s.Clear();
    EXPECT_TRUE(s.IsEmpty());
}

TEST(TaaQueue, DequeuesInArrivalOrder) {
    // A unique_ptr cannot be copied, so this also proves that items are moved into and out of the
    // queue.
    TaaQueue<std::unique_ptr<int>> q;
    for (int i = 1; i <= 3; ++i) q.Enqueue(std::make_unique<int>(i));
    EXPECT_EQ(q.Count(), 3);
    EXPECT_EQ(*q.Dequeue(), 1);
    q.Enqueue(std::make_unique<int>(4));
    EXPECT_EQ(*q.Dequeue(), 2);
    EXPECT_EQ(*q.Dequeue(), 3);
    EXPECT_EQ(*q.Dequeue(), 4);
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(RuntimeErrorOf([&] { q.Dequeue(); }), "TaaQueue.Dequeue: queue is empty");
}

int CompareInts(const int& key, const int& item) {
    return key < item ? -1 : (key > item ? 1 : 0);
}

// The action returns true to continue, so a full walk must return nullptr. A walk that was stopped
// returns the address of the item it stopped at instead.
std::vector<int> Walk(TaaBinarySearchTree<int>& tree, TaaTreeOrder order, bool recursion) {
    std::vector<int> items;
    EXPECT_EQ(tree.Traverse(
                  order,
                  [&](int& item) {
                      items.push_back(item);
                      return true;
                  },
                  recursion),
              nullptr);
    return items;
}

TEST(TaaBinarySearchTree, WalksInEveryOrderChildOneFirst) {
    TaaBinarySearchTree<int> tree(CompareInts);
    // This insertion order gives a full tree of three levels: 4 at the top, 2 and 6 below it, then
    // 1, 3, 5 and 7. It therefore equals the level order expected below.
    for (int i : {4, 2, 6, 1, 3, 5, 7}) tree.Insert(i);
    ASSERT_EQ(tree.Count(), 7);
    // Smaller items sit on child 1.
    EXPECT_EQ(tree.Root()->Child(1)->Item(), 2);
    EXPECT_EQ(tree.Root()->Child(0)->Item(), 6);
    struct Case {
        TaaTreeOrder order;
        std::vector<int> items;
    };
    const Case cases[] = {
        {TaaTreeOrder::toPreOrder, {4, 2, 1, 3, 6, 5, 7}},
        {TaaTreeOrder::toInOrder, {1, 2, 3, 4, 5, 6, 7}},
        {TaaTreeOrder::toPostOrder, {1, 3, 2, 5, 7, 6, 4}},
        {TaaTreeOrder::toLevelOrder, {4, 2, 6, 1, 3, 5, 7}},
    };
    for (const Case& c : cases) {
        // The recursive and the looping walk must visit the items in the same order.
        for (bool recursion : {false, true}) {
            EXPECT_EQ(Walk(tree, c.order, recursion), c.items)
                << "order " << int(c.order) << " recursion " << recursion;
        }
    }
}

TEST(TaaBinarySearchTree, WalkStopsWhereActionSaysSo) {
    TaaBinarySearchTree<int> tree(CompareInts);
    for (int i : {4, 2, 6, 1, 3, 5, 7}) tree.Insert(i);
    for (auto order : {TaaTreeOrder::toPreOrder, TaaTreeOrder::toInOrder, TaaTreeOrder::toPostOrder,
                       TaaTreeOrder::toLevelOrder}) {
        for (bool recursion : {false, true}) {
            int visited = 0;
            int* stop = tree.Traverse(
                order,
                [&](int& item) {
                    ++visited;
                    // Returning false at 6 ends the walk, and Traverse then gives back that item.
                    return item != 6;
                },
                recursion);
            ASSERT_NE(stop, nullptr);
            EXPECT_EQ(*stop, 6);
            const std::vector<int> all = Walk(tree, order, recursion);
            const auto at = std::find(all.begin(), all.end(), 6) - all.begin();
            // The stopping item counts as visited, and nothing after it may be. In level order 6
            // is at position 2, so three items are seen; in pre-order it is at 4, so five are.
            EXPECT_EQ(visited, at + 1) << "order " << int(order);
        }
    }
    TaaBinarySearchTree<int> empty(CompareInts);
    EXPECT_EQ(Walk(empty, TaaTreeOrder::toInOrder, false), std::vector<int>());
}

// An equal item creates no second node: both FindOrAdd and Insert hand back the one already
// present, and added tells which case occurred.
TEST(TaaBinarySearchTree, FindOrAddReturnsThePresentNode) {
    TaaBinarySearchTree<int> tree(CompareInts);
    bool added = false;
    auto* five = tree.FindOrAdd(5, &added);
    EXPECT_TRUE(added);
    EXPECT_EQ(tree.FindOrAdd(5, &added), five);
    EXPECT_FALSE(added);
    EXPECT_EQ(tree.Insert(5), five);
    EXPECT_EQ(tree.Count(), 1);
    EXPECT_EQ(tree.Find(5), five);
    EXPECT_EQ(tree.Find(6), nullptr);
}

TEST(TaaBinarySearchTree, DeletingRootWithTwoChildrenPromotesGreatestSmaller) {
    std::vector<int> disposed;
    TaaBinarySearchTree<int> tree(CompareInts, [&](int& item) { disposed.push_back(item); });
    for (int i : {2, 1, 3}) tree.Insert(i);
    // Node 2 has two children, so 1, the greatest item below it, takes its place and 3 hangs under
    // 1. The parent link of 3 has to follow, or later deletes would work from a stale parent.
    tree.Delete(2);
    // The promoted item moves but stays in the tree, so it must not be disposed.
    EXPECT_EQ(disposed, std::vector<int>({2}));
    ASSERT_NE(tree.Root(), nullptr);
    EXPECT_EQ(tree.Root()->Item(), 1);
    ASSERT_NE(tree.Root()->Child(0), nullptr);
    EXPECT_EQ(tree.Root()->Child(0)->Item(), 3);
    EXPECT_EQ(tree.Root()->Child(0)->Parent(), tree.Root());
    EXPECT_EQ(tree.Root()->Child(1), nullptr);
    EXPECT_EQ(tree.Count(), 2);
    EXPECT_EQ(Walk(tree, TaaTreeOrder::toInOrder, false), std::vector<int>({1, 3}));
}

TEST(TaaBinarySearchTree, DeletesKeepOrderAndDisposeEachItemOnce) {
    std::vector<int> disposed;
    TaaBinarySearchTree<int> tree(CompareInts, [&](int& item) { disposed.push_back(item); });
    for (int i : {50, 30, 70, 20, 40, 60, 80, 35, 45, 65}) tree.Insert(i);
    // The sequence covers the different shapes: 30 and 50 have two children when deleted, and 65
    // has none. By then 20 has taken the place of 30 with 40 below it, so it goes as a node with
    // one child.
    for (int i : {30, 50, 65, 20}) tree.Delete(i);
    EXPECT_EQ(disposed, std::vector<int>({30, 50, 65, 20}));
    EXPECT_EQ(Walk(tree, TaaTreeOrder::toInOrder, false),
              std::vector<int>({35, 40, 45, 60, 70, 80}));
    EXPECT_EQ(RuntimeErrorOf([&] { tree.Delete(99); }),
              "TaaBinarySearchTree.Delete: item not found");
    // The failed delete changed nothing. Four deletes and the Clear of these six items make up the
    // ten disposals checked at the end.
    EXPECT_EQ(tree.Count(), 6);
    tree.Clear();
    EXPECT_EQ(tree.Count(), 0);
    EXPECT_EQ(tree.Root(), nullptr);
    EXPECT_EQ(disposed.size(), 10u);
}

// A null parent stands for the root position, which can be filled just once. Elsewhere the chosen
// child must be free. Delete accepts a node with at most one child and refuses one with two, since
// this tree has no order by which to pick a successor.
TEST(TaaBinaryTree, InsertAtAndDeleteRules) {
    int disposedCount = 0;
    TaaBinaryTree<std::string> tree([&](std::string&) { ++disposedCount; });
    auto* root = tree.InsertAt(nullptr, 0, "root");
    EXPECT_EQ(tree.Root(), root);
    EXPECT_EQ(root->Parent(), nullptr);
    EXPECT_EQ(RuntimeErrorOf([&] { tree.InsertAt(nullptr, 1, "again"); }),
              "TaaBinaryTree.InsertAt: cannot insert here");
    auto* left = tree.InsertAt(root, 1, "left");
    auto* right = tree.InsertAt(root, 0, "right");
    auto* leaf = tree.InsertAt(right, 0, "leaf");
    EXPECT_EQ(RuntimeErrorOf([&] { tree.InsertAt(root, 0, "x"); }),
              "TaaBinaryTree.InsertAt: cannot insert here");
    EXPECT_EQ(tree.Count(), 4);
    EXPECT_EQ(RuntimeErrorOf([&] { tree.Delete(nullptr); }), "TaaBinaryTree.Delete: node is nil");
    EXPECT_EQ(RuntimeErrorOf([&] { tree.Delete(root); }),
              "TaaBinaryTree.Delete: cannot delete this node");
    tree.Delete(right);  // its only child takes its place
    EXPECT_EQ(root->Child(0), leaf);
    EXPECT_EQ(leaf->Parent(), root);
    EXPECT_EQ(disposedCount, 1);
    // Removing left leaves root with one child, so the delete refused above now succeeds and leaf
    // becomes the new root.
    tree.Delete(left);
    tree.Delete(root);
    EXPECT_EQ(tree.Root(), leaf);
    EXPECT_EQ(leaf->Parent(), nullptr);
    EXPECT_EQ(tree.Count(), 1);
    tree.Clear();
    // Three single deletes and the last node freed by Clear make four; the refused calls disposed
    // of nothing.
    EXPECT_EQ(disposedCount, 4);
}

TEST(TaaBinaryTree, DegenerateTreeWalksAndFreesWithoutRecursion) {
    TaaBinaryTree<int> tree;
    TaaTreeNode<int>* last = nullptr;
    const int depth = 200000;
    // Starting from a null parent, the first pass creates the root and each later one hangs a node
    // under the previous, giving a chain 200000 levels deep. One nested call per level could
    // exhaust the stack.
    for (int i = 0; i < depth; ++i) last = tree.InsertAt(last, 0, i);
    for (auto order : {TaaTreeOrder::toPreOrder, TaaTreeOrder::toInOrder, TaaTreeOrder::toPostOrder,
                       TaaTreeOrder::toLevelOrder}) {
        int count = 0;
        // Here the action receives nodes instead of items. Its result is true for each node, so
        // the walk runs to the end.
        tree.Traverse(order, [&](TaaTreeNode<int>*) { return ++count > 0; });
        EXPECT_EQ(count, depth);
    }
    // the destructor frees the chain
}

}  // namespace
}  // namespace orinthe
