// The tree of a topical book's outline, as the topic view shows it: each node has a caption and,
// when its caption is an anchor's own text, a link the view opens on a click. TopicParser.h
// fills the tree from the book's HTML outline.
//
// A tree belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orinthe {

class TTopicNode {
  public:
    // A node without children or texts; Parent is null for the root and owns the node when it
    // makes it through AddChild.
    explicit TTopicNode(TTopicNode* parent = nullptr) : FParent(parent) {}
    TTopicNode(const TTopicNode&) = delete;
    TTopicNode& operator=(const TTopicNode&) = delete;
    // Frees the whole subtree without recursion, so a deep outline cannot exhaust the stack.
    ~TTopicNode();

    // A new last child of this node.
    TTopicNode* AddChild();
    // Child I (0..count-1); anything else raises std::out_of_range.
    TTopicNode* GetChild(int32_t i) const;
    int32_t GetChildCount() const { return static_cast<int32_t>(FChildren.size()); }
    void ClearChildren();

    TTopicNode* Parent() const { return FParent; }

    // The value of the first attribute of the node's anchor.
    std::string Target;
    // The same value, set only when the caption is the anchor's own text.
    std::string Link;
    std::string Caption;

  private:
    TTopicNode* FParent;
    std::vector<std::unique_ptr<TTopicNode>> FChildren;
};

}  // namespace orinthe
