// One bookmark folder in memory: TTreeNode, a node of the folder tree under the fixed root "My
// Bookmarks" (identifier 0). The root hands out the identifiers of new folders. Each node tells
// its one listener of its own changes: a child added (kind 0, with the child), a child removed
// (1, with the child), a new name (2, itself) or other changes of its contents (3, itself). The
// bookmarks filed in a folder are attached by the dialogs after loading and are not owned.
//
// Thread-safety: GUI thread only. Deep trees are walked and freed without recursion.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reading/BookReading/Core/BookMarks.h"

namespace orinthe {

inline constexpr const char* kBookmarkRootName = "My Bookmarks";

enum : int32_t {
    kTreeNodeAdded = 0,
    kTreeNodeRemoved = 1,
    kTreeNodeRenamed = 2,
    kTreeNodeChanged = 3,
};

class TTreeNode {
  public:
    using TChangeEvent = std::function<void(TTreeNode& sender, TTreeNode& node, int32_t kind)>;

    // A root (no parent, identifier 0), or a node with the root's next identifier. The node does
    // not add itself to the parent's children: AddChild does.
    TTreeNode(std::string name, TTreeNode* parent);
    ~TTreeNode();
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    // A new last child with a new identifier; fires OnChange (this, child, 0).
    TTreeNode& AddChild(const std::string& name);
    // Takes the child out, fires OnChange (this, child, 1) and hands it over as a tree of its own
    // (no parent); null when it is not a child of this node.
    std::unique_ptr<TTreeNode> RemoveChild(TTreeNode& child);
    // RemoveChild, then frees the child with its sub-folders.
    void DeleteChild(TTreeNode& child);
    void Rename(const std::string& name);
    // Fires OnChange (this, this, kind).
    void Notify(int32_t kind);
    // The root's next identifier, counted on.
    int32_t NewId();
    void SetNextId(int32_t value) { FNextId = value; }
    void SetId(int32_t value) { FId = value; }
    // This node or the first in a pre-order walk of its sub-folders with the identifier.
    TTreeNode* FindById(int32_t id);
    // Files the bookmark in the folder with the identifier below this node; a bookmark whose
    // folder does not exist is filed in this node (its Category stays).
    void AttachBookmark(TBookmark* bookmark, int32_t folderId);
    // Takes the bookmark out of this folder's own bookmarks; false when it is not filed here.
    bool DetachBookmark(const TBookmark* bookmark);

    int32_t Id() const { return FId; }
    TTreeNode* Parent() const { return FParent; }
    const std::string& Name() const { return FName; }
    int32_t NextId() const { return FNextId; }
    int32_t ChildCount() const { return static_cast<int32_t>(FChildren.size()); }
    // Raises EInternalException for an index outside the children.
    TTreeNode& GetChild(int32_t index) const;
    const std::vector<TBookmark*>& Bookmarks() const { return FBookmarks; }
    void SetOnChange(TChangeEvent handler) { FOnChange = std::move(handler); }

  private:
    void Fire(TTreeNode& node, int32_t kind);

    int32_t FId = 0;
    TTreeNode* FParent = nullptr;
    // Found once: a deep tree hands out identifiers in constant time.
    TTreeNode* FRoot = this;
    std::string FName;
    std::vector<std::unique_ptr<TTreeNode>> FChildren;
    int32_t FNextId = 1;
    std::vector<TBookmark*> FBookmarks;
    TChangeEvent FOnChange;
};

}  // namespace orinthe
