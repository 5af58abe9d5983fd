// A binary tree of items and an (unbalanced) binary search tree over it, with pre-, in-, post-
// and level-order walks. Items that compare below a node's item go to child 1, so an in-order
// walk (child 1 first) gives them in ascending order. Not thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "foundation/Containers/AALnkLst.h"

namespace orinthe {

enum class TaaTreeOrder : uint8_t {
    toPreOrder = 0,
    toInOrder = 1,
    toPostOrder = 2,
    toLevelOrder = 3,
};

namespace aabintre_detail {
[[noreturn]] void CannotInsertHere();
[[noreturn]] void BadChildIndex(int childIndex);
[[noreturn]] void DeleteNil();
[[noreturn]] void CannotDelete();
[[noreturn]] void ItemNotFound();
[[noreturn]] void NoCompare();
}  // namespace aabintre_detail

template <class T>
class TaaBinaryTree;

template <class T>
class TaaTreeNode {
  public:
    TaaTreeNode(const TaaTreeNode&) = delete;
    TaaTreeNode& operator=(const TaaTreeNode&) = delete;

    // Null for the root.
    TaaTreeNode* Parent() const { return FParent; }
    // Child 0 or 1, or null.
    TaaTreeNode* Child(int index) const {
        if (index != 0 && index != 1) aabintre_detail::BadChildIndex(index);
        return FChild[index];
    }
    T& Item() { return FItem; }
    const T& Item() const { return FItem; }

  private:
    friend class TaaBinaryTree<T>;
    TaaTreeNode(TaaTreeNode* parent, T item) : FParent(parent), FItem(std::move(item)) {}

    TaaTreeNode* FParent;
    TaaTreeNode* FChild[2] = {nullptr, nullptr};
    T FItem;
};

template <class T>
class TaaBinaryTree {
  public:
    using TNode = TaaTreeNode<T>;
    // Called with every item that leaves the tree; may be empty.
    using TDisposeItem = std::function<void(T& item)>;
    // Returns true to go on with the walk.
    using TAction = std::function<bool(TNode* node)>;

    explicit TaaBinaryTree(TDisposeItem disposeItem = {}) : FDisposeItem(std::move(disposeItem)) {}
    ~TaaBinaryTree() { Clear(); }
    TaaBinaryTree(const TaaBinaryTree&) = delete;
    TaaBinaryTree& operator=(const TaaBinaryTree&) = delete;

    // A new leaf in the given child slot of parent; a null parent means the root. An occupied
    // slot raises std::runtime_error "TaaBinaryTree.InsertAt: cannot insert here".
    TNode* InsertAt(TNode* parent, int childIndex, T item) {
        if (parent && childIndex != 0 && childIndex != 1) {
            aabintre_detail::BadChildIndex(childIndex);
        }
        TNode*& slot = parent ? parent->FChild[childIndex] : FRoot;
        if (slot) aabintre_detail::CannotInsertHere();
        slot = new TNode(parent, std::move(item));
        ++FCount;
        return slot;
    }

    // Removes a node with at most one child; that child (child 1 when present) takes its place.
    void Delete(TNode* node) {
        if (!node) aabintre_detail::DeleteNil();
        if (node->FChild[0] && node->FChild[1]) aabintre_detail::CannotDelete();
        std::unique_ptr<TNode> owned(node);
        TNode* child = node->FChild[1] ? node->FChild[1] : node->FChild[0];
        TNode* parent = node->FParent;
        if (child) child->FParent = parent;
        if (!parent) {
            FRoot = child;
        } else {
            parent->FChild[parent->FChild[0] == node ? 0 : 1] = child;
        }
        --FCount;
        if (FDisposeItem) FDisposeItem(node->FItem);
    }

    // Disposes every item (children before their parent) and frees every node.
    void Clear() {
        TaaStack<TNode*> pending;
        if (FRoot) pending.Push(FRoot);
        FRoot = nullptr;
        FCount = 0;
        // Each node is freed after its children were taken off it, so no recursion.
        while (!pending.IsEmpty()) {
            TNode* node = pending.Pop();
            if (node->FChild[0] || node->FChild[1]) {
                pending.Push(node);
                for (int i = 0; i < 2; ++i) {
                    if (node->FChild[i]) pending.Push(std::exchange(node->FChild[i], nullptr));
                }
                continue;
            }
            std::unique_ptr<TNode> owned(node);
            if (FDisposeItem) FDisposeItem(node->FItem);
        }
    }

    // Visits the nodes in the given order, child 1 before child 0, until action returns false.
    // Returns the node where the walk stopped, or null after the last node. Level order always
    // walks with a queue; the other orders recurse only when asked to (a degenerate tree is as
    // deep as it is large).
    TNode* Traverse(TaaTreeOrder order, const TAction& action, bool useRecursion = false) {
        if (!FRoot) return nullptr;
        if (order == TaaTreeOrder::toLevelOrder) return WalkLevels(action);
        if (useRecursion) return WalkRecursive(FRoot, order, action);
        return WalkIterative(order, action);
    }

    TNode* Root() const { return FRoot; }
    int32_t Count() const { return FCount; }

  private:
    TNode* WalkRecursive(TNode* node, TaaTreeOrder order, const TAction& action) {
        if (!node) return nullptr;
        if (order == TaaTreeOrder::toPreOrder && !action(node)) return node;
        if (TNode* stop = WalkRecursive(node->FChild[1], order, action)) return stop;
        if (order == TaaTreeOrder::toInOrder && !action(node)) return node;
        if (TNode* stop = WalkRecursive(node->FChild[0], order, action)) return stop;
        if (order == TaaTreeOrder::toPostOrder && !action(node)) return node;
        return nullptr;
    }

    TNode* WalkIterative(TaaTreeOrder order, const TAction& action) {
        // Entries are (node, its children already pushed): a node is visited when it comes off
        // the stack the second time.
        TaaStack<std::pair<TNode*, bool>> pending;
        pending.Push({FRoot, false});
        while (!pending.IsEmpty()) {
            auto [node, expanded] = pending.Pop();
            if (expanded) {
                if (!action(node)) return node;
                continue;
            }
            // Pushed in reverse of the visiting order.
            if (order == TaaTreeOrder::toPostOrder) pending.Push({node, true});
            if (node->FChild[0]) pending.Push({node->FChild[0], false});
            if (order == TaaTreeOrder::toInOrder) pending.Push({node, true});
            if (node->FChild[1]) pending.Push({node->FChild[1], false});
            if (order == TaaTreeOrder::toPreOrder) pending.Push({node, true});
        }
        return nullptr;
    }

    TNode* WalkLevels(const TAction& action) {
        TaaQueue<TNode*> pending;
        pending.Enqueue(FRoot);
        while (!pending.IsEmpty()) {
            TNode* node = pending.Dequeue();
            if (!action(node)) return node;
            if (node->FChild[1]) pending.Enqueue(node->FChild[1]);
            if (node->FChild[0]) pending.Enqueue(node->FChild[0]);
        }
        return nullptr;
    }

    TNode* FRoot = nullptr;
    int32_t FCount = 0;
    TDisposeItem FDisposeItem;
};

template <class T>
class TaaBinarySearchTree {
  public:
    using TNode = TaaTreeNode<T>;
    // Negative when key sorts before item, 0 when equal.
    using TCompare = std::function<int(const T& key, const T& item)>;
    using TDisposeItem = typename TaaBinaryTree<T>::TDisposeItem;
    // Returns true to go on with the walk.
    using TAction = std::function<bool(T& item)>;

    explicit TaaBinarySearchTree(TCompare compare, TDisposeItem disposeItem = {})
        : FTree(std::move(disposeItem)), FCompare(std::move(compare)) {
        if (!FCompare) aabintre_detail::NoCompare();
    }
    virtual ~TaaBinarySearchTree() = default;
    TaaBinarySearchTree(const TaaBinarySearchTree&) = delete;
    TaaBinarySearchTree& operator=(const TaaBinarySearchTree&) = delete;

    virtual TNode* Insert(T item) { return FindOrAdd(std::move(item)); }

    // The node holding an item equal to item, or a new leaf holding item. added, when given,
    // tells the two apart. When an equal item is present, item itself is dropped.
    TNode* FindOrAdd(T item, bool* added = nullptr) {
        TNode* parent = nullptr;
        int childIndex = 1;
        if (TNode* found = Search(item, parent, childIndex)) {
            if (added) *added = false;
            return found;
        }
        if (added) *added = true;
        return FTree.InsertAt(parent, childIndex, std::move(item));
    }

    // The node holding an item equal to item, or null.
    TNode* Find(const T& item) const {
        TNode* parent = nullptr;
        int childIndex = 1;
        return Search(item, parent, childIndex);
    }

    // Removes and disposes the item equal to item; raises std::runtime_error
    // "TaaBinarySearchTree.Delete: item not found" when there is none.
    virtual void Delete(const T& item) {
        TNode* parent = nullptr;
        int childIndex = 1;
        TNode* node = Search(item, parent, childIndex);
        if (!node) aabintre_detail::ItemNotFound();
        if (node->Child(0) && node->Child(1)) {
            // Trade places with the greatest item of the smaller subtree, which has no child 0.
            TNode* below = node->Child(1);
            while (below->Child(0)) below = below->Child(0);
            std::swap(node->Item(), below->Item());
            node = below;
        }
        FTree.Delete(node);
    }

    void Clear() { FTree.Clear(); }

    // As TaaBinaryTree::Traverse, over items; returns the item where the walk stopped, or null.
    T* Traverse(TaaTreeOrder order, const TAction& action, bool useRecursion = false) {
        TNode* stop = FTree.Traverse(
            order, [&action](TNode* node) { return action(node->Item()); }, useRecursion);
        return stop ? &stop->Item() : nullptr;
    }

    TNode* Root() const { return FTree.Root(); }
    int32_t Count() const { return FTree.Count(); }

  private:
    // The node equal to item, or null with the place where it would go.
    TNode* Search(const T& item, TNode*& parent, int& childIndex) const {
        parent = nullptr;
        childIndex = 1;
        TNode* node = FTree.Root();
        while (node) {
            const int c = FCompare(item, node->Item());
            if (c == 0) return node;
            parent = node;
            childIndex = c < 0 ? 1 : 0;
            node = node->Child(childIndex);
        }
        return nullptr;
    }

    TaaBinaryTree<T> FTree;
    TCompare FCompare;
};

}  // namespace orinthe
