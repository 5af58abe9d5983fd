/*
 * Keeps a group's message headers as an owning tree and answers searches, counts and cache reads
 * and writes over it. Parents own their children and children point back with a plain pointer, so
 * AddChild and ReadFromStream set both sides together. Most queries are small visitors passed to
 * Walk, whose depth-first order is also the record order of the cache. New headers go from
 * AddHeader on the root through AddReply to AddChild, which raises the event; loading from the
 * cache bypasses that event.
 */
#include "community/Discussion/Core/HeaderNodes.h"

#include <algorithm>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {

// Children are pushed in reverse so that the first is popped first: a root with A (holding A1) and
// B is visited as root, A, A1, B. The stack holds plain pointers, so a visitor, or an event
// handler it triggers, must not remove nodes during the walk.
template <class F>
void THeaderNode::Walk(F visit) const {
    std::vector<const THeaderNode*> stack{this};
    while (!stack.empty()) {
        const THeaderNode* node = stack.back();
        stack.pop_back();
        if (!visit(*node)) return;
        for (auto it = node->FChildren.rbegin(); it != node->FChildren.rend(); ++it)
            stack.push_back(it->get());
    }
}

THeaderNode::~THeaderNode() {
    // Frees deep chains without recursion: children are moved out before their node goes.
    std::vector<std::unique_ptr<THeaderNode>> pending = std::move(FChildren);
    while (!pending.empty()) {
        std::unique_ptr<THeaderNode> node = std::move(pending.back());
        pending.pop_back();
        // Once its children have moved to the list, a node dies with none left, so its own
        // destructor has nothing to descend into, however long the reply chain.
        for (auto& child : node->FChildren) pending.push_back(std::move(child));
        node->FChildren.clear();
    }
}

bool THeaderNode::AddHeader(std::unique_ptr<THeaderNode> header) {
    if (THeaderNode* conversation = FindConversation(header->ConversationID))
        return conversation->AddReply(std::move(header));
    // With no such conversation in the tree, only a first message, one with parent 0, may open it.
    // A reply is refused and freed along with the pointer.
    if (header->ParentID != 0) return false;
    AddChild(std::move(header));
    return true;
}

bool THeaderNode::AddReply(std::unique_ptr<THeaderNode> header) {
    if (header->ConversationID != ConversationID)
        throw EInternalException("HeaderNodes: a reply of another conversation");
    // The search includes this node itself, so direct answers to the first message are found too.
    THeaderNode* parent = FindMessage(header->ParentID);
    if (!parent) return false;
    parent->AddChild(std::move(header));
    return true;
}

THeaderNode* THeaderNode::FindMessage(int32_t messageID) {
    const THeaderNode* found = nullptr;
    Walk([&](const THeaderNode& node) {
        if (node.MessageID == messageID) found = &node;
        return found == nullptr;
    });
    return const_cast<THeaderNode*>(found);
}

THeaderNode* THeaderNode::FindConversation(int32_t conversationID) const {
    for (const auto& child : FChildren)
        if (child->ConversationID == conversationID) return child.get();
    return nullptr;
}

THeaderNode* THeaderNode::FindInConversation(int32_t conversationID, int32_t messageID) const {
    THeaderNode* conversation = FindConversation(conversationID);
    return conversation ? conversation->FindMessage(messageID) : nullptr;
}

THeaderNode& THeaderNode::AddChild(std::unique_ptr<THeaderNode> child) {
    child->FParent = this;
    FChildren.push_back(std::move(child));
    THeaderNode& added = *FChildren.back();
    // The event is raised on the direct parent only, after the child is linked and owned.
    // Ancestors are not told.
    if (OnChildAdded) OnChildAdded(*this, added);
    return added;
}

void THeaderNode::SetRead(bool value) {
    // Setting the same value again raises no event, so MarkAllRead notifies only for nodes that
    // were unread.
    if (value == FRead) return;
    FRead = value;
    if (OnReadChanged) OnReadChanged(*this, *this);
}

bool THeaderNode::IsReadAll() const {
    bool all = true;
    // The assignment is also the answer to Walk, so the first unread node ends the search. This
    // node's own flag counts as well.
    Walk([&](const THeaderNode& node) { return all = node.FRead; });
    return all;
}

int32_t THeaderNode::ReadCount() const {
    int32_t count = 0;
    Walk([&](const THeaderNode& node) {
        // The test on MessageID keeps the root, which holds no message, out of the count.
        if (node.MessageID > 0 && node.FRead) ++count;
        return true;
    });
    return count;
}

int32_t THeaderNode::MessageCount() const {
    int32_t count = 0;
    Walk([&](const THeaderNode& node) {
        if (node.MessageID > 0) ++count;
        return true;
    });
    return count;
}

void THeaderNode::MarkAllRead() {
    Walk([](const THeaderNode& node) {
        const_cast<THeaderNode&>(node).SetRead(true);
        return true;
    });
}

int32_t THeaderNode::HighestPostID() const {
    int32_t highest = PostID;
    Walk([&](const THeaderNode& node) {
        highest = std::max(highest, node.PostID);
        return true;
    });
    return highest;
}

int32_t THeaderNode::HighestMessageID() const {
    int32_t highest = MessageID;
    Walk([&](const THeaderNode& node) {
        highest = std::max(highest, node.MessageID);
        return true;
    });
    return highest;
}

double THeaderNode::LatestDate() const {
    double latest = Date;
    Walk([&](const THeaderNode& node) {
        latest = std::max(latest, node.Date);
        return true;
    });
    return latest;
}

int32_t THeaderNode::DescendantCount() const {
    // Starts at -1 because Walk visits this node too; a message without replies comes out as 0.
    int32_t count = -1;
    Walk([&](const THeaderNode&) {
        ++count;
        return true;
    });
    return count;
}

int32_t THeaderNode::DeleteMessage(int32_t conversationID, int32_t messageID) {
    THeaderNode* message = FindInConversation(conversationID, messageID);
    if (!message || !message->FParent) return 0;
    // Counted before the erase, which frees the message with its whole subtree and leaves the
    // pointer dangling.
    const int32_t count = message->DescendantCount();
    auto& siblings = message->FParent->FChildren;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&](const auto& child) { return child.get() == message; });
    siblings.erase(it);
    return count;
}

namespace {

// One record's own fields; answers its child count.
int32_t ReadRecord(THeaderNode& node, TFieldReader& reader, int32_t version) {
    if (version > 2) node.PostID = reader.Int32();
    node.ConversationID = reader.Int32();
    node.MessageID = reader.Int32();
    node.ParentID = reader.Int32();
    node.Subject = reader.Text();
    node.From = reader.Text();
    node.Date = reader.Double();
    const bool read = reader.Byte() != 0;
    node.SetRead(read);
    const int32_t children = reader.Int32();
    // The sign is checked before the cast below, where -1 would turn into a huge unsigned number.
    // The size check then refuses a count the remaining bytes cannot hold, before any child is
    // created.
    if (children < 0) reader.Fail("a negative child count");
    // Each child needs at least its fixed fields.
    reader.Need(static_cast<uint64_t>(children), version > 2 ? 37 : 33);
    return children;
}

}  // namespace

// Each stack entry is a node and the number of its children still to be read. Children are
// appended to those already present, so the call expects an empty node, and a failure midway
// leaves the records read so far in the tree.
void THeaderNode::ReadFromStream(TFieldReader& reader, int32_t version) {
    struct TPending {
        THeaderNode* Node;
        int32_t Left;
    };
    std::vector<TPending> stack;
    stack.push_back({this, ReadRecord(*this, reader, version)});
    while (!stack.empty()) {
        if (stack.back().Left == 0) {
            stack.pop_back();
            continue;
        }
        // Counted down before the child's own entry is pushed, because from then on the top of the
        // stack is the child.
        --stack.back().Left;
        auto child = std::make_unique<THeaderNode>();
        const int32_t children = ReadRecord(*child, reader, version);
        child->FParent = stack.back().Node;
        stack.back().Node->FChildren.push_back(std::move(child));
        stack.push_back({stack.back().Node->FChildren.back().get(), children});
    }
}

void THeaderNode::WriteToStream(std::string& out, int32_t& count) const {
    Walk([&](const THeaderNode& node) {
        // PostID is always written, so these records must be read back with a version above 2; for
        // older versions ReadRecord does not expect that field.
        AppendInt32LE(out, node.PostID);
        AppendInt32LE(out, node.ConversationID);
        AppendInt32LE(out, node.MessageID);
        AppendInt32LE(out, node.ParentID);
        AppendText(out, node.Subject);
        AppendText(out, node.From);
        AppendDoubleLE(out, node.Date);
        out += static_cast<char>(node.FRead ? 1 : 0);
        AppendInt32LE(out, static_cast<int32_t>(node.FChildren.size()));
        ++count;
        return true;
    });
}

}  // namespace orinthe
