#include "shell/Startup/Core/RestoreRestarts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/UserPrompts.h"

namespace orinthe {
namespace {

class TFakeRestartHost : public IRestartHost {
  public:
    bool CloseQuery() override { return Agree; }
    void DeleteRestoreFile() override { Deleted = true; }
    std::string StartDetached(const TRestartCommand& command) override {
        Started.push_back(command);
        return StartError;
    }
    void Terminate() override { Terminated = true; }

    bool Agree = true;
    std::string StartError;
    bool Deleted = false;
    bool Terminated = false;
    std::vector<TRestartCommand> Started;
};

TEST(RestoreRestart, TheRestarterGetsAnArgumentVector) {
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

TEST(RestoreRestart, RefusalsStartersAndAnswersDecide) {
    struct TCase {
        const char* Name;
        bool Agree;
        std::vector<TPromptAnswer> Answers;
        std::string StartError;
        TRestartResult Result;
        bool Deleted, Started, Terminated;
        std::vector<std::string> Prompts;
    };
    const std::string failed =
        "Orinthe was unable to restart automatically. Please manually shut down and restart "
        "Orinthe.\n\nError text: No such file or directory";
    const std::vector<TCase> cases = {
        {"all agree", true, {}, "", TRestartResult::rrRestarting, false, true, true, {}},
        {"a refusal, then No",
         false,
         {TPromptAnswer::paNo},
         "",
         TRestartResult::rrCancelled,
         true,
         false,
         false,
         {kRestoreCancelledQuestion, kRestoreCancelledMessage}},
        {"a refusal, then Yes",
         false,
         {TPromptAnswer::paYes},
         "",
         TRestartResult::rrKeptForNextStart,
         false,
         false,
         false,
         {kRestoreCancelledQuestion}},
        {"the starter fails",
         true,
         {},
         "No such file or directory",
         TRestartResult::rrStartFailed,
         false,
         true,
         false,
         {failed}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeRestartHost host;
        host.Agree = c.Agree;
        host.StartError = c.StartError;
        TRecordingPrompter prompter;
        prompter.Answers.assign(c.Answers.begin(), c.Answers.end());
        const TRestartCommand command = BuildRestartCommand("/p/", "/p/", "orinthe", 1);
        EXPECT_EQ(RestartForRestore(host, prompter, command), c.Result);
        EXPECT_EQ(host.Deleted, c.Deleted);
        EXPECT_EQ(!host.Started.empty(), c.Started);
        EXPECT_EQ(host.Terminated, c.Terminated);
        std::vector<std::string> prompts;
        for (const auto& p : prompter.Prompts) prompts.push_back(p.Text);
        EXPECT_EQ(prompts, c.Prompts);
    }
}

TEST(RestoreRestart, TheRestarterTakesOnlyAPlainProgramNameAndANumberedBrand) {
    struct TCase {
        std::vector<std::string> Args;
        bool Valid;
    };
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
        EXPECT_EQ(error.empty(), c.Valid);
        if (parsed) {
            EXPECT_EQ(parsed->ProgramFileName, c.Args[0]);
            EXPECT_EQ(parsed->Brand, c.Args[2]);
        }
    }
}

}  // namespace
}  // namespace orinthe
