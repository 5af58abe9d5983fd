// Tree state: which nodes of a tree are expanded and which had the focus, remembered by a text
// key per node that the tree's owner computes (a category path, a folder identifier), so that a
// tree rebuilt, or built again at the next start, opens as the user left it. The expanded keys
// are kept in a property-stream category:
//
//   Count=2                          the number of keys
//   Item0=My Bookmarks\Sermons\      the keys, sorted without regard to case
//   Item1=My Bookmarks\Sermons\Easter\ (each "\" a separator of the owner's key)
//
// The focused key is held in memory only. TTreeState walks a tree through ITreeStateWalk, which
// the tree view's adapter implements (tests use a fake tree).
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orinthe {

class IPropertyCategory;

// A node of the walked tree, as the walk hands it out; valid while the tree is unchanged.
using TTreeStateNode = const void*;

class ITreeStateWalk {
  public:
    using TVisit = std::function<bool(TTreeStateNode node)>;
    virtual ~ITreeStateWalk() = default;
    // Calls visit for each node, parents before children, until it answers false. With fetch,
    // nodes not made yet are made as the walk reaches them (below collapsed nodes too); without,
    // only nodes that exist are walked.
    virtual void WalkNodes(bool fetch, const TVisit& visit) = 0;
    // The node that has the focus, or null.
    virtual TTreeStateNode FocusedNode() = 0;
    virtual bool IsExpanded(TTreeStateNode node) = 0;
    virtual void SetExpanded(TTreeStateNode node, bool expanded) = 0;
    // Whether the node's parent is expanded; the tree's invisible root counts as expanded.
    virtual bool IsParentExpanded(TTreeStateNode node) = 0;
    // Scrolls the node into view, not centred, without moving the focus.
    virtual void ScrollTo(TTreeStateNode node) = 0;
};

class TTreeState {
  public:
    // The key of a node; empty when the node is not remembered.
    using TGetNodeKey = std::function<std::string(ITreeStateWalk& tree, TTreeStateNode node)>;

    // Records the expanded nodes and the focused one (nothing without a key callback). With
    // keepUnwalked, keys of nodes the walk does not reach stay recorded (a view that shows
    // only some of the remembered groups).
    void SaveTree(ITreeStateWalk& tree, bool keepUnwalked = false);
    // Collapses every node whose key is not recorded, expands the recorded ones whose parent is
    // expanded, and scrolls the node of the focused key into view.
    void RestoreTree(ITreeStateWalk& tree);
    // Adds the keys stored in the category ("Count", "Item0"...); empty ones are skipped.
    void LoadFromCategory(IPropertyCategory& category);
    // Replaces the category's values by the keys.
    void SaveToCategory(IPropertyCategory& category) const;

    int32_t Count() const { return static_cast<int32_t>(FKeys.size()); }
    // Adds a key unless one differing at most in letter case is there.
    void AddKey(const std::string& key);
    bool HasKey(const std::string& key) const;
    // The keys in their stored order.
    std::vector<std::string> Keys() const;
    const std::string& FocusedKey() const { return FFocusedKey; }
    void SetOnGetNodeKey(TGetNodeKey handler) { FOnGetNodeKey = std::move(handler); }

  private:
    // Case-folded key to the key as first added.
    std::map<std::string, std::string> FKeys;
    TGetNodeKey FOnGetNodeKey;
    std::string FFocusedKey;
};

}  // namespace orinthe
