/*
 * Keeps linked windows on one Scripture location and word. A window's new location first waits as
 * pending; Broadcast makes it current and tells the other registered clients that are not
 * suspended. A suspended client misses that round and is brought up to date by Resume, which
 * compares what it was last told with the current values. Callbacks run in the middle of these
 * loops and may change the client list, so records are held by shared pointers and registration is
 * checked again before a call.
 */
#include "reading/Frames/Core/ContentSyncing.h"

#include <algorithm>
#include <exception>

#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Scripture/BibleRefs.h"
#include "foundation/Scripture/BibleUtils.h"
#include "shell/Desktops/Core/WindowLayouts.h"

namespace orinthe {

TClient* TContentSyncManager::AddClient(const void* Owner, TSyncWordEvent OnWord,
                                        TSyncLocationEvent OnLocation) {
    // A match returns the existing record with its old callbacks; the ones passed in are dropped.
    // The same owner gets a second record when it registers first for words alone and later for
    // locations alone.
    for (const auto& client : FClients) {
        if (client->Owner == Owner && OnLocation && client->OnLocation) return client.get();
    }
    for (const auto& client : FClients) {
        if (client->Owner == Owner && OnWord && client->OnWord) return client.get();
    }
    auto client = std::make_shared<TClient>();
    client->Owner = Owner;
    client->OnWord = std::move(OnWord);
    client->OnLocation = std::move(OnLocation);
    FClients.push_back(client);
    return client.get();
}

void TContentSyncManager::RemoveClient(TClient* Client) {
    auto it = std::find_if(FClients.begin(), FClients.end(),
                           [Client](const auto& c) { return c.get() == Client; });
    if (it == FClients.end()) return;
    FClients.erase(it);
    // The waiting location itself stays, so the next Broadcast still delivers it, with a null
    // sender. Clearing the pointer keeps a dangling one from reaching callbacks.
    if (FPendingLocationSender == Client) FPendingLocationSender = nullptr;
    if (FPendingWordSender == Client) FPendingWordSender = nullptr;
}

bool TContentSyncManager::IsRegistered(const TClient* Client) const {
    return std::any_of(FClients.begin(), FClients.end(),
                       [Client](const auto& c) { return c.get() == Client; });
}

void TContentSyncManager::PostLocation(TClient* Client, TVerseRef Location) {
    // The registration test must come first: it compares addresses alone, so a pointer to a
    // removed client is not dereferenced.
    if (!IsRegistered(Client) || Client->Suspended) return;
    if (SameVerseRef(Location, FLocation)) {
        // Back where the others are: its own earlier announcement is out of date.
        if (FPendingLocationSender == Client) {
            FPendingLocation = 0;
            FPendingLocationSender = nullptr;
        }
        return;
    }
    // A later announcement replaces the waiting one. If windows post A, B and C before Broadcast
    // runs, the others hear of C alone.
    FPendingLocation = Location;
    FPendingLocationSender = Client;
    if (OnPending) OnPending();
}

void TContentSyncManager::PostWord(TClient*, const std::string&) {}

void TContentSyncManager::Suspend(TClient* Client) {
    if (IsRegistered(Client)) Client->Suspended = true;
}

void TContentSyncManager::Resume(TClient* Client) {
    if (!IsRegistered(Client) || !Client->Suspended) return;
    Client->Suspended = false;
    // Held alive in case a callback removes it.
    std::shared_ptr<TClient> held;
    for (const auto& c : FClients) {
        if (c.get() == Client) held = c;
    }
    if (held->OnLocation && !SameVerseRef(held->LastLocation, FLocation)) {
        // Noted before the call, so a callback that throws still counts as told and is not called
        // again for the same location.
        held->LastLocation = FLocation;
        const TVerseRef location = FLocation;
        Deliver([&] { held->OnLocation(nullptr, location); });
    }
    // The location callback may have removed the client; its record is still alive through the
    // held pointer, but it must get no more calls.
    if (held->OnWord && !SameTextNoCase(held->LastWord, FWord) && IsRegistered(Client)) {
        held->LastWord = FWord;
        // A copy, because the callback receives a reference and may itself change FWord through
        // SetWord.
        const std::string word = FWord;
        Deliver([&] { held->OnWord(nullptr, word); });
    }
}

bool TContentSyncManager::IsSuspended(const TClient* Client) const {
    return IsRegistered(Client) && Client->Suspended;
}

void TContentSyncManager::Broadcast() {
    // Compared with the current location again, since SetLocation may have changed that after the
    // post. Invalid references are dropped here, not when posted.
    if (FPendingLocation != 0 &&
        (IsInvalidVerseRef(FPendingLocation) || SameVerseRef(FPendingLocation, FLocation))) {
        FPendingLocation = 0;
        FPendingLocationSender = nullptr;
    }
    if (FPendingLocation != 0) {
        FLocation = FPendingLocation;
        TClient* sender = FPendingLocationSender;
        // Cleared before the callbacks run, so a location posted from inside one waits for the
        // next Broadcast instead of being wiped. FLocation is already new by then, so a follower
        // that posts the place it was just sent to causes no echo.
        FPendingLocation = 0;
        FPendingLocationSender = nullptr;
        const TVerseRef location = FLocation;
        // Callbacks may add or remove clients while the loop runs. The copy keeps the iteration
        // valid; clients added meanwhile are not told in this round.
        const auto snapshot = FClients;
        for (const auto& client : snapshot) {
            if (client.get() == sender || !IsRegistered(client.get())) continue;
            // LastLocation is left alone for a suspended client; that difference is what makes
            // Resume call it later.
            if (client->Suspended || !client->OnLocation) continue;
            client->LastLocation = location;
            Deliver([&] { client->OnLocation(sender, location); });
        }
    }
    if (!FPendingWord.empty() && !SameTextNoCase(FPendingWord, FWord)) {
        FWord = FPendingWord;
        TClient* sender = FPendingWordSender;
        FPendingWord.clear();
        FPendingWordSender = nullptr;
        const std::string word = FWord;
        const auto snapshot = FClients;
        for (const auto& client : snapshot) {
            if (client.get() == sender || !IsRegistered(client.get())) continue;
            if (client->Suspended || !client->OnWord) continue;
            client->LastWord = word;
            Deliver([&] { client->OnWord(sender, word); });
        }
    }
}

void TContentSyncManager::Deliver(const std::function<void()>& Call) {
    try {
        Call();
    } catch (const std::exception& e) {
        AddAppLog(std::string("Linked window failed to follow: ") + e.what());
    } catch (...) {
        AddAppLog("Linked window failed to follow");
    }
}

void StoreSyncState(const TContentSyncManager& Manager, TDesktopOptions& Options) {
    // No valid location keeps the one stored before.
    if (const std::string text = LastContextText(Manager.Location()); !text.empty())
        Options.LastContext = text;
    // Unlike the location, an empty word is stored too and replaces the earlier one.
    Options.LastStrongs = Manager.Word();
}

void RestoreSyncState(TContentSyncManager& Manager, const TDesktopOptions& Options) {
    // An empty "LastContext" keeps the location (it goes on from the desktop before).
    if (!Options.LastContext.empty()) Manager.SetLocation(LastContextVerse(Options.LastContext));
    Manager.SetWord(Options.LastStrongs);
}

}  // namespace orinthe
