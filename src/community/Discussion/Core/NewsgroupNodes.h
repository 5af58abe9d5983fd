// TNewsgroupNode: a folder or a group of the discussion group tree, with the group's message and
// read counts and its deletion markers. A node is up to date when the local deleted-message list
// knows every deletion the server announced for the group (ServerDeletes == LocalDeletes); only
// then is its unread count shown. Walks of the tree are iterative.
//
// Thread-safety: one thread (the navigator's).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orinthe {

inline constexpr const char* DuplicateGroupText =
    "A duplicate group name has been found and removed: %s";

class TNewsgroupNode {
  public:
    using TChangeEvent = std::function<void(TNewsgroupNode& sender)>;

    TNewsgroupNode() = default;
    TNewsgroupNode(const TNewsgroupNode&) = delete;
    TNewsgroupNode& operator=(const TNewsgroupNode&) = delete;

    bool Moderated = false;
    int32_t GroupID = 0;
    std::string Name;
    std::string AboutPage;
    // 0 none, 1 read, 2 read and write.
    uint8_t Access = 0;
    int32_t ServerDeletes = 0;

    TNewsgroupNode* Parent() const { return FParent; }
    int32_t MessageCount() const { return FMessageCount; }
    int32_t ReadCount() const { return FReadCount; }
    int32_t LocalDeletes() const { return FLocalDeletes; }

    // The node for the "\"-separated path, folders made as needed; nullptr when the path meets a
    // group of that name (the same group again, silently; another group, with the duplicate box).
    TNewsgroupNode* AddGroup(int32_t groupID, const std::string& path);
    TNewsgroupNode* FindChild(const std::string& name) const;
    TNewsgroupNode* GetChild(size_t index) const { return FChildren.at(index).get(); }
    size_t ChildCount() const { return FChildren.size(); }
    std::string GetPath() const;

    void SetMessageCount(int32_t value);
    void SetReadCount(int32_t value);
    void SetLocalDeletes(int32_t value);
    void SubtractMessages(int32_t n);
    void MarkAllRead() { SetReadCount(FMessageCount); }

    int32_t UnreadCount() const;
    bool IsUpToDate() const { return ServerDeletes == FLocalDeletes; }
    bool HasUnreadBelow() const;
    bool AllUpToDateBelow() const;
    bool IsBold() const;
    std::string GetDisplayText() const;

    TChangeEvent OnChange;

  private:
    void Changed() {
        if (OnChange) OnChange(*this);
    }
    // Whether test holds for some node below this one.
    template <class F>
    bool AnyBelow(F test) const;

    std::vector<std::unique_ptr<TNewsgroupNode>> FChildren;
    TNewsgroupNode* FParent = nullptr;
    int32_t FMessageCount = 0;
    int32_t FReadCount = 0;
    int32_t FLocalDeletes = 0;
};

}  // namespace orinthe
