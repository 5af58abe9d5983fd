/*
 * Drives the log-in dialog through its list and buttons against the fixture's server, and checks
 * the result it reports, the current user and the busy box. Open sets Result to -1 and the
 * dialog's end callback turns it into 1 or 0, so -1 means that no end was reported. Log-ins go on
 * while the event loop runs: the tests that start one click, wait for the result or for Busy to
 * end, and then check the outcome.
 */
#include "community/Accounts/CommunityLoginDlgs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>

#include <chrono>

#include "community/Accounts/Core/CommunityUsers.h"
#include "community/Accounts/RegistrationWizardForms.h"
#include "community/CommunityWindowFixture.h"
#include "foundation/Settings/DataPaths.h"
#include "platform/HttpTransfers.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

using test::TReply;

class CommunityLoginDlgTest : public test::CommunityWindowFixture {
  protected:
    // Ann has the id 7 that the successful replies carry, and is row 0 when the guest is not
    // listed.
    void AddUsers() {
        TCommunityUsers users(GetDataFolder(dfDiscussion));
        users.Add(7, "Ann");
        users.Add(9, "Bo");
    }
    // Opens the dialog and tells when it ended.
    QPointer<TCommunityLoginDlg> Open(bool allowGuest) {
        // Reset before each opening, so that the end of an earlier dialog is not taken for the end
        // of this one.
        Result = -1;
        return ExecuteCommunityLoginDialog(
            allowGuest, [this](bool ok) { Result = ok ? 1 : 0; }, nullptr, &ServerState);
    }

    int Result = -1;
};

TEST_F(CommunityLoginDlgTest, TheListItsPreselectionAndItsButtons) {
    {
        auto dialog = Open(false);
        EXPECT_EQ(dialog->UserListBox()->count(), 0) << "no guest, no users";
        dialog->LoginButton()->click();
        EXPECT_FALSE(dialog->Busy()) << "Log In with nothing to log in does nothing";
        EXPECT_FALSE(dialog->LogOffButton()->isEnabled());
        dialog->reject();
    }
    AddUsers();
    CurrentUser()->SetUser(0, "Guest");
    // Written in lower case, yet it must select "Bo": row 2, after the guest in row 0 and Ann in
    // row 1.
    CurrentDesktop()->Options().LastUser = "bo";
    auto dialog = Open(true);
    ASSERT_EQ(dialog->UserListBox()->count(), 3);
    EXPECT_EQ(dialog->UserListBox()->currentRow(), 2);
    EXPECT_TRUE(dialog->LogOffButton()->isEnabled());
    EXPECT_EQ(dialog->UserListBox()->sizeHintForRow(0), LoginItemHeight);
    dialog->UserListBox()->setCurrentRow(0);
    // The menu item's state is read after this call, which must follow the selection: disabled for
    // the guest in row 0, enabled for Ann in row 1.
    dialog->UserListMenuPopup();
    EXPECT_FALSE(dialog->UpdateEmailItem()->isEnabled()) << "the guest";
    dialog->UserListBox()->setCurrentRow(1);
    dialog->UserListMenuPopup();
    EXPECT_TRUE(dialog->UpdateEmailItem()->isEnabled());
    dialog->reject();
    EXPECT_TRUE(WaitFor([&] { return Result == 0; }));
}

// A refusal by the server ends the dialog just as a success does: errcode 4 gives 0 and leaves the
// user at -1, errcode 0 gives 1 and user 7.
TEST_F(CommunityLoginDlgTest, AFailedLogInClosesWithCancelAndASuccessWithOK) {
    AddUsers();
    struct TCase {
        const char* Name;
        const char* Account;
        int Result;
    };
    const TCase cases[] = {
        {"refused", "errcode=4\r\nerrmsg=No such user", 0},
        {"active", "errcode=0\r\nid=7\r\nquestionID=1\r\nstatus=1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Server.Serve("/or3/dgusers.asp", TReply::Text(c.Account));
        // Back to no user before each case, so that id 7 can come only from this log-in.
        CurrentUser()->SetUser(-1, "");
        auto dialog = Open(false);
        dialog->UserListBox()->setCurrentRow(0);
        dialog->LoginButton()->click();
        EXPECT_TRUE(dialog->Busy());
        dialog->reject();
        EXPECT_TRUE(dialog->isVisible()) << "not closed while the log-in runs";
        ASSERT_TRUE(WaitFor([&] { return Result != -1; }));
        EXPECT_EQ(Result, c.Result);
        EXPECT_EQ(CurrentUser()->UserID(), c.Result == 1 ? 7 : -1);
        EXPECT_EQ(BusyDialog(), nullptr);
    }
}

// The id "7x" is not a number, so the first attempt ends in an error prompt and the dialog stays
// for a second. That one meets a server that is down, and ends the dialog with 0.
TEST_F(CommunityLoginDlgTest, NoBusyBoxLeftAfterAClosedPortOrABadId) {
    AddUsers();
    Server.Serve("/or3/dgusers.asp", TReply::Text("errcode=0\r\nid=7x\r\nstatus=1"));
    auto dialog = Open(false);
    dialog->UserListBox()->setCurrentRow(0);
    dialog->LoginButton()->click();
    ASSERT_TRUE(WaitFor([&] { return !dialog->Busy(); }));
    // Lets the event loop run once, so that what was posted at the task's end is done before the
    // checks.
    QTest::qWait(0);
    EXPECT_EQ(BusyDialog(), nullptr);
    EXPECT_TRUE(dialog->isVisible()) << "an error keeps the dialog open";
    // Stops the test here when no prompt was recorded, because back() on an empty list is
    // undefined.
    ASSERT_FALSE(Prompter.Prompts.empty());
    EXPECT_EQ(Prompter.Prompts.back().Kind, TPromptKind::pkError);
    EXPECT_NE(Prompter.Prompts.back().Text.find("malformed"), std::string::npos);
    // Told from the task's end: the box waits in no loop of its own.
    EXPECT_TRUE(Prompter.Prompts.back().Later);

    {
        // Kept in a variable so that the outage lasts through the click and the wait; the wait
        // therefore belongs inside this block.
        auto down = ServerDown();
        dialog->LoginButton()->click();
        ASSERT_TRUE(WaitFor([&] { return Result != -1; }));
    }
    EXPECT_EQ(Result, 0);
    EXPECT_EQ(BusyDialog(), nullptr);
}

TEST_F(CommunityLoginDlgTest, TheGuiThreadRunsWhileTheServerStalls) {
    TReply stall = TReply::Text("errcode=0\r\nid=7\r\nquestionID=1\r\nstatus=1");
    // The reply would log Ann in, but it is cut at 0 and stalls there, so the user must still be
    // -1 at the end.
    stall.CutAfter = 0;
    stall.StallAtCut = true;
    Server.Serve("/or3/dgusers.asp", stall);
    AddUsers();
    auto dialog = Open(false);
    dialog->UserListBox()->setCurrentRow(0);
    dialog->LoginButton()->click();
    bool ranWhileBusy = false;
    // Queued, so it runs only when the event loop does, and it notes whether the log-in is still
    // going at that moment. Had the click blocked until the transfer ended, Busy would be false by
    // then and the wait below would fail.
    QMetaObject::invokeMethod(
        dialog.data(), [&] { ranWhileBusy = dialog->Busy(); }, Qt::QueuedConnection);
    EXPECT_TRUE(WaitFor([&] { return ranWhileBusy; }));
    ASSERT_TRUE(WaitFor([&] { return !dialog->Busy(); }));
    QTest::qWait(0);
    EXPECT_EQ(Result, -1) << "a transport error keeps the dialog open";
    EXPECT_EQ(CurrentUser()->UserID(), -1);
    EXPECT_EQ(BusyDialog(), nullptr);
    dialog->reject();
}

// Applying for a screen name first fetches the secret questions: on a server that holds them
// back, Cancel stays on, ends the look-up and the dialog at once, and nothing comes back.
TEST_F(CommunityLoginDlgTest, CancelStopsTheSecretQuestionsLookUpAndEndsTheDialog) {
    platform::THttpSettings patient = platform::HttpSettings();
    // Far longer than the 1500 ms allowed below, so a dialog that ends in time was ended by Cancel
    // and not by the stall limit.
    patient.StallLimit = std::chrono::seconds(30);
    platform::SetHttpSettings(patient);
    TReply held = TReply::Text("errcode=0\r\n");
    held.CutAfter = 0;
    held.StallAtCut = true;
    Server.Serve("/or3/dgusers.asp", held);
    auto dialog = Open(false);
    emit dialog->NewUserLabel()->linkActivated("#");
    // Cancel is pressed only after the request has reached the server, so that it meets a look-up
    // under way.
    ASSERT_TRUE(WaitFor([&] { return !Server.RequestsTo("/or3/dgusers.asp").empty(); }));
    ASSERT_TRUE(dialog->Busy());
    EXPECT_TRUE(dialog->CancelButton()->isEnabled());
    EXPECT_FALSE(dialog->LoginButton()->isEnabled());
    QElapsedTimer cancelled;
    cancelled.start();
    dialog->CancelButton()->click();
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return Result != -1; }));
    EXPECT_LT(cancelled.elapsed(), 1500);
    EXPECT_EQ(Result, 0);
    // The transfer ends within a second; its end opens no wizard and no box.
    QTest::qWait(1500);
    // For other top-level windows the cast gives null and the check passes; only a visible wizard
    // fails it.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(dynamic_cast<TRegistrationWizard*>(widget) && widget->isVisible());
    EXPECT_TRUE(Prompter.Prompts.empty());
}

}  // namespace
}  // namespace orinthe
