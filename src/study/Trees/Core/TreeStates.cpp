/*
 * Remembers which tree nodes are expanded and which one has the focus, by keys that a callback
 * supplies, and applies this to a tree later. Keys are stored under their case-folded form, so
 * lookups ignore case. Only the expanded keys go to the settings category, not the focused one.
 */
#include "study/Trees/Core/TreeStates.h"

#include "foundation/Settings/PropertyStreamIntf.h"
#include "foundation/Text/Unicode.h"

namespace orinthe {

namespace {
constexpr const char* kCountKey = "Count";
constexpr const char* kItemKey = "Item";
}  // namespace

void TTreeState::AddKey(const std::string& key) {
    // A key already present in another case keeps its first spelling.
    FKeys.try_emplace(CaseFold(key), key);
}

bool TTreeState::HasKey(const std::string& key) const {
    return !key.empty() && FKeys.contains(CaseFold(key));
}

std::vector<std::string> TTreeState::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(FKeys.size());
    for (const auto& [folded, key] : FKeys) keys.push_back(key);
    return keys;
}

void TTreeState::SaveTree(ITreeStateWalk& tree, bool keepUnwalked) {
    // With keepUnwalked, keys of nodes the walk does not reach survive; walked nodes are still
    // updated, and collapsed ones lose their key.
    if (!keepUnwalked) FKeys.clear();
    FFocusedKey.clear();
    if (!FOnGetNodeKey) return;
    if (TTreeStateNode focused = tree.FocusedNode()) FFocusedKey = FOnGetNodeKey(tree, focused);
    tree.WalkNodes(false, [&](TTreeStateNode node) {
        const std::string key = FOnGetNodeKey(tree, node);
        if (key.empty()) return true;
        if (tree.IsExpanded(node))
            AddKey(key);
        else
            FKeys.erase(CaseFold(key));
        return true;
    });
}

void TTreeState::RestoreTree(ITreeStateWalk& tree) {
    if (!FOnGetNodeKey) return;
    tree.WalkNodes(true, [&](TTreeStateNode node) {
        // A node with an empty key counts as not expanded and is collapsed.
        if (!HasKey(FOnGetNodeKey(tree, node)))
            tree.SetExpanded(node, false);
        else if (tree.IsParentExpanded(node))
            tree.SetExpanded(node, true);
        return true;
    });
    if (FFocusedKey.empty()) return;
    const std::string focused = CaseFold(FFocusedKey);
    tree.WalkNodes(true, [&](TTreeStateNode node) {
        if (CaseFold(FOnGetNodeKey(tree, node)) != focused) return true;
        tree.ScrollTo(node);
        // Returning false ends the walk at the first match.
        return false;
    });
}

void TTreeState::LoadFromCategory(IPropertyCategory& category) {
    // Loaded keys are added to those already held. A missing count reads as 0 and adds none.
    const int32_t count = category.ReadInteger(kCountKey, 0);
    for (int32_t i = 0; i < count; ++i) {
        const std::string key = category.ReadString(kItemKey + std::to_string(i), std::string());
        if (!key.empty()) AddKey(key);
    }
}

void TTreeState::SaveToCategory(IPropertyCategory& category) const {
    // Cleared first, so that no items of a longer earlier list remain.
    category.Clear();
    category.WriteInteger(kCountKey, Count());
    int32_t i = 0;
    for (const auto& [folded, key] : FKeys)
        category.WriteString(kItemKey + std::to_string(i++), key);
}

}  // namespace orinthe
