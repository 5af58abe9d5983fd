#include "engine/Documents/TopicNodes.h"

#include <stdexcept>

namespace orinthe {

TTopicNode::~TTopicNode() {
    ClearChildren();
}

TTopicNode* TTopicNode::AddChild() {
    FChildren.push_back(std::make_unique<TTopicNode>(this));
    return FChildren.back().get();
}

TTopicNode* TTopicNode::GetChild(int32_t i) const {
    if (i < 0 || static_cast<size_t>(i) >= FChildren.size())
        throw std::out_of_range("Topic node child index " + std::to_string(i) + " out of range");
    return FChildren[static_cast<size_t>(i)].get();
}

void TTopicNode::ClearChildren() {
    // Move every descendant into one flat list before any is destroyed: each then dies with an
    // empty child list.
    std::vector<std::unique_ptr<TTopicNode>> pending = std::move(FChildren);
    FChildren.clear();
    for (size_t i = 0; i < pending.size(); ++i) {
        auto& children = pending[i]->FChildren;
        for (auto& child : children) pending.push_back(std::move(child));
        children.clear();
    }
}

}  // namespace orinthe
