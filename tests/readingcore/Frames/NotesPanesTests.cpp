#include "reading/Frames/Core/NotesPanes.h"

#include <gtest/gtest.h>

namespace orinthe::test {
namespace {

TEST(NotesPaneState, ANewManagerWaitsUntilEveryRetiringOneHasWrittenItsNotes) {
    TNotesPaneState state;
    state.SetOpen(true);
    EXPECT_TRUE(state.MayCreateManager());
    // Two books' managers on their way out, one after the other.
    state.RetireStarted();
    state.RetireStarted();
    EXPECT_FALSE(state.MayCreateManager());
    state.RetireEnded();
    EXPECT_FALSE(state.MayCreateManager());
    EXPECT_FALSE(state.WantsManager());
    state.RetireEnded();
    EXPECT_TRUE(state.MayCreateManager());
    EXPECT_TRUE(state.WantsManager());
    // A late answer after the save timer ran out counts nothing twice.
    state.RetireEnded();
    EXPECT_EQ(state.Retiring(), 0);
    // A closed pane makes no manager when the last one has gone.
    state.RetireStarted();
    state.SetOpen(false);
    state.RetireEnded();
    EXPECT_FALSE(state.WantsManager());
}

TEST(NotesPaneState, TheOpeningPaneShowsTheWindowsPositionOrTheFirst) {
    struct Case {
        bool setUp;
        int32_t position;
        int32_t shown;
    };
    const Case cases[] = {
        {true, 41, 41}, {true, 1, 1}, {true, 0, 1}, {true, -1, 1}, {false, 41, -1}, {false, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TNotesPaneState::OpenPosition(c.setUp, c.position), c.shown)
            << c.setUp << " " << c.position;
}

}  // namespace
}  // namespace orinthe::test
