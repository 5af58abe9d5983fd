// Linked windows: the registered windows (clients), the current Scripture location and word,
// and the announcements collected from windows and passed on to the others when the program is
// idle. One instance lives from start-up to shutdown; the main window arms Broadcast through
// OnPending (a zero-time single-shot call on the event loop) and keeps Location and Word in the
// desktop ("LastContext", "LastStrongs").
//
// Thread-safety: GUI thread only. A callback runs inside Broadcast or Resume and may add,
// remove, suspend or resume clients.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Scripture/BibleTypes.h"
#include "shell/Desktops/Core/Desktops.h"

namespace orinthe {

class TClient;

// Sender is null when the manager itself tells a resumed client to catch up.
using TSyncLocationEvent = std::function<void(TClient* Sender, TVerseRef Location)>;
using TSyncWordEvent = std::function<void(TClient* Sender, const std::string& Word)>;

class TClient {
  public:
    // The window it stands for: a second registration of it returns this record.
    const void* Owner = nullptr;
    TSyncWordEvent OnWord;
    TSyncLocationEvent OnLocation;
    bool Suspended = false;
    TVerseRef LastLocation = 0;
    std::string LastWord;
};

class TContentSyncManager {
  public:
    TClient* AddClient(const void* Owner, TSyncWordEvent OnWord, TSyncLocationEvent OnLocation);
    // Nothing when the client is not registered.
    void RemoveClient(TClient* Client);
    bool IsRegistered(const TClient* Client) const;

    void PostLocation(TClient* Client, TVerseRef Location);
    // Accepted and ignored: words are followed through Resume after SetWord.
    void PostWord(TClient* Client, const std::string& Word);
    void Suspend(TClient* Client);
    void Resume(TClient* Client);
    bool IsSuspended(const TClient* Client) const;
    // Passes the pending announcements on.
    void Broadcast();

    TVerseRef Location() const { return FLocation; }
    const std::string& Word() const { return FWord; }
    TVerseRef PendingLocation() const { return FPendingLocation; }
    // Set without telling anybody.
    void SetLocation(TVerseRef Location) { FLocation = Location; }
    void SetWord(const std::string& Word) { FWord = Word; }

    bool LinkNewWindows() const { return FLinkNewWindows; }
    void SetLinkNewWindows(bool Value) { FLinkNewWindows = Value; }

    // Called when an announcement starts waiting, so that the owner arms Broadcast.
    std::function<void()> OnPending;

  private:
    // Calls the client's callback; an exception is logged and the others still follow.
    static void Deliver(const std::function<void()>& Call);

    std::vector<std::shared_ptr<TClient>> FClients;
    TVerseRef FLocation = 0;
    std::string FWord;
    TVerseRef FPendingLocation = 0;
    TClient* FPendingLocationSender = nullptr;
    std::string FPendingWord;
    TClient* FPendingWordSender = nullptr;
    bool FLinkNewWindows = false;
};

// The current location and word in the desktop's options, for the window layout's save and
// restore: "LastContext" holds the reference as text ("Jn 3:16"), "LastStrongs" the word. A
// restored value is set without telling anybody; the windows catch up as they resume.
void StoreSyncState(const TContentSyncManager& Manager, TDesktopOptions& Options);
void RestoreSyncState(TContentSyncManager& Manager, const TDesktopOptions& Options);

}  // namespace orinthe
