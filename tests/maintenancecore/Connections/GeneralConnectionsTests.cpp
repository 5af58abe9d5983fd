/*
 * Checks the decision whether the program may go online, made from the stored connection type, the
 * -nsc switch and a test request to the server. The fixture's UI turns dialogs into strings in
 * UI.Calls and its Server keeps the requests it received. A test therefore sets the settings,
 * makes the call and compares both the answer and the exact order of notices. Calls and requests
 * accumulate, so tests that call more than once clear the list or count from a baseline.
 */
#include "maintenance/Connections/Core/GeneralConnections.h"

#include <gtest/gtest.h>

#include <thread>

#include "maintenancecore/Downloads/OnlineFixture.h"
#include "engine/UserPrompts.h"
#include "foundation/Settings/CommandLines.h"

namespace orinthe {
namespace {

using test::TReply;

// Built from the constant in the header, so a new wording of the busy text needs no change here.
// The texts below are literals and fail when the wording changes.
const std::string kBusy = std::string("busy: ") + CheckingServerText;
const std::string kOffline =
    "offline: The Orinthe servers appear to be offline. Please try again later.";
const std::string kNotConfigured = "message: Orinthe has not been configured for Internet access.";
const std::string kReason = "Orinthe is ready to start downloading the books.";

class ConnectionPolicy : public test::OnlineFixture {};

// One row holds the inputs Type, Nsc and ServerUp, then the expected Answer and the complete list
// of Calls. An empty list means that the user sees nothing.
struct TPolicyCase {
    uint8_t Type;
    bool Nsc;
    bool ServerUp;
    bool Answer;
    std::vector<std::string> Calls;
};

// For types 0 to 2, -nsc answers true without a test, even with the server down; otherwise the
// server decides. Type 3 refuses before either counts: {3, true, true} still gives false and
// kNotConfigured alone.
TEST_F(ConnectionPolicy, TypeSwitchAndServerDecide) {
    const TPolicyCase cases[] = {
        {0, false, true, true, {kBusy, "idle"}},
        {0, false, false, false, {kBusy, "idle", kOffline}},
        {0, true, true, true, {}},
        {0, true, false, true, {}},
        {1, false, true, true, {kBusy, "idle"}},
        {1, false, false, false, {kBusy, "idle", kOffline}},
        {1, true, false, true, {}},
        {2, false, true, true, {kBusy, "idle"}},
        {2, false, false, false, {kBusy, "idle", kOffline}},
        {2, true, false, true, {}},
        {3, false, true, false, {kNotConfigured}},
        {3, false, false, false, {kNotConfigured}},
        {3, true, true, false, {kNotConfigured}},
    };
    for (const auto& c : cases) {
        // Every row must give the same result for both values of ask.
        for (bool ask : {false, true}) {
            SCOPED_TRACE(testing::Message() << "type " << int(c.Type) << " nsc " << c.Nsc << " up "
                                            << c.ServerUp << " ask " << ask);
            Settings().ConnectionType = c.Type;
            // Held until the end of the iteration. Rows with the server up follow rows with it
            // down, so the outage must not outlive its own row.
            test::TScopedServer server = c.ServerUp ? test::TScopedServer{} : ServerDown();
            TScopedCommandLine line(c.Nsc ? std::vector<std::string>{"-nsc"}
                                          : std::vector<std::string>{});
            UI.Calls.clear();
            size_t requests = Server.Requests().size();

            EXPECT_EQ(EnsureInternetConnection(kReason, ask), c.Answer);
            EXPECT_EQ(UI.Calls, c.Calls);
            // A request is counted only if the test runs and also arrives: type 0 without -nsc
            // adds 1 with the server up and 0 with it down.
            bool tested = c.Type != 3 && !c.Nsc && c.ServerUp;
            EXPECT_EQ(Server.Requests().size(), requests + (tested ? 1 : 0));
        }
    }
}

TEST_F(ConnectionPolicy, ServerTestIsAHeadOfTheProductFolder) {
    // Asserted, because the first element is read below and must exist.
    ASSERT_TRUE(TestServerConnection());
    ASSERT_EQ(Server.Requests().size(), 1u);
    EXPECT_EQ(Server.Requests()[0].Method, "HEAD");
    EXPECT_EQ(Server.Requests()[0].Path, "/or3/");
}

TEST_F(ConnectionPolicy, AnyAnswerMeansReachableButSilenceDoesNot) {
    // A status of 500 still proves that the server can be reached; the test looks for an answer,
    // not for success.
    Server.Serve("/or3/", TReply::Text("gone", 500));
    EXPECT_TRUE(TestServerConnection());

    SetServerTestTimeout(std::chrono::milliseconds(300));
    // The answer comes after 3000 ms, ten times the timeout. The limit of 2500 ms lies between the
    // two, so it holds only if the call gives up by itself instead of waiting for the late reply.
    Server.Serve("/or3/", [](const test::TRecordedRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        return TReply::Text("late");
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(TestServerConnection());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
}

TEST_F(ConnectionPolicy, DialUpAndAOLWriteTheirStartupLines) {
    for (uint8_t type : {1, 2}) {
        // Removed in each pass, so that the second type is not compared with lines left by the
        // first.
        RemoveLogFile("startup.log");
        Settings().ConnectionType = type;
        EXPECT_TRUE(EnsureInternetConnection(kReason, false));
        EXPECT_EQ(Dir.Read("startup.log"), "AOL or Dialup\nConnected = True\n");
    }
    EXPECT_EQ(GetAOLProgramPath(), "");
}

// InetConfig is looked at again once the settings close. Still false, the call fails without a
// request; set meanwhile, it goes on to the usual server test.
TEST_F(ConnectionPolicy, UnconfiguredConnectionOpensTheSettingsFirst) {
    Settings().InetConfig = false;
    EXPECT_FALSE(EnsureInternetConnection(kReason, true));
    const std::string prompt = "message: " + kReason +
                               "\r\n\r\nThis feature requires an active Internet connection. "
                               "Click OK below to indicate what type of connection you have.";
    EXPECT_EQ(UI.Calls, (std::vector<std::string>{prompt, "settings"}));
    EXPECT_TRUE(Server.Requests().empty());

    // The user chooses a connection in the settings: the policy goes on.
    UI.Calls.clear();
    // Runs while the settings are open, so the flag changes in the middle of the call below.
    UI.OnSettings = [] { Settings().InetConfig = true; };
    EXPECT_TRUE(EnsureInternetConnection(kReason, true));
    EXPECT_EQ(UI.Calls, (std::vector<std::string>{prompt, "settings", kBusy, "idle"}));
}

TEST_F(ConnectionPolicy, OfflineNoticeLinkOpensTheSettings) {
    test::TScopedServer down = ServerDown();
    UI.OfflineOptionsClicked = true;
    // Opening the settings from the notice does not start a second attempt: the answer stays false
    // and no further kBusy follows.
    EXPECT_FALSE(EnsureInternetConnection(kReason, false));
    EXPECT_EQ(UI.Calls, (std::vector<std::string>{kBusy, "idle", kOffline, "settings"}));
}

TEST_F(ConnectionPolicy, DeniedNoticeOncePerRun) {
    EXPECT_EQ(CheckInternetAllowed("Downloads"), InternetAllowed);
    EXPECT_TRUE(UI.Calls.empty());

    Settings().ConnectionType = 3;
    // The second call gives the same refusal but adds no notice, so the list below holds one entry
    // for two calls.
    EXPECT_EQ(CheckInternetAllowed("Downloads"), InternetDeniedClosed);
    EXPECT_EQ(CheckInternetAllowed("Downloads"), InternetDeniedClosed);
    EXPECT_EQ(UI.Calls, (std::vector<std::string>{"denied: Downloads"}));

    // The memory of the shown notice outlasts the calls. Without the reset the notice would stay
    // away, and with it the user's way to the settings.
    ResetConnectionNotices();
    UI.Calls.clear();
    UI.DeniedConfigure = true;
    EXPECT_EQ(CheckInternetAllowed("Downloads"), InternetDeniedConfigure);
    EXPECT_EQ(UI.Calls, (std::vector<std::string>{"denied: Downloads", "settings"}));
}

TEST_F(ConnectionPolicy, ConfirmOffersTheChoiceOnlyWhenItMayAsk) {
    EXPECT_EQ(ConfirmInternetConnection(kReason, 7, true), ConnectionConfirmed);

    test::TScopedServer down = ServerDown();
    UI.Calls.clear();
    // The scripted choice decides the result: TryNextInterval becomes ConnectionSkipInterval and
    // TryNextRun becomes ConnectionSkipThisRun.
    UI.RequiredChoice = TConnectionChoice::TryNextInterval;
    EXPECT_EQ(ConfirmInternetConnection(kReason, 7, true), ConnectionSkipInterval);
    EXPECT_EQ(UI.Calls.back(), "required: " + kReason + " | 7");
    UI.RequiredChoice = TConnectionChoice::TryNextRun;
    EXPECT_EQ(ConfirmInternetConnection(kReason, 7, true), ConnectionSkipThisRun);

    UI.Calls.clear();
    // With false as the last argument no choice is offered, and a failed connection falls back to
    // skipping this run.
    EXPECT_EQ(ConfirmInternetConnection(kReason, 7, false), ConnectionSkipThisRun);
    EXPECT_EQ(UI.Calls, (std::vector<std::string>{kBusy, "idle", kOffline}));

    // Type none has said why already: no choice.
    Settings().ConnectionType = 3;
    UI.Calls.clear();
    EXPECT_EQ(ConfirmInternetConnection(kReason, 7, true), ConnectionSkipThisRun);
    EXPECT_EQ(UI.Calls, (std::vector<std::string>{kNotConfigured}));
}

TEST_F(ConnectionPolicy, InternetErrorKeepsTheDefaultHelpPage) {
    // An empty page name is replaced by errorhelp; a given one is passed on unchanged.
    ShowInternetError("Timed out", "");
    ShowInternetError("Refused", "proxyhelp");
    EXPECT_EQ(UI.Calls, (std::vector<std::string>{"error: Timed out | errorhelp",
                                                  "error: Refused | proxyhelp"}));
}

TEST_F(ConnectionPolicy, WithoutADialogTheNoticesGoToThePrompter) {
    SetConnectionUI(nullptr);
    // Declared before the scope object that refers to it, so it is destroyed after it.
    TRecordingPrompter prompter;
    TScopedUserPrompter scoped(prompter);
    test::TScopedServer down = ServerDown();
    EXPECT_FALSE(EnsureInternetConnection(kReason, false));
    ASSERT_EQ(prompter.Prompts.size(), 1u);
    EXPECT_EQ(prompter.Prompts[0].Text,
              "The Orinthe servers appear to be offline. Please try again later.\r\n\r\nIf this "
              "problem persists, you may need to adjust your Internet connection options.");
}

}  // namespace
}  // namespace orinthe
