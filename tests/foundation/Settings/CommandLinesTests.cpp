/*
 * Checks how switches are read from the command line as flags, as values and as plain words. Each
 * lookup goes through the current parameter list, ignores case and lets the first match decide.
 * The three kinds differ in what may follow the name: a flag takes any ending, a value needs "=",
 * and a plain switch must match as a whole.
 */
#include "foundation/Settings/CommandLines.h"

#include <gtest/gtest.h>

namespace orinthe {
namespace {

using Params = std::vector<std::string>;

TEST(CommandLines, SwitchFlags) {
    struct Case {
        Params Line;
        bool Default;
        bool Expected;
    };
    const Case cases[] = {
        {{"-dev+"}, false, true},
        {{"-DEV+"}, false, true},
        {{"-dev"}, false, false},
        {{"-dev"}, true, true},  // no suffix: the default
        {{"-dev-"}, true, false},
        {{"-devx"}, true, false},  // any other suffix is off
        {{}, true, true},
        {{"dev+"}, false, false},             // no "-": no switch
        {{"/dev+"}, false, false},            // "/" begins a path on Linux
        {{"-", "-d", "-dev+"}, false, true},  // too short or another switch: skipped
        {{"-devel", "-dev+"}, false, false},  // the first that begins with the name wins
        {{"/home/u/dev+.html", "-dev+"}, false, true},
    };
    for (const Case& c : cases) {
        // Puts this case's parameters in place for one round of the loop.
        TScopedCommandLine line(c.Line);
        EXPECT_EQ(GetSwitchFlag("dev", c.Default), c.Expected)
            << ::testing::PrintToString(c.Line) << " default " << c.Default;
    }
}

TEST(CommandLines, RestartNowReadsAsTheFlagRestartOff) {
    TScopedCommandLine line({"-restartnow"});
    // "restartnow" begins with "restart", and the rest, "now", is not "+". The flag is therefore
    // off although the default is true.
    EXPECT_FALSE(GetSwitchFlag("restart", true));
    EXPECT_FALSE(HasSwitch("restart"));
}

TEST(CommandLines, SwitchValues) {
    struct Case {
        Params Line;
        const char* Expected;
    };
    // The "-" is optional here, unlike for flags. An empty value gives the default and ends the
    // search, and the value begins after the first "=", so "a=b" stays whole.
    const Case cases[] = {
        {{"-brand=120"}, "120"},
        {{"BRAND=120"}, "120"},
        {{"-brand="}, "default"},
        {{"brand="}, "default"},
        {{"-brand=", "-brand=7"}, "default"},  // the first match decides
        {{"/brand=120"}, "default"},
        {{"-brandx=1", "-brand=a=b"}, "a=b"},
        {{"-brand"}, "default"},
        {{}, "default"},
    };
    for (const Case& c : cases) {
        TScopedCommandLine line(c.Line);
        EXPECT_EQ(GetSwitchValue("brand", "default"), c.Expected)
            << ::testing::PrintToString(c.Line);
    }
}

TEST(CommandLines, PlainSwitches) {
    TScopedCommandLine line({"-NS", "savecache", "-", "-nsc", "/hd", "--authoring"});
    EXPECT_TRUE(HasSwitch("ns"));
    EXPECT_TRUE(HasSwitch("SaveCache"));
    // A lone "-" is compared as it stands. From longer parameters one "-" is taken off, so
    // "--authoring" does not match "authoring".
    EXPECT_TRUE(HasSwitch("-"));
    EXPECT_FALSE(HasSwitch("hd"));
    EXPECT_FALSE(HasSwitch("authoring"));
    EXPECT_FALSE(HasSwitch("n"));
}

TEST(CommandLines, ArgumentsAfterTheProgramName) {
    // The parameters are shared by the whole process, so the old ones are kept and put back at the
    // end. EXPECT lets the test reach that last line even after a failure.
    Params saved = GetCommandLineParams();
    const char* argv[] = {"/usr/bin/orinthe", "-dev+", "file.html"};
    SetCommandLine(3, argv);
    EXPECT_EQ(GetCommandLineParams(), (Params{"-dev+", "file.html"}));
    SetCommandLineParams(saved);
}

}  // namespace
}  // namespace orinthe
