/*
 * Clicks on group nodes and checks which content frames a main form then holds: one per group, a
 * reused one, or frames restored from a desktop that wait for a log-in. The fixture logs in the
 * guest, serves the same single header for each group and builds a tree of two groups. Loading
 * runs through the event loop, so the tests wait for Settled before they look at loaded data. User
 * changes drive the rest: -1 logs off and closes open groups, 0 is the guest.
 */
#include "community/Discussion/GroupWindows.h"

#include <gtest/gtest.h>

#include "community/CommunityWindowFixture.h"
#include "community/Discussion/HeaderTreeFrames.h"
#include "community/Discussion/NewsgroupContentFrames.h"
#include "community/GroupViewSlots.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Desktops/Core/WindowLayouts.h"
#include "shell/Desktops/DesktopLayouts.h"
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
    // Builds new nodes on each call. Two trees have equal numbers but different addresses, which
    // lets a test tell a reloaded list from the old one.
    static std::shared_ptr<TNewsgroupNode> Tree() {
        auto root = std::make_shared<TNewsgroupNode>();
        root->AddGroup(20, "Bibles\\KJV")->GroupID = 20;
        root->AddGroup(21, "Bibles\\Other")->GroupID = 21;
        return root;
    }
    // Any number but 20 gives "Other", so pass only 20 or 21.
    static TNewsgroupNode& Group(TNewsgroupNode& root, int id) {
        TNewsgroupNode* bibles = root.FindChild("Bibles");
        return *bibles->FindChild(id == 20 ? "KJV" : "Other");
    }
    // Also true when there is no frame at all, so check the number of frames separately.
    bool Settled() {
        for (TNewsgroupContentFrame* frame : GroupFrames(Form))
            if (frame->Busy()) return false;
        return true;
    }
    TMainForm Form{nullptr};
    std::shared_ptr<TNewsgroupNode> Groups;
};

TEST_F(GroupWindowsTest, OneWindowPerGroupAndLogOffClosesThem) {
    TGroupWindows* windows = InstallGroupWindows(Form, &ServerState);
    test::TGroupViewSlots views(Form, windows);
    // With reuse off, the second group must get a window of its own.
    CurrentDesktop()->Options().ReuseDGWindows = false;
    ClickGroup(windows, Group(*Groups, 20));
    ASSERT_EQ(GroupFrames(Form).size(), 1u);
    ASSERT_TRUE(WaitFor([&] { return Settled(); }));
    // The streamed text is evaluated only when the check fails, so Prompts[0] is read only if
    // there is a prompt.
    EXPECT_TRUE(Prompter.Prompts.empty()) << Prompter.Prompts[0].Text;
    EXPECT_TRUE(IsGroupOpen(windows, Group(*Groups, 20)));
    EXPECT_FALSE(IsGroupOpen(windows, Group(*Groups, 21)));
    ClickGroup(windows, Group(*Groups, 21));
    ASSERT_EQ(GroupFrames(Form).size(), 2u);
    ASSERT_TRUE(WaitFor([&] { return Settled(); }));
    // The group list loaded again: a click finds the window by number and hands it the new node.
    auto again = Tree();
    ClickGroup(windows, Group(*again, 20));
    ASSERT_EQ(GroupFrames(Form).size(), 2u);
    TNewsgroupContentFrame* kjv = nullptr;
    for (TNewsgroupContentFrame* frame : GroupFrames(Form))
        if (frame->GroupID() == 20) kjv = frame;
    ASSERT_TRUE(kjv);
    // Compares addresses: the window must now hold the node of the new tree, not its twin in
    // Groups.
    EXPECT_EQ(kjv->Session().Group(), &Group(*again, 20));
    EXPECT_EQ(Group(*again, 20).MessageCount(), 1);
    CatchUpGroup(windows, Group(*again, 20));
    EXPECT_EQ(Group(*again, 20).ReadCount(), 1);
    Groups.reset();  // the old tree lives on in the window that still shows it
    CurrentUser()->SetUser(-1, "");
    // The windows go through the event loop, not necessarily within SetUser.
    ASSERT_TRUE(WaitFor([&] { return GroupFrames(Form).empty(); }));
}

TEST_F(GroupWindowsTest, ReuseOpensTheGroupInTheFirstWindow) {
    TGroupWindows* windows = InstallGroupWindows(Form, &ServerState);
    test::TGroupViewSlots views(Form, windows);
    CurrentDesktop()->Options().ReuseDGWindows = true;
    ClickGroup(windows, Group(*Groups, 20));
    ASSERT_TRUE(WaitFor([&] { return Settled(); }));
    ClickGroup(windows, Group(*Groups, 21));
    ASSERT_EQ(GroupFrames(Form).size(), 1u);
    // The frame carries the new number right after the click, before its headers have loaded.
    EXPECT_EQ(GroupFrames(Form)[0]->GroupID(), 21);
    ASSERT_TRUE(WaitFor([&] { return Settled(); }));
}

// Reads the links back from the stored layout, in stored order, so it shows what the last save
// wrote and not what is open now.
std::vector<std::string> StoredLinks() {
    std::vector<std::string> links;
    for (const TStoredWindow& window : LoadWindowLayout(*CurrentDesktop()))
        links.insert(links.end(), window.Links.begin(), window.Links.end());
    return links;
}

TEST_F(GroupWindowsTest, ADesktopKeepsGroupWindowsThatWaitForTheLogIn) {
    // The provider below captures this pointer by reference. Resetting it later plays a list that
    // failed to load, while Groups keeps the nodes alive.
    std::shared_ptr<TNewsgroupNode> list = Groups;
    TGroupWindows* windows = InstallGroupWindows(Form, &ServerState, {}, [&] { return list; });
    test::TGroupViewSlots views(Form, windows);
    CurrentDesktop()->Options().ReuseDGWindows = false;
    ClickGroup(windows, Group(*Groups, 20));
    ASSERT_TRUE(WaitFor([&] { return Settled(); }));
    // Saved before the log-off, because that closes the window and a later save would no longer
    // find it.
    Form.Layout().SaveWindowLayout();
    ASSERT_EQ(StoredLinks(), std::vector<std::string>{"DGROUP:20"});
    CurrentUser()->SetUser(-1, "");
    ASSERT_TRUE(WaitFor([&] { return GroupFrames(Form).empty(); }));
    // One more the user's list lacks.
    TStoredLayout layout = LoadWindowLayout(*CurrentDesktop());
    layout.push_back({{}, {"DGROUP:99"}, 0});
    SaveWindowLayout(*CurrentDesktop(), layout);

    // Loaded while nobody is logged in: both wait and say why; a save meanwhile keeps them.
    Form.Layout().RestoreWindowLayout();
    ASSERT_EQ(GroupFrames(Form).size(), 2u);
    // Looks at both numbers, since a waiting frame is known by the saved one and an open frame by
    // its group's. Gives null when neither matches.
    const auto frameOf = [&](int32_t id) -> TNewsgroupContentFrame* {
        for (TNewsgroupContentFrame* f : GroupFrames(Form))
            if (f->SavedGroupID() == id || f->GroupID() == id) return f;
        return nullptr;
    };
    for (TNewsgroupContentFrame* f : GroupFrames(Form)) {
        EXPECT_TRUE(f->Waiting());
        EXPECT_EQ(f->WaitReason(), GroupWaitsForLogInText);
    }
    Form.Layout().SaveWindowLayout();
    EXPECT_EQ(StoredLinks(), (std::vector<std::string>{"DGROUP:20", "DGROUP:99"}));

    // The guest logs in: 20 opens in its window, 99 is not in the list.
    CurrentUser()->SetUser(0, "Guest");
    ASSERT_TRUE(WaitFor([&] { return frameOf(20) && !frameOf(20)->Waiting() && Settled(); }));
    EXPECT_EQ(frameOf(20)->Session().Group(), &Group(*Groups, 20));
    EXPECT_EQ(frameOf(20)->Session().UserID(), 0);
    EXPECT_EQ(frameOf(20)->HeaderTree()->Model()->rowCount(), 1);
    ASSERT_TRUE(frameOf(99));
    EXPECT_EQ(frameOf(99)->WaitReason(), GroupNotAvailableText);
    Form.Layout().SaveWindowLayout();
    EXPECT_EQ(StoredLinks(), (std::vector<std::string>{"DGROUP:20", "DGROUP:99"}));

    // Log-off closes the open window; the waiting one stays, and without a list it says so.
    CurrentUser()->SetUser(-1, "");
    ASSERT_TRUE(WaitFor([&] { return GroupFrames(Form).size() == 1u; }));
    ASSERT_TRUE(frameOf(99));
    ASSERT_TRUE(WaitFor(
        [&] { return frameOf(99) && frameOf(99)->WaitReason() == GroupWaitsForLogInText; }));
    list.reset();
    CurrentUser()->SetUser(0, "Guest");
    // With no list the reason differs from the earlier one, where a list was there but lacked
    // group 99.
    ASSERT_TRUE(WaitFor([&] { return frameOf(99)->WaitReason() == GroupListFailedText; }));
    EXPECT_TRUE(frameOf(99)->Waiting());
}

}  // namespace
}  // namespace orinthe
