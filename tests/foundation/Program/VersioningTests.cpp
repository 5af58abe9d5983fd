/*
 * Checks the program's version as two 32-bit halves and as dotted text, and that a file other than
 * the program has none.
 */
#include "foundation/Program/Versioning.h"

#include <gtest/gtest.h>

#include "foundation/Program/ProgramVersion.h"
#include "platform/Environment.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

TEST(Versioning, ProgramVersionIsFourZeroZeroZero) {
    uint32_t high = 0, low = 0;
    ASSERT_TRUE(GetFileVersion("", high, low));
    EXPECT_EQ(high, 0x00040000u);
    EXPECT_EQ(low, 0u);
    EXPECT_EQ(ProgramVersionText(), "4.0.0.0");
}

TEST(Versioning, TextOfTheTwoHalves) {
    // Each half holds two 16-bit numbers, upper one first: 0x00040001 gives 4 and 1, and
    // 0x00000025 gives 0 and 37.
    EXPECT_EQ(FileVersionText(0x00040001, 0x00000025), "4.1.0.37");
    EXPECT_EQ(FileVersionText(0xFFFFFFFF, 0x00030002), "65535.65535.3.2");
}

TEST(Versioning, OnlyTheProgramFileHasAVersion) {
    test::TTempDir dir;
    std::string program = dir.Write("bin/orinthe", "");
    std::string other = dir.Write("lib/other.so", "");
    platform::TFakeEnvironment env;
    env.Executable = program;
    platform::TScopedEnvironment useEnv(env);

    uint32_t high = 0, low = 0;
    // The detour through ".." names the same file, so paths are not compared as plain text.
    EXPECT_TRUE(GetFileVersion(dir.Folder() + "bin/../bin/orinthe", high, low));
    EXPECT_EQ(GetFileVersionText(program), "4.0.0.0");
    EXPECT_FALSE(GetFileVersion(other, high, low));
    // Without a version the text is empty; no error is raised.
    EXPECT_EQ(GetFileVersionText(other), "");
    EXPECT_EQ(GetFileVersionText(dir.Folder() + "missing"), "");
}

}  // namespace
}  // namespace orinthe
