// THeaderNode: one message header of a discussion group (identifiers, subject, author, date, read
// flag; never the text) in the conversation tree of the group. The root holds no message; its
// children are the first messages of the conversations, each reply hangs under the message it
// answers. A message is named within its group by (ConversationID, MessageID).
//
// Others decide how long a reply chain grows, so every walk of the tree (search, counts, read,
// write, delete, destruction) is iterative and never recurses.
//
// ReadFromStream and WriteToStream give the records of the header cache (see HeaderTrees.h).
// Thread-safety: a tree belongs to one thread (the group window's).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "community/Discussion/Core/DiscussionFiles.h"

namespace orinthe {

class THeaderNode {
  public:
    using TChildAddedEvent = std::function<void(THeaderNode& sender, THeaderNode& child)>;
    using TReadChangedEvent = std::function<void(THeaderNode& sender, THeaderNode& header)>;

    THeaderNode() = default;
    ~THeaderNode();
    THeaderNode(const THeaderNode&) = delete;
    THeaderNode& operator=(const THeaderNode&) = delete;

    int32_t PostID = 0;
    int32_t MessageID = 0;
    int32_t ParentID = 0;
    int32_t ConversationID = 0;
    std::string Subject;
    // Local date-time: days since 30 December 1899, the time as the fraction.
    double Date = 0;
    std::string From;

    bool Read() const { return FRead; }
    THeaderNode* Parent() const { return FParent; }

    // On the root: places the header in its conversation, or as a new conversation when it is a
    // first message. False (and the header dropped) when its conversation or parent is missing.
    bool AddHeader(std::unique_ptr<THeaderNode> header);
    // On the first message of a conversation: places the reply under the message it answers.
    bool AddReply(std::unique_ptr<THeaderNode> header);

    THeaderNode* FindMessage(int32_t messageID);
    THeaderNode* FindConversation(int32_t conversationID) const;
    THeaderNode* FindInConversation(int32_t conversationID, int32_t messageID) const;

    THeaderNode* GetChild(size_t index) const { return FChildren.at(index).get(); }
    size_t ChildCount() const { return FChildren.size(); }
    THeaderNode& AddChild(std::unique_ptr<THeaderNode> child);

    void SetRead(bool value);
    bool IsReadAll() const;
    int32_t ReadCount() const;
    int32_t MessageCount() const;
    void MarkAllRead();
    int32_t HighestPostID() const;
    int32_t HighestMessageID() const;
    double LatestDate() const;
    int32_t DescendantCount() const;
    // On the root: removes the message and its replies; answers how many replies went with it
    // (0 also when the message is not in the tree).
    int32_t DeleteMessage(int32_t conversationID, int32_t messageID);

    // The node's record and all records below it, in the cache's order (depth first). Raises
    // EDiscussionFileError for a record that does not lie wholly in the bytes.
    void ReadFromStream(TFieldReader& reader, int32_t version);
    // Appends the records and adds one to count per record.
    void WriteToStream(std::string& out, int32_t& count) const;

    TChildAddedEvent OnChildAdded;
    TReadChangedEvent OnReadChanged;

  private:
    // Calls visit on this node and every descendant, depth first, until it answers false.
    template <class F>
    void Walk(F visit) const;

    std::vector<std::unique_ptr<THeaderNode>> FChildren;
    THeaderNode* FParent = nullptr;
    bool FRead = false;
};

}  // namespace orinthe
