/*
 * Checks logging in to the community, from the server status and the account look-up to the change
 * of the current user, along with the stored user list, e-mail updates and the requests sent.
 * ServeStatus() and ServeAccount() set the replies a login reads, and the code under test then
 * runs against the local server and a fake host. Outcomes are read from Prompter, UI.Calls, the
 * host's records, the server's request log and Changes, where user events are noted. Several of
 * these pile up during a test, so the loops clear them or remember a starting count.
 */
#include "community/Accounts/Core/CommunityLogins.h"

#include <gtest/gtest.h>

#include "community/Accounts/Core/CommunityUsers.h"
#include "community/Accounts/Core/DGServerStatus.h"
#include "community/Accounts/Core/UserManagers.h"
#include "communitycore/CommunityFakes.h"
#include "engine/UserPrompts.h"
#include "foundation/Containers/Registrations.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Settings/CommandLines.h"
#include "foundation/Settings/DataPaths.h"
#include "maintenancecore/Downloads/OnlineFixture.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/MainWindow/Core/CurrentUsers.h"

namespace orinthe {
namespace {

using test::TFakeHost;
using test::TReply;

class CommunityLoginTest : public test::OnlineFixture {
  protected:
    // The current user has to exist before a handler can be added to its OnChange, so that comes
    // last.
    void SetUp() override {
        OnlineFixture::SetUp();
        Server.Serve("/or3/", TReply::Text("ok"));
        Host.State = &ServerState;
        User.Emplace();
        Desktops.Emplace().LoadLast();
        CurrentUser()->OnChange.Add(this, &CommunityLoginTest::UserChanged);
    }
    // The handler is removed while the user object still exists; after User.Reset() there would be
    // no event left to remove it from.
    void TearDown() override {
        CurrentUser()->OnChange.Remove(this, &CommunityLoginTest::UserChanged);
        User.Reset();
        Desktops.Reset();
        OnlineFixture::TearDown();
    }
    // Notes id and name at the moment of the event, so "-1:Ann" means the log-off was reported
    // while the old name could still be read.
    void UserChanged(TCurrentUser* user) {
        Changes.push_back(std::to_string(user->UserID()) + ":" + user->ScreenName());
    }
    void ServeStatus(const std::string& body) {
        Server.Serve("/or3/dgstatus.asp", TReply::Text(body));
    }
    // One page answers two kinds of request. The query's start decides: action=status gets the
    // fixed reason "Spam", anything else gets the given body. Searching backwards from position 0
    // can match only at the start, so this is a prefix test.
    void ServeAccount(const std::string& body) {
        Server.Serve("/or3/dgusers.asp", [body](const test::TRecordedRequest& r) {
            if (r.Query.rfind("action=status", 0) == 0)
                return TReply::Text("errcode=0\r\nstatus=Spam");
            return TReply::Text(body);
        });
    }
    // Counts from the start of the test, not since the last call.
    size_t AccountRequests() const { return Server.RequestsTo("/or3/dgusers.asp").size(); }

    // Host.State points here. Being declared before Host, it is destroyed after it, so the pointer
    // stays valid for the host's whole life.
    TDiscussionServerState ServerState;
    TRegistered<TCurrentUser> User;
    TRegistered<TDesktopSwitch> Desktops;
    TFakeHost Host;
    TRecordingPrompter Prompter;
    // Declared after Prompter and so destroyed first; it does not outlive the prompter it was
    // given.
    TScopedUserPrompter Scope{Prompter};
    std::vector<std::string> Changes;
};

// A status of 0 means maintenance, which -dgmaint gets past. Version 0 reads as servers offline
// and 8 as too new for this program, while 7 passes. An empty reply, or one whose numbers cannot
// be read, ends in the maintenance text.
TEST_F(CommunityLoginTest, ServerStatusTable) {
    struct TCase {
        const char* Reply;
        bool Maint;
        const char* Error;  // empty: passes
    };
    const TCase cases[] = {
        {"version=3\r\nstatus=0", false, MaintenanceText},
        {"version=3\r\nstatus=0", true, ""},
        {"version=0\r\nstatus=1", false, ServersOfflineStatusText},
        {"version=8\r\nstatus=1", false, UpdateNeededText},
        {"version=7\r\nstatus=1\r\nrevision=5", false, ""},
        {"", false, MaintenanceText},
        {"version=x\r\nstatus=99999999999", false, MaintenanceText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reply);
        ServeStatus(c.Reply);
        // Lives for one pass of the loop, so the switch of one row does not carry over to the
        // next.
        TScopedCommandLine line(c.Maint ? std::vector<std::string>{"-dgmaint"}
                                        : std::vector<std::string>{});
        Prompter.Prompts.clear();
        if (*c.Error) {
            try {
                CheckDiscussionServerStatus(&ServerState);
                ADD_FAILURE() << "no error";
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(), c.Error);
            }
        } else {
            EXPECT_NO_THROW(CheckDiscussionServerStatus(&ServerState));
        }
        // With -dgmaint the user gets one prompt; without it nothing is prompted, and a refusal
        // travels in the exception alone.
        EXPECT_EQ(Prompter.Prompts.size(), c.Maint ? 1u : 0u);
    }
    // The fifth row carried revision 5, but the two replies after it have none, and 0 must be what
    // is left.
    EXPECT_EQ(ServerState.WelcomeRevision(), 0);
    // An error page reads as an empty reply, whatever its body holds.
    Server.Serve("/or3/dgstatus.asp", TReply::Text("version=7\r\nstatus=1\r\nrevision=5", 500));
    try {
        CheckDiscussionServerStatus(&ServerState);
        ADD_FAILURE() << "an error page is no status";
    } catch (const EInternalException& e) {
        EXPECT_STREQ(e.what(), MaintenanceText);
    }
    EXPECT_EQ(ServerState.WelcomeRevision(), 0);
}

TEST_F(CommunityLoginTest, WelcomeTextShownOncePerRevision) {
    // The order matters: the pass with 4 comes last and leaves its page in Host.Pages for the
    // check after the loop.
    for (int stored : {5, 4}) {
        SCOPED_TRACE(stored);
        Host.Pages.clear();
        auto options = TIniDocument::Open(GetUserDataFile(dfDiscussion, CommunityOptionsFileName));
        options->WriteValue("General", "WelcomeTextRevision", std::to_string(stored));
        options->Save(true);
        ServerState.SetWelcomeRevision(5);
        // Called twice on purpose. With 4 stored, the first call shows the page and stores 5, so
        // the second finds 5 equal to the server's 5 and shows nothing. With 5 stored, neither
        // call shows it.
        ShowNewWelcomeText(Host);
        ShowNewWelcomeText(Host);
        EXPECT_EQ(Host.Pages.size(), stored == 4 ? 1u : 0u);
        EXPECT_EQ(options->ReadValue("General", "WelcomeTextRevision"), "5");
    }
    EXPECT_EQ(Host.Pages.at(0), Server.URL("/or3/dgwelcometext.asp"));
}

TEST_F(CommunityLoginTest, SetUserFiresLogOffFirstAndKeepsLastUser) {
    TCurrentUser& user = *CurrentUser();
    user.SetUser(7, "Ann", "A", "B");
    user.SetUser(8, "Bob");
    user.SetUser(-1, "");
    user.SetUser(0, "Guest");
    user.SetUser(7, "Ann");
    // Replacing a user fires twice, first -1 with the old name and then the new user: Bob after
    // Ann gives "-1:Ann", "8:Bob". An explicit log-off also fires twice, "-1:Bob" and "-1:".
    // Logging in from the logged-off state fires once, as "0:Guest" shows. The guest counts as a
    // user, so leaving it is reported too.
    EXPECT_EQ(Changes, (std::vector<std::string>{"7:Ann", "-1:Ann", "8:Bob", "-1:Bob",
                                                 "-1:", "0:Guest", "-1:Guest", "7:Ann"}));
    user.SetUser(-1, "");
    EXPECT_EQ(CurrentDesktop()->Options().LastUser, "Ann") << "a log-off keeps LastUser";
}

TEST_F(CommunityLoginTest, LoginTable) {
    ServeStatus("version=7\r\nstatus=1");
    struct TCase {
        const char* Name;
        std::string Reply;
        bool LoggedIn;
        const char* Error;
    };
    const std::string account =
        "errcode=0\r\nid=7\r\nscreenname=Ann\r\nfirstname=Ann\r\n"
        "lastname=Lee\r\nemail=a@b\r\nquestionID=1\r\nanswer=x\r\n";
    // The account status decides: 0 is pending, 1 gets in, 2 is disabled and needs a second
    // request for the reason, and the unlisted 3 gets in. Before that counts, the reply must carry
    // an errcode of 0 and the id asked for; 9 in place of 7 is refused despite status 1.
    const TCase cases[] = {
        {"pending", account + "status=0", false, PendingText},
        {"active", account + "status=1", true, ""},
        {"active, other id", "errcode=0\r\nid=9\r\nquestionID=1\r\nstatus=1", false,
         InconsistencyText},
        {"disabled", account + "status=2", false, "Spam"},
        {"unknown state", account + "status=3", true, ""},
        {"errcode missing", "<html>error</html>", false, ""},
        {"refused", "errcode=4\r\nerrmsg=No such user", false, "No such user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts each row logged off, so a user left from the row before cannot pass for a
        // successful login.
        CurrentUser()->SetUser(-1, "");
        UI.Calls.clear();
        ServeAccount(c.Reply);
        EXPECT_EQ(LoginCommunityUser(7, "Ann", Host), c.LoggedIn);
        EXPECT_EQ(CurrentUser()->UserID(), c.LoggedIn ? 7 : -1);
        EXPECT_EQ(Host.Shown, 0);
        if (!c.LoggedIn) {
            ASSERT_FALSE(UI.Calls.empty());
            // An empty Error is found in any string, so for "errcode missing" this shows no more
            // than that something was reported.
            EXPECT_NE(UI.Calls.back().find(c.Error), std::string::npos) << UI.Calls.back();
        }
    }
    // The look-up goes by screen name; the id is compared with the reply afterwards.
    EXPECT_EQ(Server.RequestsTo("/or3/dgusers.asp").at(0).Query, "action=info&screenname=Ann");
}

// ServeAccount() would answer the request for the reason with "Spam", so this test serves the page
// itself and lets that request fail with 404. The login must then fall back to the general text.
TEST_F(CommunityLoginTest, DisabledWithoutStatusText) {
    ServeStatus("version=7\r\nstatus=1");
    Server.Serve("/or3/dgusers.asp", [](const test::TRecordedRequest& r) {
        if (r.Query.rfind("action=status", 0) == 0) return TReply::Text("", 404);
        return TReply::Text("errcode=0\r\nid=7\r\nquestionID=1\r\nstatus=2");
    });
    EXPECT_FALSE(LoginCommunityUser(7, "Ann", Host));
    EXPECT_NE(UI.Calls.back().find(DisabledNoInfoText), std::string::npos);
}

TEST_F(CommunityLoginTest, AMalformedIdRaisesAndHidesTheBusyBox) {
    ServeStatus("version=7\r\nstatus=1");
    // "7x" must not be read as 7: the whole value has to be a number.
    ServeAccount("errcode=0\r\nid=7x\r\nquestionID=1\r\nstatus=1");
    EXPECT_THROW(LoginCommunityUser(7, "Ann", Host), EUserReplyError);
    // Busy keeps the texts that were shown, while Shown is back at 0 when the box is gone, here
    // even though an exception left the function.
    EXPECT_EQ(Host.Shown, 0);
    EXPECT_EQ(Host.Busy, std::vector<std::string>{"Checking username..."});
    EXPECT_FALSE(CurrentUser()->LoggedIn());
}

// An HTTP error raises, unlike a page without errcode that arrives normally, which LoginTable
// expects to return false with a message.
TEST_F(CommunityLoginTest, AnErrorPageOnTheLookUpRaisesAndLogsNobodyIn) {
    ServeStatus("version=7\r\nstatus=1");
    Server.Serve("/or3/dgusers.asp", TReply::Text("<html>Server Error</html>", 500));
    try {
        LoginCommunityUser(7, "Ann", Host);
        ADD_FAILURE() << "no error";
    } catch (const EUserReplyError& e) {
        EXPECT_EQ(e.what(), FormatText(LookUpErrorFormat, "500"));
    }
    EXPECT_EQ(Host.Shown, 0);
    EXPECT_FALSE(CurrentUser()->LoggedIn());
    // No event at all may fire, not even a log-off.
    EXPECT_TRUE(Changes.empty());
}

TEST_F(CommunityLoginTest, NoAccountRequestForGuestRestrictedOrOffline) {
    ServeStatus("version=7\r\nstatus=1\r\nrevision=0");
    ServeAccount("errcode=0\r\nid=7\r\nquestionID=1\r\nstatus=1");
    EXPECT_TRUE(LoginCommunityUser(0, "Guest", Host));
    EXPECT_EQ(AccountRequests(), 0u);

    // While this file is in place the community is restricted. It is removed below, since the
    // offline logins that follow would be refused otherwise.
    Dir.Write("Data/sysconfig.dat", "");
    ASSERT_TRUE(IsCommunityRestricted());
    // Counts requests to all pages, so a status request sent before the refusal would show up too.
    const size_t before = Server.Requests().size();
    EXPECT_FALSE(LoginCommunityUser(7, "Ann", Host));
    EXPECT_EQ(Prompter.Prompts.at(0).Text, RestrictedText);
    EXPECT_EQ(Server.Requests().size(), before) << "refused before any connection";
    std::filesystem::remove(Dir.Path() / "Data/sysconfig.dat");

    // Holding Ctrl makes this login an offline one. ServerState keeps that, so the next login gets
    // in with Ctrl released and still sends no request.
    Host.Ctrl = true;
    EXPECT_TRUE(LoginCommunityUser(9, "Zed", Host));
    Host.Ctrl = false;
    EXPECT_TRUE(LoginCommunityUser(7, "Ann", Host)) << "offline for the rest of the run";
    EXPECT_TRUE(OfflineMode(&ServerState));
    EXPECT_EQ(Server.Requests().size(), before);
    // The name comes from the account reply, and offline there is none.
    EXPECT_TRUE(CurrentUser()->FirstName().empty());
    // Id -1 stands for nobody and is refused even offline.
    EXPECT_FALSE(LoginCommunityUser(-1, "", Host));
}

TEST_F(CommunityLoginTest, AutoLoginMatchesLastUserWithoutCase) {
    ServeStatus("version=7\r\nstatus=1");
    ServeAccount("errcode=0\r\nid=7\r\nquestionID=1\r\nstatus=1");
    // AutoLoginCommunity() is not handed this object; it has to find Ann through the same data
    // folder.
    TCommunityUsers users(GetDataFolder(dfDiscussion));
    users.Add(7, "Ann");
    CurrentDesktop()->Options().LastUser = "ANN";
    EXPECT_TRUE(AutoLoginCommunity(Host));
    // The account reply has no screen name, and the name must have the stored spelling, not the
    // "ANN" of LastUser.
    EXPECT_EQ(CurrentUser()->ScreenName(), "Ann");
    EXPECT_EQ(Host.Dialogs, 0);
    CurrentDesktop()->Options().LastUser = "Guest";
    // A last user of Guest is not logged in automatically; the host's dialog is opened instead.
    EXPECT_FALSE(AutoLoginCommunity(Host));
    EXPECT_EQ(Host.Dialogs, 1);
}

TEST_F(CommunityLoginTest, AutoLoginUserIsFoundWithoutAnyRequest) {
    TCommunityUsers users(GetDataFolder(dfDiscussion));
    users.Add(7, "Ann");
    users.Add(9, "Bo");
    struct TCase {
        const char* LastUser;
        int32_t Found;  // -1: none
    };
    // Names match without regard to case, so "bO" finds Bo with id 9. Guest and an empty name find
    // nobody.
    const TCase cases[] = {{"bO", 9}, {"Ann", 7}, {"Guest", -1}, {"", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.LastUser);
        CurrentDesktop()->Options().LastUser = c.LastUser;
        const auto user = FindAutoLoginUser();
        EXPECT_EQ(user ? user->UserID : -1, c.Found);
    }
    EXPECT_TRUE(Server.Requests().empty());
}

TEST_F(CommunityLoginTest, LoginListRules) {
    TCommunityUsers users(GetDataFolder(dfDiscussion));
    TCommunityLoginList list;
    list.Fill(false, users);
    EXPECT_TRUE(list.Items().empty()) << "no guest for publishing, no users";
    EXPECT_EQ(list.PreselectIndex("Ann"), -1);
    EXPECT_FALSE(list.CanUpdateEmail(-1));
    EXPECT_FALSE(list.CanUpdateEmail(0));

    users.Add(7, "Ann");
    users.Add(9, "Bo");
    // With true the guest takes index 0 and moves the stored users down by one: Ann is 1 and Bo is
    // 2. The calls below mix list indexes and user ids, so mind which one each takes.
    list.Fill(true, users);
    ASSERT_EQ(list.Items().size(), 3u);
    EXPECT_EQ(list.Items()[0].Text, "Guest");
    EXPECT_EQ(list.Items()[0].UserID, 0);
    EXPECT_EQ(list.Items()[2].Text, "Bo");
    EXPECT_EQ(list.PreselectIndex("BO"), 2);
    // An unknown name falls back to the first entry; on the empty list above the answer was -1.
    EXPECT_EQ(list.PreselectIndex("Cy"), 0);
    EXPECT_EQ(list.IndexOfUser(7), 1);
    EXPECT_EQ(list.IndexOfUser(8), -1);
    EXPECT_EQ(list.Caption(0, 0), "Guest  (logged in)");
    // The second argument is the id of the logged-in user, not an index: 0 marks the guest and
    // leaves Ann plain, 7 marks Ann.
    EXPECT_EQ(list.Caption(1, 0), "Ann");
    EXPECT_EQ(list.Caption(1, 7), "Ann  (logged in)");
    EXPECT_FALSE(list.CanUpdateEmail(0)) << "the guest has no e-mail";
    EXPECT_TRUE(list.CanUpdateEmail(2));
    // Index 3 is one past the end and must give false.
    EXPECT_FALSE(list.CanUpdateEmail(3));
    EXPECT_FALSE(CanLogOff(-1));
    // The guest, id 0, can log off; -1 means nobody is logged in.
    EXPECT_TRUE(CanLogOff(0));
    list.Fill(false, users);
    EXPECT_EQ(list.Items()[0].Text, "Ann");
    EXPECT_EQ(NewScreenNameMessage(1), std::string(NewNameCreatedText) + ActivationNotSentText);
}

TEST_F(CommunityLoginTest, EmailUpdateTable) {
    struct TCase {
        const char* Name;
        const char* NewEmail;
        bool SendEmail;
        const char* UpdateReply;
        const char* ConfirmReply;
        std::vector<std::string> Actions;  // the requests, in order
        std::string Message;
    };
    // An address that differs only in case counts as unchanged and sends nothing unless a resend
    // is asked for. A failed update stops before the confirm request, while a failed confirm
    // changes just the second half of the message.
    const TCase cases[] = {
        {"unchanged", "A@B.org", false, "errcode=0", "errcode=0", {}, NoChangesText},
        {"unchanged, resend",
         "a@b.org",
         true,
         "errcode=0",
         "errcode=0",
         {"update", "confirm"},
         std::string(InfoUpdatedText) + ActivationSentText},
        {"changed", "c@d.org", false, "errcode=0", "errcode=0", {"update"}, InfoUpdatedText},
        {"update fails",
         "c@d.org",
         true,
         "errcode=3\r\nerrmsg=Busy",
         "errcode=0",
         {"update"},
         FormatText(UpdateFailedText, "Busy")},
        {"confirm fails",
         "c@d.org",
         true,
         "errcode=0",
         "errcode=2",
         {"update", "confirm"},
         std::string(InfoUpdatedText) + ActivationNotSentText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Server.Serve("/or3/dgusers.asp", [&c](const test::TRecordedRequest& r) {
            return TReply::Text(r.Query.rfind("action=update", 0) == 0 ? c.UpdateReply
                                                                       : c.ConfirmReply);
        });
        // The server's log keeps growing across rows, so the requests of this row start at this
        // index.
        const size_t before = AccountRequests();
        Prompter.Prompts.clear();
        TCommunityUserInfo info;
        info.ID = 7;
        info.Email = "a@b.org";
        // The result follows the update alone: a message that starts with InfoUpdatedText means
        // true, even when the confirm request failed.
        EXPECT_EQ(SendEmailUpdate(info, c.NewEmail, c.SendEmail, Host),
                  c.Message.rfind(InfoUpdatedText, 0) == 0);
        std::vector<std::string> actions;
        const auto requests = Server.RequestsTo("/or3/dgusers.asp");
        // Cuts the action out of each query: "action=" has 7 characters, so in
        // "action=update&id=7" the '&' at 13 leaves 13 - 7 = 6 characters, "update".
        for (size_t k = before; k < requests.size(); ++k)
            actions.push_back(requests[k].Query.substr(7, requests[k].Query.find('&') - 7));
        EXPECT_EQ(actions, c.Actions);
        if (!c.Actions.empty()) {
            EXPECT_NE(requests.at(before).Query.find("email=" + std::string(c.NewEmail)),
                      std::string::npos);
        }
        ASSERT_EQ(Prompter.Prompts.size(), 1u);
        EXPECT_EQ(Prompter.Prompts[0].Text, c.Message);
        EXPECT_EQ(Host.Shown, 0);
    }
}

// Takes the three ways out in turn: success, refusal by errcode and an exception over the bad id.
// Three busy texts with Shown at 0 mean that the box was opened and hidden on each.
TEST_F(CommunityLoginTest, EmailUpdateLookUpHidesItsBusyBoxOnEveryPath) {
    ServeStatus("version=7\r\nstatus=1");
    TCommunityUserInfo info;
    ServeAccount("errcode=0\r\nid=7\r\nemail=a@b\r\nquestionID=1\r\nstatus=1");
    EXPECT_TRUE(FetchAccountForEmailUpdate("Ann", info, Host));
    EXPECT_EQ(info.Email, "a@b");
    ServeAccount("errcode=1");
    EXPECT_FALSE(FetchAccountForEmailUpdate("Ann", info, Host));
    EXPECT_NE(UI.Calls.back().find(ValidateNameFailedText), std::string::npos);
    ServeAccount("errcode=0\r\nid=x7");
    EXPECT_THROW(FetchAccountForEmailUpdate("Ann", info, Host), EUserReplyError);
    EXPECT_EQ(Host.Shown, 0);
    EXPECT_EQ(Host.Busy.size(), 3u);
    EXPECT_EQ(Host.Busy.back(), GettingUserInfoText);
}

TEST_F(CommunityLoginTest, CommunityUsersRoundTripNonAsciiNames) {
    const std::string folder = GetDataFolder(dfDiscussion);
    {
        TCommunityUsers users(folder);
        // The escapes are the UTF-8 bytes of two umlauts. A hex escape takes in every hex digit
        // that follows, so the next letter must not be one; 'r' and 'l' are not.
        users.Add(7, "J\xc3\xb6rg M\xc3\xbcller");
        users.Add(12, "Ann");
    }
    TCommunityUsers users(folder);
    ASSERT_EQ(users.Count(), 2u);
    EXPECT_EQ(users.GetUser(0).GetScreenName(), "J\xc3\xb6rg M\xc3\xbcller");
    EXPECT_EQ(users.GetUser(0).UserID, 7);
    EXPECT_EQ(users.GetUser(1).EncodedName, EncodePassword("Ann"));
}

TEST_F(CommunityLoginTest, UserManagerQueriesAndPostBody) {
    EXPECT_EQ(TUserManager::BuildRequestURL(uaQuestions, {}, {}),
              Server.URL("/or3/dgusers.asp?action=questions"));
    // Names and values pair up by position. In a value a space becomes '+' and '&' becomes %26, as
    // a bare '&' would start a new parameter. A name without a value raises, as the next check
    // shows.
    EXPECT_EQ(TUserManager::BuildRequestURL(uaInfo, {upScreenName}, {"blue sky&x"}),
              Server.URL("/or3/dgusers.asp?action=info&screenname=blue+sky%26x"));
    EXPECT_THROW(TUserManager::BuildRequestURL(uaInfo, {upScreenName}, {}), EInternalException);

    Server.Serve("/or3/dgusers.asp", TReply::Text("errcode=0\r\ncount=2\r\nQuestionText1=Pet?\r\n"
                                                  "QuestionText2=City?"));
    TUserManager manager;
    const TQuestions questions = manager.GetQuestions();
    ASSERT_EQ(questions.size(), 2u);
    // Question numbers start at 1, as in the reply's keys, so the entry at index 1 has number 2.
    EXPECT_EQ(questions[1].Number, 2);
    EXPECT_EQ(questions[1].Text, "City?");
    Server.Serve("/or3/dgusers.asp", TReply::Text("errcode=0\r\ncount=0"));
    EXPECT_TRUE(manager.GetQuestions().empty());

    TCommunityUserInfo info;
    info.ID = 77;
    info.ScreenName = "blue sky";
    info.Email = "a&b@c";
    Server.Serve("/or3/dgusers.asp", TReply::Text("errcode=0"));
    EXPECT_TRUE(manager.ConfirmUser(info));
    EXPECT_TRUE(manager.UpdateEmail(info));
    auto requests = Server.RequestsTo("/or3/dgusers.asp");
    // The two calls above were the last to send, so confirm is next to last and update is last.
    // Confirm sends empty names as well; update sends just the id and the address.
    EXPECT_EQ(requests[requests.size() - 2].Query,
              "action=confirm&id=77&screenname=blue+sky&firstname=&lastname=&email=a%26b@c");
    EXPECT_EQ(requests.back().Query, "action=update&id=77&email=a%26b@c");

    Server.Serve("/or3/dgusers.asp", TReply::Text("", 500));
    // A failed request must leave the caller's string as it was.
    std::string status = "kept";
    EXPECT_FALSE(manager.GetStatus(77, status));
    EXPECT_EQ(status, "kept");

    Server.Serve("/or3/dgcreateuser.asp", TReply::Text("errcode=0\r\nid=78"));
    info.FirstName = "Bo";
    info.QuestionID = 2;
    info.Answer = "rex";
    EXPECT_TRUE(manager.CreateUser(info));
    // CreateUser() writes the id from the reply back into info, replacing 77.
    EXPECT_EQ(info.ID, 78);
    const auto post = Server.RequestsTo("/or3/dgcreateuser.asp").at(0);
    EXPECT_EQ(post.Method, "POST");
    // The body goes out without an id, which the server assigns. The last name, still empty, is
    // absent here, though the confirm query sent it as an empty field.
    EXPECT_EQ(post.Body, "screenname=blue+sky&firstname=Bo&email=a%26b@c&questionID=2&answer=rex");
    EXPECT_EQ(post.Header("Content-Type"), "application/x-www-form-urlencoded");

    auto down = ServerDown();
    EXPECT_FALSE(manager.CreateUser(info)) << "no connection: an empty reply";
}

}  // namespace
}  // namespace orinthe
