/*
 * Holds the group tree and works out what the navigator shows for each node. AddGroup grows the
 * tree along a path, each parent owning its children, while FParent points back without owning.
 * The count setters store the value and then call OnChange; the unread count, bold state and
 * display text are computed from the current counts on each call.
 */
#include "community/Discussion/Core/NewsgroupNodes.h"

#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"

namespace orinthe {

template <class F>
bool TNewsgroupNode::AnyBelow(F test) const {
    // An explicit stack replaces recursion, so a deep tree cannot exhaust the call stack. It
    // starts with the children, so the node itself is not tested.
    std::vector<const TNewsgroupNode*> stack;
    for (const auto& child : FChildren) stack.push_back(child.get());
    while (!stack.empty()) {
        const TNewsgroupNode* node = stack.back();
        stack.pop_back();
        if (test(*node)) return true;
        for (const auto& child : node->FChildren) stack.push_back(child.get());
    }
    return false;
}

// Walks down one path part at a time, so "A\B" finds or makes A and returns B below it. A new node
// has GroupID 0 and counts as a folder until the caller sets the number.
TNewsgroupNode* TNewsgroupNode::AddGroup(int32_t groupID, const std::string& path) {
    TNewsgroupNode* node = this;
    size_t start = 0;
    while (true) {
        const size_t end = path.find('\\', start);
        const std::string part = path.substr(start, end == std::string::npos ? end : end - start);
        TNewsgroupNode* child = node->FindChild(part);
        // A group cannot serve as a folder, so meeting one anywhere on the path ends the walk.
        // Nothing has been added by then, because a newly made folder has no children to meet.
        if (child && child->GroupID != 0) {
            if (child->GroupID != groupID) {
                UserPrompter().ShowMessage(TPromptKind::pkError,
                                           FormatText(DuplicateGroupText, child->GetPath()));
            }
            return nullptr;
        }
        if (!child) {
            auto created = std::make_unique<TNewsgroupNode>();
            created->Name = part;
            created->FParent = node;
            node->FChildren.push_back(std::move(created));
            // The node lives on the heap, so this pointer stays valid when the vector grows.
            child = node->FChildren.back().get();
        }
        if (end == std::string::npos) return child;
        node = child;
        start = end + 1;
    }
}

TNewsgroupNode* TNewsgroupNode::FindChild(const std::string& name) const {
    for (const auto& child : FChildren)
        if (SameTextNoCase(child->Name, name)) return child.get();
    return nullptr;
}

std::string TNewsgroupNode::GetPath() const {
    std::vector<const TNewsgroupNode*> chain;
    // Stops before the root, which has no parent, so its name is not in the path and its own path
    // is empty.
    for (const TNewsgroupNode* node = this; node && node->FParent; node = node->FParent)
        chain.push_back(node);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // An empty first part is a part all the same.
        if (it != chain.rbegin()) path += '\\';
        path += (*it)->Name;
    }
    return path;
}

void TNewsgroupNode::SetMessageCount(int32_t value) {
    FMessageCount = value;
    Changed();
}

void TNewsgroupNode::SetReadCount(int32_t value) {
    FReadCount = value;
    Changed();
}

// Goes through a setter because it can change IsUpToDate; ServerDeletes is a plain field, and
// assigning it raises no event.
void TNewsgroupNode::SetLocalDeletes(int32_t value) {
    FLocalDeletes = value;
    Changed();
}

void TNewsgroupNode::SubtractMessages(int32_t n) {
    // Subtracted in 64 bits to avoid signed overflow. The result may fall below 0, which
    // UnreadCount treats as nothing unread.
    SetMessageCount(static_cast<int32_t>(static_cast<int64_t>(FMessageCount) - n));
}

int32_t TNewsgroupNode::UnreadCount() const {
    if (!IsUpToDate()) return 0;
    const int64_t unread = static_cast<int64_t>(FMessageCount) - FReadCount;
    // More read than counted, such as 12 of 10, gives 0 and not -2.
    return unread > 0 ? static_cast<int32_t>(std::min<int64_t>(unread, INT32_MAX)) : 0;
}

bool TNewsgroupNode::HasUnreadBelow() const {
    return AnyBelow([](const TNewsgroupNode& n) { return n.UnreadCount() > 0; });
}

bool TNewsgroupNode::AllUpToDateBelow() const {
    return !AnyBelow([](const TNewsgroupNode& n) { return !n.IsUpToDate(); });
}

bool TNewsgroupNode::IsBold() const {
    // A node that is not up to date reports 0 unread, so that state needs its own test, both here
    // and for the nodes below.
    return UnreadCount() >= 1 || !IsUpToDate() || HasUnreadBelow() || !AllUpToDateBelow();
}

std::string TNewsgroupNode::GetDisplayText() const {
    const int32_t unread = UnreadCount();
    // Only the node's own count appears; unread messages further down show through IsBold alone.
    return unread > 0 ? Name + " (" + std::to_string(unread) + ")" : Name;
}

}  // namespace orinthe
