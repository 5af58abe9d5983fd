/*
 * Drives TRegistrationWizardSteps without any window: the tests fill in its input, call Next,
 * Back, CheckName and FinishClick, and then read the page, texts and outcome. Look-ups and account
 * creation go as HTTP requests to the fixture's loopback server, whose replies are steered by the
 * fixture's members. The fake host does the work inside StartWork but holds back its completion,
 * so a test has to call Pump before the result shows. Whatever is checked between the two is the
 * state of a wizard whose work is still running.
 */
#include "community/Accounts/Core/RegistrationWizards.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>

#include "community/Accounts/Core/CommunityLogins.h"
#include "foundation/GlobalUtils.h"
#include "maintenancecore/Downloads/OnlineFixture.h"

namespace orinthe {
namespace {

using test::TRecordedRequest;
using test::TReply;

// Runs the work at once and hands its result back when the test pumps, as the GUI thread would.
class TFakeWizardHost : public IRegistrationWizardHost {
  public:
    void StartWork(const std::string& busyText, std::function<std::string()> work,
                   std::function<void(const std::string& message)> done) override {
        Works.push_back(busyText);
        const std::string message = work();
        // Both values are copied into the closure, because the parameter and the local are gone by
        // the time Pump runs it.
        Pending.push_back([done, message] { done(message); });
    }
    void Pump() {
        // Each entry is taken off the queue before it runs, so a completion that starts more work
        // only appends to the queue and is served by the same Pump.
        while (!Pending.empty()) {
            auto next = std::move(Pending.front());
            Pending.pop_front();
            next();
        }
    }
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    bool Confirm(const std::string&) override { return true; }
    // Calls back into the steps object, so Steps must be set before the wizard can ask for it.
    void GoNext() override { Steps->Next(); }
    bool ShowUsageAgreement() override {
        ++Agreements;
        return Agree;
    }
    void EndWizard(bool ok) override { Result = ok ? 1 : 0; }
    void Changed() override { ++Changes; }

    TRegistrationWizardSteps* Steps = nullptr;
    std::vector<std::string> Works, Messages;
    std::deque<std::function<void()>> Pending;
    int Agreements = 0, Changes = 0;
    int Result = -1;  // -1 open, 0 Cancel, 1 OK
    bool Agree = true;
};

// This account answers both as the taken name and as the existing user. Its questionID=2 selects
// "City?" from the fixture's questions, and the blank after Rex shows that stored answers are
// compared without it.
const char* const Account =
    "errcode=0\r\nid=41\r\nscreenname=Ann\r\nfirstname=Ann\r\nlastname=Lee\r\nemail=a@b.org\r\n"
    "questionID=2\r\nanswer=Rex \r\nstatus=1";

class RegistrationWizardTest : public test::OnlineFixture {
  protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        // The name is free for the first FreeLookUps look-ups, then taken, or with ErrorStatus
        // an error page.
        Server.Serve("/or3/dgusers.asp", [this](const TRecordedRequest& r) {
            // rfind with position 0 is a starts-with test: look-ups go on from here, and every
            // other query to this page gets ConfirmReply.
            if (r.Query.rfind("action=info", 0) == 0) {
                // With FreeLookUps = 1 the first look-up sees 0 < 1 and gets errcode=1, which the
                // wizard takes as a free name; the second sees 1 < 1 fail and gets the account or
                // the error page.
                if (LookUps++ < FreeLookUps) return TReply::Text("errcode=1\r\nerrmsg=unknown");
                if (ErrorStatus) return TReply::Text("<html>Server Error</html>", ErrorStatus);
                return TReply::Text(Account);
            }
            return TReply::Text(ConfirmReply);
        });
        Server.Serve("/or3/dgcreateuser.asp",
                     [this](const TRecordedRequest&) { return TReply::Text(CreateReply); });
        Host.Steps = &Steps;
        Steps.Show();
    }
    void FillInfo() {
        TRegistrationInput& input = Steps.Input();
        input.FirstName = "Bo";
        input.LastName = "Ek";
        input.Email = "  bo@ek.org ";
        input.Answer = "Tom";
        // An index into the question list, not a question's ID: 1 selects {2, "City?"}, which is
        // posted as questionID=2.
        input.QuestionIndex = 1;
    }
    // Intro, Info, Name (checked), Summary.
    void WalkNewRoad() {
        ASSERT_FALSE(Steps.Next());
        FillInfo();
        ASSERT_FALSE(Steps.Next());
        Steps.SetScreenName("Bo");
        Steps.CheckName();
        Host.Pump();
        ASSERT_TRUE(Steps.NameAvailable());
        ASSERT_FALSE(Steps.Next());
        ASSERT_EQ(Steps.Current(), rpSummary);
    }

    // Atomic, so that the reply handler and the test body may touch them from different threads.
    // The default of 1000 keeps names free in tests that don't lower it.
    std::atomic<int> LookUps{0};
    std::atomic<int> FreeLookUps{1000};
    std::atomic<int> ErrorStatus{0};
    std::string ConfirmReply = "errcode=0";
    std::string CreateReply = "errcode=0\r\nid=77";
    TFakeWizardHost Host;
    // Declared after Host because it is built with a reference to it; members are built in order
    // of declaration and destroyed in reverse.
    TRegistrationWizardSteps Steps{Host, {{1, "Pet?"}, {2, "City?"}}};
};

// The roads part at the intro, where NewName selects rpInfo or rpExistingName. rpSummary and
// rpQuestion each end a road, so going forward from either gives kWizardPastLast.
TEST_F(RegistrationWizardTest, PageOrderOfBothRoads) {
    EXPECT_FALSE(Steps.Buttons().BackEnabled) << "no way back from the intro";
    EXPECT_EQ(Steps.GetNextPage(rpIntro, TWizardDirection::wdForward), rpInfo);
    EXPECT_EQ(Steps.GetNextPage(rpInfo, TWizardDirection::wdForward), rpName);
    EXPECT_EQ(Steps.GetNextPage(rpName, TWizardDirection::wdForward), rpSummary);
    EXPECT_EQ(Steps.GetNextPage(rpSummary, TWizardDirection::wdForward), kWizardPastLast);
    EXPECT_EQ(Steps.GetNextPage(rpExistingName, TWizardDirection::wdBack), rpIntro);
    EXPECT_EQ(Steps.GetNextPage(rpQuestion, TWizardDirection::wdForward), kWizardPastLast);
    Steps.Input().NewName = false;
    EXPECT_EQ(Steps.GetNextPage(rpIntro, TWizardDirection::wdForward), rpExistingName);
    EXPECT_STREQ(TRegistrationWizardSteps::PageTitle(rpQuestion), "Secret Question");
    EXPECT_STREQ(TRegistrationWizardSteps::PageInfo(rpName), "Select a screen name");
}

TEST_F(RegistrationWizardTest, CanGoNextWithBlanks) {
    struct TCase {
        const char* First;
        const char* Last;
        const char* Email;
        const char* Answer;
        bool Next;
    };
    // After the complete first row, each row blanks one field; a lone space or tab counts as blank
    // just as an empty string does.
    const TCase cases[] = {
        {"Bo", "Ek", "b@e.org", "Tom", true}, {" ", "Ek", "b@e.org", "Tom", false},
        {"Bo", "", "b@e.org", "Tom", false},  {"Bo", "Ek", "\t", "Tom", false},
        {"Bo", "Ek", "b@e.org", "  ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.First) + "|" + c.Last + "|" + c.Email + "|" + c.Answer);
        Steps.Input() = {true, c.First, c.Last, c.Email, c.Answer, 0};
        EXPECT_EQ(Steps.CanGoNext(rpInfo), c.Next);
    }
    EXPECT_FALSE(Steps.CanGoNext(rpName)) << "not checked yet";
    EXPECT_FALSE(Steps.CanGoNext(rpExistingName));
    Steps.SetExistingScreenName("Ann");
    EXPECT_TRUE(Steps.CanGoNext(rpExistingName));

    // All fields are filled here, so the empty question list alone is what holds the wizard back.
    TRegistrationWizardSteps none(Host, {});
    none.Input() = {true, "Bo", "Ek", "b@e.org", "Tom", 0};
    EXPECT_TRUE(none.NoQuestions());
    EXPECT_FALSE(none.CanGoNext(rpInfo)) << "no secret question: no new name";
}

TEST_F(RegistrationWizardTest, AgreementDeclinedThenAcceptedOnce) {
    Host.Agree = false;
    // Next returns false both when it is refused and when the page changes, so only Current tells
    // the two apart.
    EXPECT_FALSE(Steps.Next());
    EXPECT_EQ(Steps.Current(), rpIntro);
    Host.Agree = true;
    EXPECT_FALSE(Steps.Next());
    EXPECT_EQ(Steps.Current(), rpInfo);
    Steps.Back();
    EXPECT_FALSE(Steps.Next());
    EXPECT_EQ(Host.Agreements, 2) << "asked again after a refusal, never after consent";
    Steps.Back();
    Steps.Input().NewName = false;
    EXPECT_FALSE(Steps.Next());
    EXPECT_EQ(Steps.Current(), rpExistingName);
    // Still 2, one refusal and one consent: the consent also holds for the other road.
    EXPECT_EQ(Host.Agreements, 2);
}

TEST_F(RegistrationWizardTest, CheckItAndEditsAfterIt) {
    FreeLookUps = 1;
    Steps.SetScreenName("Ann");
    Steps.CheckName();
    Host.Pump();
    EXPECT_TRUE(Steps.NameAvailable());
    EXPECT_EQ(Steps.ResultText(), NameAvailableText);
    EXPECT_EQ(Steps.HintText(), "");
    Steps.SetScreenName("Ann2");
    EXPECT_FALSE(Steps.CanGoNext(rpName)) << "an edit after the check";
    EXPECT_EQ(Steps.ResultText(), "");
    Steps.CheckName();
    Host.Pump();
    EXPECT_EQ(Steps.NameCheck(), TNameCheck::ncInUse);
    EXPECT_EQ(Steps.ResultText(), NameInUseText);
    EXPECT_EQ(Steps.HintText(), SelectAnotherNameText);
    EXPECT_EQ(Server.RequestsTo("/or3/dgusers.asp").back().Query, "action=info&screenname=Ann2");

    Steps.SetScreenName("Cy");
    Steps.CheckName();
    // The name changes between the look-up and its completion. The reply for "Cy" says taken, as
    // the one free look-up is used up, so ncNone proves that it was dropped rather than applied to
    // "Cyd".
    Steps.SetScreenName("Cyd");
    Host.Pump();
    EXPECT_EQ(Steps.NameCheck(), TNameCheck::ncNone) << "the answer for an older name";
    Steps.SetScreenName("");
    EXPECT_FALSE(Steps.CanCheckName());
    // Longer names are cut to 30 characters, not refused.
    Steps.SetScreenName(std::string(40, 'x'));
    EXPECT_EQ(Steps.ScreenName().size(), 30u);

    const TRgb red = NameCheckTint(TNameCheck::ncInUse);
    const TRgb green = NameCheckTint(TNameCheck::ncAvailable);
    EXPECT_GT(red.R, red.G);
    EXPECT_GT(green.G, green.R);
    EXPECT_EQ(RgbToHls(green).L, RgbToHls({192, 220, 192}).L);
}

TEST_F(RegistrationWizardTest, ExistingNameRoad) {
    Steps.Input().NewName = false;
    ASSERT_FALSE(Steps.Next());
    FreeLookUps = 1;
    Steps.SetExistingScreenName("Nobody");
    // Next only starts the look-up here; the page can change no earlier than Pump. An unknown name
    // shows the error and keeps the page, a known one leads on to the question.
    EXPECT_FALSE(Steps.Next());
    Host.Pump();
    EXPECT_TRUE(Steps.ExistingErrorVisible());
    EXPECT_EQ(Steps.Current(), rpExistingName);
    Steps.SetExistingScreenName("Ann");
    EXPECT_FALSE(Steps.ExistingErrorVisible());
    EXPECT_FALSE(Steps.Next());
    Host.Pump();
    ASSERT_EQ(Steps.Current(), rpQuestion);
    EXPECT_EQ(Steps.SecretQuestionText(), "Question: City?");

    Steps.SetSecretAnswer("cat");
    // No Pump is needed after this: the answer is compared with the account already fetched, so
    // the result is there at once.
    Steps.FinishClick();
    EXPECT_TRUE(Steps.AnswerErrorVisible());
    EXPECT_EQ(Host.Result, -1);
    Steps.SetSecretAnswer("rEX");
    EXPECT_FALSE(Steps.AnswerErrorVisible());
    Steps.FinishClick();
    EXPECT_EQ(Host.Result, 1) << "an answer in other case";
    EXPECT_EQ(Steps.Outcome(), roDone);
    EXPECT_EQ(Steps.Info().ID, 41);
    EXPECT_TRUE(Server.RequestsTo("/or3/dgcreateuser.asp").empty());
}

// Each new name is looked up twice, by CheckName and again by FinishClick. Free = 2 lets both find
// it free, while Free = 1 makes the second one fail, as if someone had taken the name in between.
// A failed confirmation still ends with OK, since the account exists by then; a failed creation
// ends with Cancel; a failed second look-up leaves the wizard open.
TEST_F(RegistrationWizardTest, NewNameFinishTable) {
    struct TCase {
        const char* Name;
        int Free;  // look-ups that find the name free
        const char* Create;
        const char* Confirm;
        int Result;
        uint8_t Outcome;
        std::string Message;  // empty: none
        int Error;            // the status of the look-ups after the free ones; 0: the account
    };
    const TCase cases[] = {
        {"created", 2, "errcode=0\r\nid=77", "errcode=0", 1, roDone, "", 0},
        {"mail failed", 2, "errcode=0\r\nid=77", "errcode=5", 1, roMailFailed, "", 0},
        {"create failed", 2, "errcode=9\r\nerrmsg=Full", "errcode=0", 0, roFailed,
         FormatText(RegisterFailedText, "Full"), 0},
        {"create failed without a reason", 2, "errcode=9", "errcode=0", 0, roFailed,
         FormatText(RegisterFailedText, NoReasonText), 0},
        {"taken before Finish", 1, "errcode=0\r\nid=77", "errcode=0", -1, roFailed,
         NameTakenSinceText, 0},
        {"an error page at Finish", 1, "errcode=0\r\nid=77", "errcode=0", -1, roFailed,
         FormatText(LookUpErrorFormat, "500"), 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The counter lives in the fixture and runs on across the cases, so without the reset
        // later cases would start with their free look-ups already spent.
        LookUps = 0;
        FreeLookUps = c.Free;
        ErrorStatus = c.Error;
        CreateReply = c.Create;
        ConfirmReply = c.Confirm;
        // The server's request list also grows from case to case, so the posts of one case are
        // counted as a difference.
        const size_t posts = Server.RequestsTo("/or3/dgcreateuser.asp").size();
        TFakeWizardHost host;
        TRegistrationWizardSteps steps(host, {{1, "Pet?"}, {2, "City?"}});
        host.Steps = &steps;
        steps.Show();
        ASSERT_FALSE(steps.Next());
        steps.Input() = {true, "Bo", "Ek", "  bo@ek.org ", "Tom ", 1};
        ASSERT_FALSE(steps.Next());
        EXPECT_EQ(steps.Input().Email, "bo@ek.org");
        steps.SetScreenName("Bo");
        steps.CheckName();
        host.Pump();
        ASSERT_FALSE(steps.Next());
        ASSERT_EQ(steps.Current(), rpSummary);
        EXPECT_EQ(steps.Summary().Question, "City?");
        steps.FinishClick();
        // The fake has already done the work at this point, but its completion is still pending,
        // and that is what keeps Finishing true.
        EXPECT_TRUE(steps.Finishing());
        EXPECT_FALSE(steps.CanGoNext(rpSummary)) << "one Finish at a time";
        EXPECT_EQ(host.Result, -1) << "open while the work runs";
        host.Pump();
        EXPECT_EQ(host.Result, c.Result);
        EXPECT_EQ(host.Messages, c.Message.empty() ? std::vector<std::string>{}
                                                   : std::vector<std::string>{c.Message});
        if (c.Result >= 0) {
            EXPECT_EQ(steps.Outcome(), c.Outcome);
        }
        if (c.Result == 1) {
            EXPECT_EQ(steps.Info().ID, 77);
        }
        const auto created = Server.RequestsTo("/or3/dgcreateuser.asp");
        // An account is posted only if the second look-up also found the name free: one post for
        // Free = 2, none for Free = 1.
        EXPECT_EQ(created.size() - posts, c.Free > 1 ? 1u : 0u);
        if (c.Free > 1) {
            // The blanks around the e-mail address and after "Tom" are gone from the posted body.
            EXPECT_EQ(
                created.back().Body,
                "screenname=Bo&firstname=Bo&lastname=Ek&email=bo@ek.org&questionID=2&answer=Tom");
        }
    }
}

TEST_F(RegistrationWizardTest, AnErrorPageOnCheckItLeavesTheNameUnchecked) {
    // With no free look-ups, the very first one already gets the error page.
    FreeLookUps = 0;
    for (int status : {404, 500}) {
        SCOPED_TRACE(status);
        ErrorStatus = status;
        Host.Messages.clear();
        Steps.SetScreenName("Bo");
        Steps.CheckName();
        Host.Pump();
        // An error page says nothing about the name, so it counts neither as free nor as in use,
        // and the user gets a message with the status instead.
        EXPECT_EQ(Steps.NameCheck(), TNameCheck::ncNone);
        EXPECT_FALSE(Steps.CanGoNext(rpName));
        EXPECT_EQ(Steps.ResultText(), "");
        EXPECT_EQ(Host.Messages,
                  std::vector<std::string>{FormatText(LookUpErrorFormat, std::to_string(status))});
    }
    EXPECT_TRUE(Server.RequestsTo("/or3/dgcreateuser.asp").empty());
}

TEST_F(RegistrationWizardTest, ATransportFailureIsShownAndKeepsThePage) {
    WalkNewRoad();
    // Kept in a variable so that it lives to the end of the test; the Finish and the later name
    // check both run under it.
    auto down = ServerDown();
    Steps.FinishClick();
    Host.Pump();
    EXPECT_EQ(Host.Result, -1);
    ASSERT_EQ(Host.Messages.size(), 1u);
    // Finishing has to be cleared on failure too, or the summary page could never be finished
    // again.
    EXPECT_FALSE(Steps.Finishing());
    Steps.SetScreenName("Bo");
    Steps.CheckName();
    Host.Pump();
    EXPECT_FALSE(Steps.NameAvailable());
}

}  // namespace
}  // namespace orinthe
