/*
 * Tests a stack of tabbed frames that keeps two orders, the tabs from left to right and the frames
 * by how recently they were shown, and the choice a close button makes. Selecting changes only the
 * second order, moving changes only the first, and removing the current frame consults the second
 * to find its successor.
 */
#include "shell/Content/Core/TabStacks.h"

#include <gtest/gtest.h>

#include <string>

namespace orinthe {
namespace {

using TStack = TTabStack<std::string>;

// Each Add also shows the new frame, so the result has c selected and the shown order c, b, a.
TStack Three() {
    TStack s;
    s.Add("a");
    s.Add("b");
    s.Add("c");
    return s;
}

TEST(TabStack, TheRackShowsOnlyWithTwoOrMoreFrames) {
    TStack s;
    s.Add("a");
    EXPECT_FALSE(s.RackVisible());
    s.Add("b");
    EXPECT_TRUE(s.RackVisible());
    EXPECT_EQ(s.SelectedTab(), 1);
    EXPECT_EQ(*s.Current(), "b");
    s.Remove("a");
    EXPECT_FALSE(s.RackVisible());
}

TEST(TabStack, RemovingTheCurrentShowsTheOneShownBeforeNotTheNeighbour) {
    TStack s = Three();
    s.SelectTab(0);  // shown: a, c, b
    s.SelectTab(2);  // shown: c, a, b
    s.Remove("c");
    // The remaining shown order is a, b, so a at tab 0 wins although b was next to the removed
    // tab.
    EXPECT_EQ(*s.Current(), "a");
    EXPECT_EQ(s.SelectedTab(), 0);
    EXPECT_EQ(s.TabOrder(), (std::vector<std::string>{"a", "b"}));
}

TEST(TabStack, RemovingTheLastTabSelectsTheMostRecentlyShownWherever) {
    TStack s = Three();
    s.SelectTab(0);
    s.SelectTab(2);
    s.Remove("c");
    EXPECT_EQ(s.SelectedTab(), s.TabOf("a"));
    // Removing b leaves a current; removing a then empties the stack, which gives tab -1 and a
    // null current frame.
    s.Remove("b");
    s.Remove("a");
    EXPECT_EQ(s.SelectedTab(), -1);
    EXPECT_EQ(s.Current(), nullptr);
}

TEST(TabStack, MovesKeepTheTabSelectedAndAreRefusedAtTheEnds) {
    TStack s = Three();  // c selected at tab 2
    EXPECT_FALSE(s.CanMove(+1));
    EXPECT_FALSE(s.Move(+1));
    // Swaps c with its left neighbour b; the selection follows the frame, so its index drops from
    // 2 to 1.
    EXPECT_TRUE(s.Move(-1));
    EXPECT_EQ(s.TabOrder(), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(s.SelectedTab(), 1);
    EXPECT_EQ(*s.Current(), "c");
    EXPECT_TRUE(s.Move(-1));
    EXPECT_FALSE(s.CanMove(-1));
    EXPECT_FALSE(s.Move(-1));
    EXPECT_EQ(s.TabOrder().front(), "c");
}

TEST(TabStack, RemovingAnUnknownFrameIsAnInternalError) {
    TStack s = Three();
    EXPECT_THROW(s.Remove("x"), std::logic_error);
    EXPECT_THROW(s.Add("a"), std::logic_error);
    // Both refused calls leave the stack as it was.
    EXPECT_EQ(s.Count(), 3);
}

TEST(CloseButton, DecidesBetweenTabAndWindowAndRespectsRefusals) {
    // With fewer than two frames, or with shift, the window is at stake and all frames are asked;
    // otherwise only the current one is. A refusal gives caNothing.
    struct {
        int frames;
        bool shift, allAgree, currentAgrees;
        TCloseAction action;
    } cases[] = {
        {1, false, true, true, TCloseAction::caCloseWindow},
        {1, false, false, true, TCloseAction::caNothing},
        {2, false, true, true, TCloseAction::caCloseTab},
        {3, false, true, false, TCloseAction::caNothing},
        {3, true, true, false, TCloseAction::caCloseWindow},
        {2, true, false, true, TCloseAction::caNothing},
        {0, false, true, true, TCloseAction::caCloseWindow},
    };
    for (auto& c : cases) {
        int askedAll = 0, askedCurrent = 0;
        // The comma expressions count each call before returning the answer, which lets the test
        // require that exactly one of the two questions was put.
        const TCloseAction a = CloseButtonAction(
            c.frames, c.shift, [&] { return ++askedAll, c.allAgree; },
            [&] { return ++askedCurrent, c.currentAgrees; });
        EXPECT_EQ(a, c.action) << c.frames << " shift " << c.shift;
        EXPECT_EQ(askedAll + askedCurrent, 1);
    }
}

}  // namespace
}  // namespace orinthe
