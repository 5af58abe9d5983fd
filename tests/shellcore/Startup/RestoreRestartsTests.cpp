/*
 * Runs the restart for a restore against a fake host and a prompter with scripted answers, and
 * checks the command line on both sides of the separate restarter. RestartForRestore asks the host
 * whether its windows may close; while one has a question open it returns rrWaiting and carries on
 * later from one of two callbacks left with the host. The test fires these through Answer, so it
 * can look at the state between the steps. BuildRestartCommand makes the arguments that
 * ParseRestarterArguments must accept, so a change to their form has to be made in both.
 */
#include "shell/Startup/Core/RestoreRestarts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/UserPrompts.h"

namespace orinthe {
namespace {

// Windows that agree, or ask their user (a refusal until the answer); the test answers for them.
class TFakeRestartHost : public IRestartHost {
  public:
    // Counts down one refusal for each asking window: with Asking = 2 the first two calls return
    // false and the third returns true.
    bool CloseQuery() override {
        ++Queries;
        if (Asking == 0) return true;
        --Asking;
        return false;
    }
    // Stores the callbacks without calling them, so nothing moves on until the test calls Answer.
    void WaitForCloseAnswers(std::function<void()> goOn, std::function<void()> refused) override {
        GoOn = std::move(goOn);
        Refused = std::move(refused);
    }
    void DeleteRestoreFile() override { Deleted = true; }
    // The command is recorded even when StartError is set, which is why the failing case expects
    // Started to be true and Terminated false. An empty return text means that the start worked.
    std::string StartDetached(const TRestartCommand& command) override {
        Started.push_back(command);
        return StartError;
    }
    void Terminate() override { Terminated = true; }

    // The window's answer: Save or Don't Save (true), Cancel (false).
    void Answer(bool goOn) {
        // The chosen callback is moved out and both slots are emptied before the call, because the
        // call may ask the next window and store a new pair. Clearing them afterwards would wipe
        // out that pair.
        auto call = std::exchange(goOn ? GoOn : Refused, {});
        GoOn = Refused = {};
        // A missing callback ends the helper here; calling an empty std::function would throw.
        ASSERT_TRUE(call);
        call();
    }

    int Asking = 0;  // windows that ask before they agree
    int Queries = 0;
    std::string StartError;
    bool Deleted = false;
    bool Terminated = false;
    std::vector<TRestartCommand> Started;
    std::function<void()> GoOn, Refused;
};

TEST(RestoreRestart, TheRestarterGetsAnArgumentVector) {
    // The first folder locates the restarter, the second becomes its working folder. The arguments
    // stay separate strings, so no shell quoting is involved.
    EXPECT_EQ(
        BuildRestartCommand("/opt/orinthe/", "/opt/orinthe/", "orinthe", 7),
        (TRestartCommand{
            "/opt/orinthe/orinthe-restart", {"orinthe", "ORINTHE", "brand=7"}, "/opt/orinthe/"}));
    // Installed: the restarter among the helpers, run in the program file's folder.
    EXPECT_EQ(
        BuildRestartCommand("/usr/lib/orinthe/", "/usr/bin/", "orinthe", 0),
        (TRestartCommand{
            "/usr/lib/orinthe/orinthe-restart", {"orinthe", "ORINTHE", "brand=0"}, "/usr/bin/"}));
}

TEST(RestoreRestart, TheRestartWaitsForEveryWindowsAnswer) {
    struct TCase {
        const char* Name;
        int Asking;                       // windows with a question of their own
        std::vector<bool> WindowAnswers;  // Save or Don't Save (true), Cancel (false)
        std::vector<TPromptAnswer> Answers;
        std::string StartError;
        // Deleted refers to the restore file. After a cancelled close, No deletes it and shows a
        // further message, while Yes keeps it and ends with the question alone.
        bool Deleted, Started, Terminated;
        std::vector<std::string> Prompts;
    };
    const std::string failed =
        "Orinthe was unable to restart automatically. Please manually shut down and restart "
        "Orinthe.\n\nError text: No such file or directory";
    const std::vector<TCase> cases = {
        {"all agree", 0, {}, {}, "", false, true, true, {}},
        {"two windows answer Save, Don't Save", 2, {true, true}, {}, "", false, true, true, {}},
        {"Cancel, then No",
         1,
         {false},
         {TPromptAnswer::paNo},
         "",
         true,
         false,
         false,
         {kRestoreCancelledQuestion, kRestoreCancelledMessage}},
        {"Save, then Cancel, then Yes",
         2,
         {true, false},
         {TPromptAnswer::paYes},
         "",
         false,
         false,
         false,
         {kRestoreCancelledQuestion}},
        {"the starter fails", 0, {}, {}, "No such file or directory", false, true, false, {failed}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeRestartHost host;
        host.Asking = c.Asking;
        host.StartError = c.StartError;
        TRecordingPrompter prompter;
        prompter.Answers.assign(c.Answers.begin(), c.Answers.end());
        const TRestartCommand command = BuildRestartCommand("/p/", "/p/", "orinthe", 1);
        const TRestartResult first = RestartForRestore(host, prompter, command);
        // With no asking window the whole restart, or its failure, is over before the call
        // returns, so rrWaiting is expected just for Asking above 0.
        EXPECT_EQ(first == TRestartResult::rrWaiting, c.Asking > 0);
        // For the answers {true, true} the second Answer finds a callback only because the first
        // one led to another refused CloseQuery and a new wait. No prompt and no start may happen
        // before the last answer is in.
        for (bool answer : c.WindowAnswers) {
            EXPECT_TRUE(prompter.Prompts.empty()) << "no restore box before the window's answer";
            EXPECT_TRUE(host.Started.empty());
            host.Answer(answer);
        }
        EXPECT_FALSE(host.GoOn || host.Refused) << "nothing waits any more";
        EXPECT_EQ(host.Deleted, c.Deleted);
        EXPECT_EQ(!host.Started.empty(), c.Started);
        EXPECT_EQ(host.Terminated, c.Terminated);
        std::vector<std::string> prompts;
        for (const auto& p : prompter.Prompts) {
            prompts.push_back(p.Text);
            EXPECT_TRUE(p.Later) << "every box opens without waiting";
        }
        EXPECT_EQ(prompts, c.Prompts);
    }
}

TEST(RestoreRestart, TheRestarterTakesOnlyAPlainProgramNameAndANumberedBrand) {
    struct TCase {
        std::vector<std::string> Args;
        bool Valid;
    };
    // Exactly three arguments pass: a bare file name without a path, the fixed word ORINTHE, and
    // "brand=" followed by a whole number that may be negative. One character after the number, as
    // in "brand=7;rm", refuses the lot.
    const std::vector<TCase> cases = {
        {{"orinthe", "ORINTHE", "brand=7"}, true},
        {{"orinthe", "ORINTHE", "brand=-1"}, true},
        {{"../bin/sh", "ORINTHE", "brand=7"}, false},
        {{"/bin/sh", "ORINTHE", "brand=7"}, false},
        {{"..", "ORINTHE", "brand=7"}, false},
        {{"", "ORINTHE", "brand=7"}, false},
        {{"orinthe", "OTHER", "brand=7"}, false},
        {{"orinthe", "ORINTHE", "brand="}, false},
        {{"orinthe", "ORINTHE", "brand=7;rm"}, false},
        {{"orinthe", "ORINTHE", "-brand=7"}, false},
        {{"orinthe", "ORINTHE"}, false},
        {{"orinthe", "ORINTHE", "brand=7", "x"}, false},
    };
    for (const TCase& c : cases) {
        std::string error;
        const auto parsed = ParseRestarterArguments(c.Args, error);
        EXPECT_EQ(parsed.has_value(), c.Valid) << c.Args[0] << " " << c.Args.back();
        // The error text and the result exclude each other: a refusal must explain itself, and a
        // success must leave the text empty.
        EXPECT_EQ(error.empty(), c.Valid);
        if (parsed) {
            EXPECT_EQ(parsed->ProgramFileName, c.Args[0]);
            // Brand keeps the whole argument, "brand=7", and not just the number.
            EXPECT_EQ(parsed->Brand, c.Args[2]);
        }
    }
}

}  // namespace
}  // namespace orinthe
