/*
 * Keeps a tree in which each node owns its children and points back to its parent and root without
 * owning them. AddChild and RemoveChild keep these links in step and report to the listener of the
 * node they were called on, not to those of its ancestors. Identifiers come from one counter on
 * the root, and walks use an explicit stack in place of recursion.
 */
#include "study/Bookmarks/Core/TreeNodes.h"

#include <algorithm>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {

TTreeNode::TTreeNode(std::string name, TTreeNode* parent)
    : FParent(parent), FRoot(parent ? parent->FRoot : this), FName(std::move(name)) {
    if (parent) FId = parent->NewId();
}

TTreeNode::~TTreeNode() {
    // Frees the sub-folders level by level, so a chain of any depth frees without recursion.
    std::vector<std::unique_ptr<TTreeNode>> pending = std::move(FChildren);
    while (!pending.empty()) {
        std::unique_ptr<TTreeNode> node = std::move(pending.back());
        pending.pop_back();
        // The children leave the node before it is freed at the end of this pass, so its own
        // destructor finds none and the call depth does not grow with the tree.
        for (auto& child : node->FChildren) pending.push_back(std::move(child));
        node->FChildren.clear();
    }
}

void TTreeNode::Fire(TTreeNode& node, int32_t kind) {
    if (FOnChange) FOnChange(*this, node, kind);
}

TTreeNode& TTreeNode::AddChild(const std::string& name) {
    FChildren.push_back(std::make_unique<TTreeNode>(name, this));
    TTreeNode& child = *FChildren.back();
    Fire(child, kTreeNodeAdded);
    return child;
}

std::unique_ptr<TTreeNode> TTreeNode::RemoveChild(TTreeNode& child) {
    const auto at = std::find_if(FChildren.begin(), FChildren.end(),
                                 [&](const auto& c) { return c.get() == &child; });
    if (at == FChildren.end()) return nullptr;
    std::unique_ptr<TTreeNode> taken = std::move(*at);
    FChildren.erase(at);
    // The listener still sees the old parent and root on the folder here, though the folder is
    // already out of FChildren.
    Fire(*taken, kTreeNodeRemoved);
    // The taken folder is a tree of its own now.
    taken->FParent = nullptr;
    // The nodes below still point at the old root. Without this walk, NewId on one of them would
    // reach for a root that may be freed before the taken tree.
    std::vector<TTreeNode*> pending{taken.get()};
    while (!pending.empty()) {
        TTreeNode* node = pending.back();
        pending.pop_back();
        node->FRoot = taken.get();
        for (auto& c : node->FChildren) pending.push_back(c.get());
    }
    return taken;
}

void TTreeNode::DeleteChild(TTreeNode& child) {
    // The returned owner is dropped at once, which frees the subtree after the listener has heard
    // of the removal.
    RemoveChild(child);
}

void TTreeNode::Rename(const std::string& name) {
    FName = name;
    Fire(*this, kTreeNodeRenamed);
}

void TTreeNode::Notify(int32_t kind) {
    Fire(*this, kind);
}

int32_t TTreeNode::NewId() {
    return FRoot->FNextId++;
}

TTreeNode* TTreeNode::FindById(int32_t id) {
    std::vector<TTreeNode*> pending{this};
    while (!pending.empty()) {
        TTreeNode* node = pending.back();
        pending.pop_back();
        if (node->FId == id) return node;
        // Pushed last to first, so that the first child is popped next: with children A (holding
        // A1) and B the order is A, A1, B.
        for (auto it = node->FChildren.rbegin(); it != node->FChildren.rend(); ++it)
            pending.push_back(it->get());
    }
    return nullptr;
}

void TTreeNode::AttachBookmark(TBookmark* bookmark, int32_t folderId) {
    // A bookmark whose folder is gone shows here and keeps its folder number.
    TTreeNode* folder = FindById(folderId);
    (folder ? folder : this)->FBookmarks.push_back(bookmark);
}

bool TTreeNode::DetachBookmark(const TBookmark* bookmark) {
    auto it = std::find(FBookmarks.begin(), FBookmarks.end(), bookmark);
    if (it == FBookmarks.end()) return false;
    FBookmarks.erase(it);
    return true;
}

TTreeNode& TTreeNode::GetChild(int32_t index) const {
    if (index < 0 || index >= ChildCount())
        throw EInternalException("TreeNodes: child index " + std::to_string(index) +
                                 " out of range");
    return *FChildren[static_cast<size_t>(index)];
}

}  // namespace orinthe
