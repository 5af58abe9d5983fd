/*
 * Carries a group's header tree from the cache through download, display and read marks back to
 * the cache. LoadGroup and RefreshGroup touch no session field: they work on their arguments and
 * return a TGroupLoad, which Opened or Refreshed moves into the session. SetGroup must come before
 * Opened, which needs the node and folder for the counts and the store. A read mark changes the
 * tree first, then the group's count, then the file.
 */
#include "community/Discussion/Core/GroupSessions.h"

#include <filesystem>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {

TGroupLoad TGroupSession::LoadGroup(const std::string& userFolder,
                                    const std::string& discussionFolder, int32_t groupID,
                                    const TNewHeaderSource& download) {
    TGroupLoad load;
    try {
        // The cache is written at once; the user's folder may not be made yet.
        std::error_code ignored;
        // With an error_code a failure does not throw, so an existing cache can still be tried.
        std::filesystem::create_directories(userFolder, ignored);
        // Stored in load before the refresh starts, so a failed download still returns the cached
        // headers.
        load.Root = ReadHeaderCache(userFolder, groupID);
        RefreshHeaderCache(userFolder, discussionFolder, groupID, *load.Root, download,
                           load.Deleted);
    } catch (const std::exception& error) {
        load.Error = error.what();
        // Root is still null here when reading the cache itself threw.
        if (!load.Root) load.Root = std::make_unique<THeaderNode>();
    }
    return load;
}

TGroupLoad TGroupSession::RefreshGroup(const std::string& userFolder,
                                       const std::string& discussionFolder, int32_t groupID,
                                       std::unique_ptr<THeaderNode> root,
                                       const TNewHeaderSource& download) {
    TGroupLoad load;
    // A null root becomes an empty tree, so the dereference below always has an object. The
    // refresh works on that tree in place.
    load.Root = root ? std::move(root) : std::make_unique<THeaderNode>();
    try {
        RefreshHeaderCache(userFolder, discussionFolder, groupID, *load.Root, download,
                           load.Deleted);
    } catch (const std::exception& error) {
        load.Error = error.what();
    }
    return load;
}

// Leaves the tree and the store alone; Opened replaces them once the load is back.
void TGroupSession::SetGroup(TNewsgroupNode* group, std::shared_ptr<TNewsgroupNode> keep,
                             std::string userFolder) {
    FGroup = group;
    FKeep = std::move(keep);
    FUserFolder = std::move(userFolder);
}

void TGroupSession::Opened(TGroupLoad load, double now) {
    FRoot = load.Root ? std::move(load.Root) : std::make_unique<THeaderNode>();
    if (FGroup) {
        FGroup->SubtractMessages(load.Deleted);
        // Runs after SubtractMessages, so the counts taken from the tree are the ones set last.
        UpdateCounts();
        // Only a load without error takes over the server's figure; after a failed one the local
        // figure stays, so it doesn't claim deletions that were not applied.
        if (load.Error.empty()) FGroup->SetLocalDeletes(FGroup->ServerDeletes);
        FStore = std::make_unique<TMessageStore>(FUserFolder, FGroup->GroupID);
    }
    FLastRefresh = now;
}

void TGroupSession::Refreshed(TGroupLoad load, double now) {
    FRoot = load.Root ? std::move(load.Root) : std::make_unique<THeaderNode>();
    if (FGroup) {
        FGroup->SubtractMessages(load.Deleted);
        UpdateCounts();
    }
    // Set after a failed refresh too, so it tells when the last attempt came back, not the last
    // success.
    FLastRefresh = now;
    // The window must call ShowMessage again after a refresh; until then Shown returns null and
    // nothing can be marked.
    ClearMessage();
}

void TGroupSession::Close() {
    FStore.reset();
    FRoot.reset();
    // Cleared before FKeep lets go, since that may free the tree the node belongs to.
    FGroup = nullptr;
    FKeep.reset();
    FUserFolder.clear();
    ClearMessage();
}

void TGroupSession::ShowMessage(int32_t conversationID, int32_t messageID,
                                const std::string& subject) {
    FConversation = conversationID;
    FMessage = messageID;
    FSubject = subject;
}

// Looks the header up by its numbers at each call instead of keeping a pointer, which would dangle
// once a refresh replaced the tree. Null while a task has the tree, so callers must test it.
THeaderNode* TGroupSession::Shown() const {
    if (!FRoot || !CanMarkUnread()) return nullptr;
    return FRoot->FindInConversation(FConversation, FMessage);
}

void TGroupSession::UpdateCounts() {
    if (!FGroup || !FRoot) return;
    FGroup->SetMessageCount(FRoot->MessageCount());
    FGroup->SetReadCount(FRoot->ReadCount());
}

void TGroupSession::Save() {
    // While a refresh task holds the tree there is nothing to write, and the call does nothing.
    if (!FGroup || !FRoot) return;
    // A failed save keeps the flags in the tree; the next change saves them again.
    SaveHeaderCache(FUserFolder, FGroup->GroupID, *FRoot);
}

bool TGroupSession::MessageStayed() {
    THeaderNode* header = Shown();
    if (!header || header->Read()) return false;
    header->SetRead(true);
    // Only the read count is taken again, as a mark leaves the number of messages alone. FRoot is
    // set here, because Shown found a header in it.
    if (FGroup) FGroup->SetReadCount(FRoot->ReadCount());
    Save();
    return true;
}

bool TGroupSession::MarkUnread() {
    THeaderNode* header = Shown();
    // An already unread message returns before Save, so the cache is not written for nothing.
    if (!header || !header->Read()) return false;
    header->SetRead(false);
    if (FGroup) FGroup->SetReadCount(FRoot->ReadCount());
    Save();
    return true;
}

void TGroupSession::MarkAllRead() {
    // Needs both tree and node, since both are marked; with either missing the request is dropped.
    if (!FRoot || !FGroup) return;
    FRoot->MarkAllRead();
    FGroup->MarkAllRead();
    Save();
}

void TGroupSession::CheckCanPost() const {
    // Tested first, so a guest gets the guest text even with no group open.
    if (FUserID == 0) throw EInternalException(GuestCannotPostText);
    // No group counts as no access, and only an Access of exactly 2 passes.
    if (!FGroup || FGroup->Access != GroupWriteAccess) throw EInternalException(NoPostAccessText);
}

std::optional<std::string> TGroupSession::StoredMessage(int32_t conversationID,
                                                        int32_t messageID) const {
    if (!FStore) return std::nullopt;
    const int32_t offset = FStore->FindOffset(conversationID, messageID);
    // An offset of -1 means not stored. The caller gets the same nullopt as without a store.
    if (offset == -1) return std::nullopt;
    return FStore->ReadMessage(offset);
}

void TGroupSession::StoreMessage(int32_t conversationID, int32_t messageID,
                                 const std::string& text) {
    // An empty text is not stored, so StoredMessage won't later offer a blank as the message.
    if (FStore && !text.empty()) FStore->AddMessage(conversationID, messageID, text);
}

}  // namespace orinthe
