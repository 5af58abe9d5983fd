/*
 * Checks how clicks on discussion groups open, reuse and close windows in the main form.
 * InstallGroupWindows() fills Hooks, and the tests then act through those hooks as the group list
 * would. Windows load from the served replies in the background, so Settled() is waited for before
 * their contents are checked.
 */
#include "community/Windows/GroupWindows.h"

#include <gtest/gtest.h>

#include "community/CommunityWindowFixture.h"
#include "community/Windows/NewsgroupContentFrames.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/MainWindow/Core/CurrentUsers.h"
#include "shell/MainWindow/MainForms.h"

namespace orinthe {
namespace {

using test::TReply;

class GroupWindowsTest : public test::CommunityWindowFixture {
  protected:
    void SetUp() override {
        CommunityWindowFixture::SetUp();
        Server.Serve("/or3/dgheadersummary.asp", TReply::Text("1|1\r\n"));
        Server.Serve("/or3/dgthreads.asp", TReply::Text("1|0|Ann|12/1/2026 9:30|Hello|101\r\n"));
        Server.Serve("/or3/deletedmessages.asp", TReply::Text(""));
        CurrentUser()->SetUser(0, "Guest");
        Groups = Tree();
    }
    // Builds new nodes on every call. Two trees therefore hold the same group numbers at different
    // addresses, which lets a test tell a reloaded list from the old one. The backslash puts both
    // groups under "Bibles".
    static std::shared_ptr<TNewsgroupNode> Tree() {
        auto root = std::make_shared<TNewsgroupNode>();
        root->AddGroup(20, "Bibles\\KJV")->GroupID = 20;
        root->AddGroup(21, "Bibles\\Other")->GroupID = 21;
        return root;
    }
    static TNewsgroupNode& Group(TNewsgroupNode& root, int id) {
        TNewsgroupNode* bibles = root.FindChild("Bibles");
        return *bibles->FindChild(id == 20 ? "KJV" : "Other");
    }
    // Also true when there is no window at all, so it does not show that one was opened.
    bool Settled() {
        for (TNewsgroupContentFrame* frame : GroupFrames(Form))
            if (frame->Busy()) return false;
        return true;
    }
    TMainForm Form{nullptr};
    TCommunityPageHooks Hooks;
    std::shared_ptr<TNewsgroupNode> Groups;
};

TEST_F(GroupWindowsTest, OneWindowPerGroupAndLogOffClosesThem) {
    InstallGroupWindows(Form, Hooks);
    CurrentDesktop()->Options().ReuseDGWindows = false;
    Hooks.GroupClick(Group(*Groups, 20));
    ASSERT_EQ(GroupFrames(Form).size(), 1u);
    ASSERT_TRUE(WaitFor([&] { return Settled(); }));
    // The streamed text is evaluated only if the check fails, so Prompts[0] is not touched while
    // the list is empty.
    EXPECT_TRUE(Prompter.Prompts.empty()) << Prompter.Prompts[0].Text;
    EXPECT_TRUE(Hooks.IsGroupOpen(Group(*Groups, 20)));
    EXPECT_FALSE(Hooks.IsGroupOpen(Group(*Groups, 21)));
    Hooks.GroupClick(Group(*Groups, 21));
    ASSERT_EQ(GroupFrames(Form).size(), 2u);
    ASSERT_TRUE(WaitFor([&] { return Settled(); }));
    // The group list loaded again: a click finds the window by number and hands it the new node.
    auto again = Tree();
    Hooks.GroupClick(Group(*again, 20));
    ASSERT_EQ(GroupFrames(Form).size(), 2u);
    TNewsgroupContentFrame* kjv = nullptr;
    for (TNewsgroupContentFrame* frame : GroupFrames(Form))
        if (frame->GroupID() == 20) kjv = frame;
    ASSERT_TRUE(kjv);
    // Compares addresses: the window must hold the node of the new tree, not the equal one in
    // Groups.
    EXPECT_EQ(kjv->Session().Group(), &Group(*again, 20));
    EXPECT_EQ(Group(*again, 20).MessageCount(), 1);
    // The served thread list has one message, so catching up moves the read count to 1.
    Hooks.CatchUp(Group(*again, 20));
    EXPECT_EQ(Group(*again, 20).ReadCount(), 1);
    Groups.reset();  // the old tree lives on in the window that still shows it
    // User -1 is a log-off. The windows may close a little later, hence the wait.
    CurrentUser()->SetUser(-1, "");
    ASSERT_TRUE(WaitFor([&] { return GroupFrames(Form).empty(); }));
}

TEST_F(GroupWindowsTest, ReuseOpensTheGroupInTheFirstWindow) {
    InstallGroupWindows(Form, Hooks);
    CurrentDesktop()->Options().ReuseDGWindows = true;
    Hooks.GroupClick(Group(*Groups, 20));
    ASSERT_TRUE(WaitFor([&] { return Settled(); }));
    Hooks.GroupClick(Group(*Groups, 21));
    // The second click must swap the group inside the existing window: still one frame, now with
    // number 21.
    ASSERT_EQ(GroupFrames(Form).size(), 1u);
    EXPECT_EQ(GroupFrames(Form)[0]->GroupID(), 21);
    ASSERT_TRUE(WaitFor([&] { return Settled(); }));
}

}  // namespace
}  // namespace orinthe
