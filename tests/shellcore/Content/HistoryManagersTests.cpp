/*
 * Exercises a browse history: places in order with a current position, and a registry that holds
 * one such list per frame. RunScript drives a list from a string and Places reads the sections
 * back as letters, so whole sequences can be compared as text. Later tests pass a list to
 * StepHistory, which steps, shows the entry through a callback and keeps that callback's additions
 * out of the list. NavigationState then derives the two step flags from the list's position and
 * whether the frame is active.
 */
#include "shell/Content/Core/HistoryManagers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "foundation/Containers/Registrations.h"

namespace orinthe {
namespace {

// A script: a letter adds that place (book 1, section = the letter), "<" steps back, ">"
// forward, "(" begins and ")" ends a suppression.
struct THistoryCase {
    const char* Name;
    const char* Script;
    const char* Entries;  // the places left, oldest first
    // Zero-based index into Entries, or -1 for an empty list, which counts as both at its start
    // and at its end.
    int32_t Current;
    bool AtStart;
    bool AtEnd;
};

// Casts each section back to a character and ignores the book, so it suits only lists whose
// sections were stored as letters.
std::string Places(const THistoryList& list) {
    std::string out;
    for (const THistoryItem& item : list.Items()) out += static_cast<char>(item.Section);
    return out;
}

void RunScript(THistoryList& list, const std::string& script) {
    for (char op : script) {
        switch (op) {
            case '<':
                list.Back();
                break;
            case '>':
                list.Forward();
                break;
            case '(':
                list.BeginSuppress();
                break;
            case ')':
                list.EndSuppress();
                break;
            default:
                // The character's code becomes the section, and the book is fixed, so the same
                // letter twice is the same place.
                list.Add(TBookID{1, 1}, op);
        }
    }
}

TEST(HistoryListTest, ScriptsGiveTheirEntries) {
    // In "ABC<<D" the position goes 2, 1, 0; adding D then drops B and C, leaving "AD" at index 1.
    // In the long suppressed script each step is followed by a suppressed add of the place just
    // reached, so the position goes 2, 1, 0, 1, 2 and the entries stay "ABC".
    const THistoryCase cases[] = {
        {"empty", "", "", -1, true, true},
        {"first add", "A", "A", 0, true, true},
        {"back twice then add drops the forward part", "ABC<<D", "AD", 1, false, true},
        {"the current place again adds nothing", "ABB", "AB", 1, false, true},
        {"an earlier place that is not current is added", "ABA", "ABA", 2, false, true},
        {"back past the start stays", "AB<<<", "AB", 0, true, false},
        {"forward past the end stays", "AB<>>>", "AB", 1, false, true},
        {"adds while suppressed are not recorded", "AB<(A)(B)>", "AB", 1, false, true},
        {"a step shown suppressed returns to the same entries", "ABC<(B)<(A)>(B)>(C)", "ABC", 2,
         false, true},
        {"ending more often than beginning leaves no suppression", "A)))B", "AB", 1, false, true},
        {"back, then the place stepped to again, adds nothing", "ABC<B", "ABC", 1, false, false},
    };
    for (const THistoryCase& c : cases) {
        SCOPED_TRACE(c.Name);
        THistoryList list(nullptr);
        RunScript(list, c.Script);
        EXPECT_EQ(Places(list), c.Entries);
        EXPECT_EQ(list.Current(), c.Current);
        EXPECT_EQ(list.AtStart(), c.AtStart);
        EXPECT_EQ(list.AtEnd(), c.AtEnd);
        // Holds for the script with surplus ends too: the count stops at zero instead of going
        // negative.
        EXPECT_EQ(list.SuppressCount(), 0);
    }
}

TEST(HistoryListTest, KeepsTheLastHundredPlaces) {
    THistoryList list(nullptr);
    // Makes 101 additions, one over the limit, so section 0 falls off the front and the current
    // index is 99, not 100.
    for (int32_t section = 0; section <= 100; ++section) list.Add(TBookID{2, 3}, section);
    ASSERT_EQ(list.Items().size(), 100u);
    EXPECT_EQ(list.Items().front().Section, 1);
    EXPECT_EQ(list.Items().back().Section, 100);
    EXPECT_EQ(list.Current(), 99);
}

TEST(HistoryListTest, EntriesDifferByEitherBookNumber) {
    THistoryList list(nullptr);
    list.Add(TBookID{1, 2}, 5);
    list.Add(TBookID{2, 2}, 5);
    list.Add(TBookID{2, 3}, 5);
    // Repeats both book numbers and the section of the current entry, so it is the one addition of
    // the four that is dropped.
    list.Add(TBookID{2, 3}, 5);
    EXPECT_EQ(list.Items().size(), 3u);
    // Back returns the entry it moved to: from index 2 to index 1, the book {2, 2}.
    std::optional<THistoryItem> back = list.Back();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->BookID, (TBookID{2, 2}));
}

TEST(HistoryManagerTest, KeepsOneListPerFrame) {
    THistoryManager manager;
    // The manager is given only the addresses of these integers, as keys that tell the frames
    // apart.
    int frameA = 0, frameB = 0;
    manager.AddFrame(&frameA);
    manager.AddFrame(&frameA);
    manager.AddFrame(&frameB);
    EXPECT_EQ(manager.Count(), 2u);
    THistoryList* a = manager.FindList(&frameA);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Frame(), &frameA);
    a->Add(TBookID{1, 1}, 1);
    // Adding a known frame must keep its existing list; a fresh one would lose the place just
    // recorded.
    manager.AddFrame(&frameA);
    EXPECT_EQ(manager.FindList(&frameA)->Items().size(), 1u);

    manager.RemoveFrame(&frameA);
    // Removing a frame that is already gone does nothing.
    manager.RemoveFrame(&frameA);
    EXPECT_EQ(manager.FindList(&frameA), nullptr);
    EXPECT_NE(manager.FindList(&frameB), nullptr);
}

TEST(StepHistoryTest, ShowsTheEntryWithoutRecordingIt) {
    THistoryList list(nullptr);
    RunScript(list, "ABC");
    std::string shown;
    auto show = [&](TBookID book, int32_t section) {
        shown += static_cast<char>(section);
        list.Add(book, section);  // the frame reports where it now is
    };
    EXPECT_TRUE(StepHistory(list, false, show));
    EXPECT_TRUE(StepHistory(list, false, show));
    // The list already stands at A, so there is no step to make; the callback is not run either,
    // as the letters in shown confirm.
    EXPECT_FALSE(StepHistory(list, false, show));
    EXPECT_TRUE(StepHistory(list, true, show));
    EXPECT_EQ(shown, "BAB");
    EXPECT_EQ(Places(list), "ABC");
    EXPECT_EQ(list.Current(), 1);
    EXPECT_EQ(list.SuppressCount(), 0);
}

TEST(StepHistoryTest, AFailedStepEndsTheSuppression) {
    THistoryList list(nullptr);
    RunScript(list, "AB");
    // The position moves before the callback runs and is not rolled back when it throws, so the
    // list is left at A. The exception still reaches the caller.
    EXPECT_THROW(StepHistory(list, false,
                             [](TBookID, int32_t) { throw std::runtime_error("book is gone"); }),
                 std::runtime_error);
    EXPECT_EQ(list.SuppressCount(), 0);
    EXPECT_EQ(list.Current(), 0);
    // Recorded because the suppression ended with the failed step; it replaces B, which lay ahead
    // of the current place.
    list.Add(TBookID{1, 1}, 'C');
    EXPECT_EQ(Places(list), "AC");
}

TEST(NavigationStateTest, AnInactiveFrameOffersNeitherStep) {
    THistoryList list(nullptr);
    RunScript(list, "AB<");
    // The first flag is for stepping back and the second for stepping forward; at A only forward
    // is possible.
    EXPECT_EQ(NavigationState(&list, true), (TNavigationState{false, true}));
    list.Forward();
    EXPECT_EQ(NavigationState(&list, true), (TNavigationState{true, false}));
    EXPECT_EQ(NavigationState(&list, false), (TNavigationState{false, false}));
    EXPECT_EQ(NavigationState(nullptr, true), (TNavigationState{false, false}));
}

TEST(HistoryManagerTest, TheProgramHasOneManager) {
    EXPECT_EQ(HistoryManager(), nullptr);
    TRegistered<THistoryManager> owner;
    // Emplace makes the manager reachable through HistoryManager(), and Reset makes that return
    // null again.
    THistoryManager& manager = owner.Emplace();
    EXPECT_EQ(HistoryManager(), &manager);
    owner.Reset();
    EXPECT_EQ(HistoryManager(), nullptr);
}

}  // namespace
}  // namespace orinthe
