/*
 * Checks how folders are derived from environment variables and from the desktop's user-dirs.dirs
 * file. The tests put a fake environment in place through a scoped guard, so the results don't
 * depend on the machine, and the guard gives the real one back at its end.
 */
#include "platform/Environment.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace orinthe::platform {
namespace {

TEST(Environment, SystemEnvironmentKnowsTheProgramAndHome) {
    EXPECT_NE(ExecutablePath().find("test_platform"), std::string::npos);
    EXPECT_FALSE(HomeFolder().empty());
}

TEST(Environment, FakeReplacesAndRestores) {
    TFakeEnvironment fake;
    fake.Variables["ORINTHE_HOME"] = "/x";
    {
        TScopedEnvironment scoped(fake);
        EXPECT_EQ(GetEnv("ORINTHE_HOME"), "/x");
        // A variable that is not set reads as an empty string.
        EXPECT_EQ(GetEnv("UNSET_ANYWHERE"), "");
        EXPECT_EQ(ExecutablePath(), fake.Executable);
    }
    EXPECT_NE(&Environment(), static_cast<IEnvironment*>(&fake));
}

TEST(Environment, XdgFoldersIgnoreRelativeValues) {
    TFakeEnvironment fake;
    TScopedEnvironment scoped(fake);
    EXPECT_EQ(XdgFolder("XDG_DATA_HOME", "/.local/share"), "/home/tester/.local/share");
    // A relative value counts as unset and the default under the home folder is used; an absolute
    // one is taken without its trailing slash.
    fake.Variables["XDG_DATA_HOME"] = "rel";
    EXPECT_EQ(XdgFolder("XDG_DATA_HOME", "/.local/share"), "/home/tester/.local/share");
    fake.Variables["XDG_DATA_HOME"] = "/data/";
    EXPECT_EQ(XdgFolder("XDG_DATA_HOME", "/.local/share"), "/data");
}

TEST(Environment, DocumentsFolderReadsUserDirs) {
    test::TTempDir dir;
    TFakeEnvironment fake;
    fake.Variables["XDG_CONFIG_HOME"] = dir.Folder();
    TScopedEnvironment scoped(fake);
    // No user-dirs.dirs exists yet, so the home folder is the answer.
    EXPECT_EQ(DocumentsFolder(), "/home/tester");
    struct Case {
        const char* Line;
        const char* Expected;
    };
    const Case cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Documents\"", "/home/tester/Documents"},
        {"  XDG_DOCUMENTS_DIR=\"/abs/docs/\"\r", "/abs/docs"},
        {"XDG_DOCUMENTS_DIR=\"relative\"", "/home/tester"},
        {"XDG_DOCUMENTS_DIR=$HOME/unquoted", "/home/tester"},
        {"# XDG_DOCUMENTS_DIR=\"/commented\"", "/home/tester"},
    };
    for (const Case& c : cases) {
        // The file is rewritten for each case, so its content must be read anew at each call.
        dir.Write("user-dirs.dirs", std::string(c.Line) + "\n");
        EXPECT_EQ(DocumentsFolder(), c.Expected) << c.Line;
    }
}

}  // namespace
}  // namespace orinthe::platform
