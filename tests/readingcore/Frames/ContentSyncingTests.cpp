/*
 * Tests the manager that keeps windows at the same verse. PostLocation only stores a pending verse
 * and signals OnPending; Broadcast then makes it the shared location and calls the other windows,
 * leaving out the sender and the suspended ones. Resume brings a window up to date with what it
 * missed. Words are shared too, but reach a window only when it resumes. The value 0 stands for no
 * location.
 */
#include "reading/Frames/Core/ContentSyncing.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/Scripture/BibleRefs.h"
#include "foundation/Scripture/BibleUtils.h"

namespace orinthe::test {

namespace {

const TVerseRef kJohn316 = MakeVerseRef(43, 3, 16);
const TVerseRef kJohn317 = MakeVerseRef(43, 3, 17);
const TVerseRef kGen11 = MakeVerseRef(1, 1, 1);

// A window that records what it is told.
struct TWindow {
    TClient* Client = nullptr;
    std::vector<std::pair<TClient*, TVerseRef>> Heard;
    // Runs after the call is recorded, so Heard shows that a window was reached even when Then
    // throws.
    std::function<void()> Then;

    void Link(TContentSyncManager& manager) {
        Client = manager.AddClient(this, nullptr, [this](TClient* sender, TVerseRef location) {
            Heard.emplace_back(sender, location);
            if (Then) Then();
        });
    }
    std::vector<TVerseRef> Locations() const {
        std::vector<TVerseRef> out;
        for (const auto& h : Heard) out.push_back(h.second);
        return out;
    }
};

}  // namespace

TEST(ContentSyncManagerTest, OnlyTheLastAnnouncementReachesTheOthers) {
    TContentSyncManager manager;
    int armed = 0;
    manager.OnPending = [&] { ++armed; };
    TWindow a, b, c;
    a.Link(manager);
    b.Link(manager);
    c.Link(manager);
    manager.PostLocation(a.Client, kJohn316);
    manager.PostLocation(a.Client, kJohn317);
    // At least one signal is required, so the manager may signal once for the pair of posts or
    // once for each.
    EXPECT_GE(armed, 1);
    EXPECT_TRUE(b.Heard.empty()) << "nothing passes on before the broadcast";
    manager.Broadcast();
    EXPECT_TRUE(a.Heard.empty()) << "the sender hears nothing back";
    ASSERT_EQ(b.Heard.size(), 1u);
    EXPECT_EQ(b.Heard[0].first, a.Client);
    EXPECT_EQ(b.Heard[0].second, kJohn317);
    EXPECT_EQ(c.Locations(), std::vector<TVerseRef>{kJohn317});
    EXPECT_EQ(manager.Location(), kJohn317);

    // The current location again, and a second broadcast, do nothing.
    manager.PostLocation(b.Client, kJohn317);
    // Posting the verse that is already shared leaves nothing pending, so neither broadcast calls
    // a window again.
    manager.Broadcast();
    manager.Broadcast();
    EXPECT_EQ(c.Heard.size(), 1u);
}

// The owner's address identifies a registration: a second AddClient with the same owner returns
// the existing record. Once that record is removed, the same owner can register again, here with a
// word callback and no location callback.
TEST(ContentSyncManagerTest, RegisteringAWindowTwiceGivesItsFirstRecord) {
    TContentSyncManager manager;
    TWindow a;
    a.Link(manager);
    TClient* first = a.Client;
    a.Link(manager);
    EXPECT_EQ(a.Client, first);
    manager.RemoveClient(first);
    EXPECT_FALSE(manager.IsRegistered(first));
    manager.RemoveClient(first);  // not registered: nothing
    TClient* words = manager.AddClient(
        &a, [](TClient*, const std::string&) {}, nullptr);
    EXPECT_EQ(manager.AddClient(
                  &a, [](TClient*, const std::string&) {}, nullptr),
              words);
}

TEST(ContentSyncManagerTest, ASuspendedWindowCatchesUpOnceOnResume) {
    TContentSyncManager manager;
    TWindow a, b;
    a.Link(manager);
    b.Link(manager);
    manager.Suspend(b.Client);
    EXPECT_TRUE(manager.IsSuspended(b.Client));
    manager.PostLocation(b.Client, kGen11);  // a suspended window announces nothing
    // Checked before a posts, since that would set a pending verse and hide one wrongly taken from
    // b.
    EXPECT_EQ(manager.PendingLocation(), 0u);
    manager.PostLocation(a.Client, kJohn316);
    manager.Broadcast();
    EXPECT_TRUE(b.Heard.empty());
    manager.Resume(b.Client);
    ASSERT_EQ(b.Heard.size(), 1u);
    // No sender is given when catching up, because the verse comes from the shared state and not
    // from an announcement. A callback must therefore accept a null sender.
    EXPECT_EQ(b.Heard[0].first, nullptr);
    EXPECT_EQ(b.Heard[0].second, kJohn316);
    manager.Suspend(b.Client);
    manager.Resume(b.Client);
    // Resuming a window that is not suspended must not deliver the verse again.
    manager.Resume(b.Client);
    EXPECT_EQ(b.Heard.size(), 1u) << "caught up once only";
}

// Going back to the shared verse has to withdraw the window's earlier post. If the second call
// were just ignored as no change, John 3:17 would stay pending and the others would move to a
// verse that a has left. The withdrawal applies to the sender's own post: b posting the shared
// verse leaves a's in place.
TEST(ContentSyncManagerTest, AWindowBackAtTheSharedVerseDropsItsOwnPendingAnnouncement) {
    TContentSyncManager manager;
    TWindow a, b;
    a.Link(manager);
    b.Link(manager);
    manager.SetLocation(kJohn316);
    manager.PostLocation(a.Client, kJohn317);
    manager.PostLocation(a.Client, kJohn316);
    manager.Broadcast();
    EXPECT_TRUE(b.Heard.empty()) << "b was sent to a verse a has left";

    // Another window's announcement stays.
    manager.PostLocation(a.Client, kJohn317);
    manager.PostLocation(b.Client, kJohn316);
    manager.Broadcast();
    EXPECT_EQ(b.Locations(), std::vector<TVerseRef>{kJohn317});
    EXPECT_EQ(a.Locations(), std::vector<TVerseRef>{});
    EXPECT_EQ(manager.Location(), kJohn317);
}

// Book numbers 85, 0 and 200 are turned down, so the shared location keeps its starting value of
// 0. Broadcasting after each post shows that none of them was left pending.
TEST(ContentSyncManagerTest, AnInvalidLocationIsNeverBroadcast) {
    TContentSyncManager manager;
    TWindow a, b;
    a.Link(manager);
    b.Link(manager);
    for (TVerseRef bad :
         {MakeVerseRef(85, 1, 1), MakeVerseRef(0, 3, 16), MakeVerseRef(200, 1, 1)}) {
        manager.PostLocation(a.Client, bad);
        manager.Broadcast();
    }
    EXPECT_TRUE(b.Heard.empty());
    EXPECT_EQ(manager.Location(), 0u);
}

TEST(ContentSyncManagerTest, BroadcastSurvivesCallbacksThatRemoveOrThrow) {
    TContentSyncManager manager;
    TWindow a, b, c, d;
    a.Link(manager);
    b.Link(manager);
    c.Link(manager);
    d.Link(manager);
    // Removes a client while the broadcast is under way, before c has had its turn. The manager
    // must notice this during the loop, because a list of clients fixed at the start would still
    // hold c.
    b.Then = [&] { manager.RemoveClient(c.Client); };
    c.Then = [] { FAIL() << "a removed client was called"; };
    d.Then = [] { throw std::runtime_error("page gone"); };
    TWindow e;
    // Linked last, after the window that throws, so its call shows that the exception did not end
    // the broadcast.
    e.Link(manager);
    manager.PostLocation(a.Client, kJohn316);
    manager.Broadcast();
    EXPECT_EQ(b.Locations(), std::vector<TVerseRef>{kJohn316});
    EXPECT_TRUE(c.Heard.empty());
    EXPECT_EQ(d.Locations(), std::vector<TVerseRef>{kJohn316});
    EXPECT_EQ(e.Locations(), std::vector<TVerseRef>{kJohn316})
        << "a throwing client stops the others";

    // The sender closes before the broadcast: the others still follow.
    manager.PostLocation(b.Client, kGen11);
    // The pending verse must not depend on its sender's record, which is gone by the time
    // Broadcast runs. d throws again here, and e still hears the verse.
    manager.RemoveClient(b.Client);
    manager.Broadcast();
    EXPECT_EQ(e.Locations(), (std::vector<TVerseRef>{kJohn316, kGen11}));
}

TEST(ContentSyncManagerTest, WordsFollowOnlyThroughResume) {
    TContentSyncManager manager;
    std::vector<std::string> heard;
    // Any address serves as the owner, so the vector's own is used here in place of a window.
    TClient* w = manager.AddClient(
        &heard, [&](TClient*, const std::string& word) { heard.push_back(word); }, nullptr);
    manager.PostWord(w, "grace");
    manager.Broadcast();
    EXPECT_TRUE(heard.empty());
    manager.SetWord("Grace");
    manager.Suspend(w);
    manager.Resume(w);
    EXPECT_EQ(heard, std::vector<std::string>{"Grace"});
    // Differs from the word already heard in case alone, so the resume below must not deliver it.
    manager.SetWord("GRACE");
    manager.Suspend(w);
    manager.Resume(w);
    EXPECT_EQ(heard.size(), 1u) << "words compare without case";
}

// A context that is empty or can't be read as a verse restores location 0, and storing that must
// again give text that parses to 0.
TEST(ContentSyncManagerTest, TheDesktopKeepsTheLocationAndTheWord) {
    struct TCase {
        std::string Context;
        TVerseRef Location;
    };
    const TCase cases[] = {
        {"Jn 3:16", kJohn316}, {"", 0}, {"no reference", 0}, {"Gen 1:1", kGen11}};
    for (const TCase& c : cases) {
        TContentSyncManager manager;
        TDesktopOptions options;
        options.LastContext = c.Context;
        options.LastStrongs = "G25";
        RestoreSyncState(manager, options);
        EXPECT_EQ(manager.Location(), c.Location) << c.Context;
        EXPECT_EQ(manager.Word(), "G25");
        TDesktopOptions saved;
        StoreSyncState(manager, saved);
        // Compares the parsed verse and not the text, because the stored reference may be spelled
        // differently from the "Jn 3:16" that was read.
        EXPECT_EQ(ParseVerseRef(saved.LastContext), c.Location) << c.Context;
        EXPECT_EQ(saved.LastStrongs, "G25");
    }
}

}  // namespace orinthe::test
