// TGroupSession: what a group window knows of its group apart from the widgets - the group node,
// the header tree and the message store of the user's folder, the message shown, and the user.
// Loading and refreshing the header cache block on the network, so they are split: the window
// hands the tree to a task (LoadGroup, RefreshGroup on a worker) and gives the result back on
// its own thread (Opened, Refreshed). Until then the session holds no tree; a window closed
// meanwhile drops the result.
//
// A failed open or refresh keeps a tree (what the cache held, or an empty one) and a store, so
// the timer, Refresh and Mark all read always have both; the error goes to the caller.
//
// Thread-safety: the owner's (GUI) thread, except the static LoadGroup and RefreshGroup.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "community/Discussion/Core/HeaderNodes.h"
#include "community/Discussion/Core/HeaderTrees.h"
#include "community/Discussion/Core/MessageStores.h"
#include "community/Discussion/Core/NewsgroupNodes.h"

namespace orinthe {

inline constexpr const char* GuestCannotPostText =
    "You cannot post messages to the discussion groups when you are logged in as Guest. To "
    "participate, you need to acquire a valid screen name. (Click the Log Out button at the top "
    "of the discussion window, then when you log in again you will be able to create a screen "
    "name.)";
inline constexpr const char* NoPostAccessText =
    "Sorry, you are not allowed to post in this Discussion Group";
inline constexpr const char* SelectMessageFirstText = "You must first select a message.";
inline constexpr const char* ConfirmMarkAllReadText =
    "Are you sure you want to mark all the messages as read?";
inline constexpr uint8_t GroupWriteAccess = 2;

// What a load or refresh task gives back.
struct TGroupLoad {
    std::unique_ptr<THeaderNode> Root;
    int32_t Deleted = 0;
    // Empty on success.
    std::string Error;
};

class TGroupSession {
  public:
    TGroupSession(int32_t userID, std::string screenName)
        : FUserID(userID), FScreenName(std::move(screenName)) {}

    // On a worker: the cache read, new headers downloaded, deletions applied, the cache saved.
    // On an error the tree read from the cache (or an empty one) comes back with the message.
    static TGroupLoad LoadGroup(const std::string& userFolder, const std::string& discussionFolder,
                                int32_t groupID, const TNewHeaderSource& download);
    static TGroupLoad RefreshGroup(const std::string& userFolder,
                                   const std::string& discussionFolder, int32_t groupID,
                                   std::unique_ptr<THeaderNode> root,
                                   const TNewHeaderSource& download);

    // Starts showing a group (the node is not owned; keep holds the tree it belongs to).
    void SetGroup(TNewsgroupNode* group, std::shared_ptr<TNewsgroupNode> keep,
                  std::string userFolder);
    // The load's result: the tree, the store, the group's counts. Raises nothing.
    void Opened(TGroupLoad load, double now);
    // The tree for a refresh task (null while a task has it).
    std::unique_ptr<THeaderNode> TakeTree() { return std::move(FRoot); }
    void Refreshed(TGroupLoad load, double now);
    void Close();
    // The community user of a session that waited for the log-in (a group window of a desktop).
    void SetUser(int32_t userID, std::string screenName) {
        FUserID = userID;
        FScreenName = std::move(screenName);
    }

    // The message shown (0, 0 for none).
    void ShowMessage(int32_t conversationID, int32_t messageID, const std::string& subject);
    void ClearMessage() { ShowMessage(0, 0, {}); }
    // The read timer: marks the shown message read and saves the cache once; false when nothing
    // changed.
    bool MessageStayed();
    // "Mark as Unread": false when the shown message is unread or missing.
    bool MarkUnread();
    bool CanMarkUnread() const { return FConversation != 0 && FMessage != 0; }
    void MarkAllRead();
    // Raises EInternalException when the user may not post in the group.
    void CheckCanPost() const;

    std::optional<std::string> StoredMessage(int32_t conversationID, int32_t messageID) const;
    void StoreMessage(int32_t conversationID, int32_t messageID, const std::string& text);

    TNewsgroupNode* Group() const { return FGroup; }
    int32_t GroupID() const { return FGroup ? FGroup->GroupID : 0; }
    THeaderNode* Root() const { return FRoot.get(); }
    TMessageStore* Store() const { return FStore.get(); }
    const std::string& UserFolder() const { return FUserFolder; }
    int32_t UserID() const { return FUserID; }
    const std::string& ScreenName() const { return FScreenName; }
    int32_t CurrentConversation() const { return FConversation; }
    int32_t CurrentMessage() const { return FMessage; }
    const std::string& CurrentSubject() const { return FSubject; }
    double LastRefresh() const { return FLastRefresh; }

  private:
    void Save();
    void UpdateCounts();
    THeaderNode* Shown() const;

    int32_t FUserID;
    std::string FScreenName;
    TNewsgroupNode* FGroup = nullptr;
    std::shared_ptr<TNewsgroupNode> FKeep;
    std::string FUserFolder;
    std::unique_ptr<THeaderNode> FRoot;
    std::unique_ptr<TMessageStore> FStore;
    int32_t FConversation = 0;
    int32_t FMessage = 0;
    std::string FSubject;
    double FLastRefresh = 0;
};

}  // namespace orinthe
