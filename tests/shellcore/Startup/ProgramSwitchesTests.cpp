/*
 * Checks the text side of the program switches: which parameters ask for information instead of a
 * normal start, and what the version line and help text say. The request is looked up in a plain
 * list of parameters, so no process has to be started. The help test walks the table from
 * ProgramSwitches, so a switch added there without reaching UsageText fails here.
 */
#include "shell/Startup/Core/ProgramSwitches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Program/ProgramVersion.h"

namespace orinthe {
namespace {

TEST(ProgramSwitches, VersionAndHelpAreFoundAmongTheParameters) {
    struct TCase {
        std::vector<std::string> Params;
        TInfoRequest Request;
    };
    // A request must match a whole parameter: "--versions" and "-version" both give irNone. Its
    // position is free, as "--help" behind "-brand=3" shows.
    const TCase cases[] = {
        {{}, TInfoRequest::irNone},
        {{"--version"}, TInfoRequest::irVersion},
        {{"-brand=3", "--help"}, TInfoRequest::irHelp},
        {{"-h"}, TInfoRequest::irHelp},
        {{"--help", "--version"}, TInfoRequest::irHelp},
        // Program switches and look-alikes start the program.
        {{"-hd", "-version", "--versions", "-r=resources"}, TInfoRequest::irNone},
    };
    for (const TCase& c : cases) {
        const auto params = ::testing::PrintToString(c.Params);
        EXPECT_EQ(FindInfoRequest(c.Params), c.Request) << params;
    }
}

TEST(ProgramSwitches, TheVersionLineAndTheHelpText) {
    const std::string version =
        std::to_string(ProgramVersionMajor) + "." + std::to_string(ProgramVersionMinor) + "." +
        std::to_string(ProgramVersionRelease) + "." + std::to_string(ProgramVersionBuild);
    EXPECT_EQ(VersionLine(), "orinthe " + version);
    const std::string help = UsageText();
    // Searching backwards from position 0 can match at index 0 alone, so this is a test for a
    // prefix.
    EXPECT_EQ(help.rfind("Usage: orinthe", 0), 0u);
    // The two leading spaces tie the match to an indented entry, so a form quoted directly after a
    // single space elsewhere does not count.
    for (const TSwitchHelp& s : ProgramSwitches())
        EXPECT_NE(help.find(std::string("  ") + s.Form), std::string::npos) << s.Form;
    for (const char* form : {"-r=<folder>", "-brand=<id>", "-restart+", "-dev+", "-iemenu+", "--version"})
        EXPECT_NE(help.find(form), std::string::npos) << form;
}

}  // namespace
}  // namespace orinthe
