/*
 * Reads the version block of the running program and checks its two parts: the fixed numbers and
 * the strings stored per translation. GetVersionInfo yields the block, and the other calls look
 * things up in it, raising EFileInfoError with a specific message when a part is absent. An empty
 * file name stands for the program itself. Other files give a null block, which
 * GetFileVersionRecord turns into an exception.
 */
#include "foundation/Program/FileInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/Program/ProgramVersion.h"
#include "foundation/Program/Versioning.h"
#include "platform/Environment.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

TEST(FileInfo, TheProgramBlockCarriesTheBuildVersion) {
    std::unique_ptr<TVersionInfo> block = GetVersionInfo("");
    ASSERT_TRUE(block);
    const TFixedFileInfo& fixed = GetFixedFileInfo(*block);
    EXPECT_EQ(fixed.Signature, kFixedFileInfoSignature);
    uint32_t high = 0, low = 0;
    ASSERT_TRUE(GetFileVersion("", high, low));
    EXPECT_EQ(fixed.FileVersionMS, high);
    EXPECT_EQ(fixed.FileVersionLS, low);
    // The major number fills the upper 16 bits and the minor the lower; the shift binds tighter
    // than the bitwise or.
    EXPECT_EQ(fixed.FileVersionMS, uint32_t{ProgramVersionMajor} << 16 | ProgramVersionMinor);

    uint32_t translation = GetTranslation(*block, 0);
    // String keys write the low half of the translation first, so 0x04B00409 becomes the prefix
    // "040904B0".
    EXPECT_EQ(translation & 0xFFFF, 0x0409u);
    EXPECT_EQ(translation >> 16, 0x04B0u);
    EXPECT_EQ(block->Strings.count("040904B0\\FileVersion"), 1u);
    EXPECT_EQ(GetFileInfoString(*block, translation, "FileVersion"), ProgramVersionText());
    EXPECT_EQ(GetFileInfoString(*block, translation, "MorvaFileVersion"), "5");
}

TEST(FileInfo, MissingPartsRaiseTheirMessages) {
    TVersionInfo empty;
    // Returns the exception text, or "no error" when nothing was raised, so a missing exception
    // shows up as a plain text mismatch. Exceptions of other types pass through.
    auto message = [](auto&& call) {
        try {
            call();
        } catch (const EFileInfoError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { GetFixedFileInfo(empty); }), "Fixed file info not available");
    EXPECT_EQ(message([&] { GetTranslation(empty, 0); }), "File info translations not available");
    std::unique_ptr<TVersionInfo> block = GetVersionInfo("");
    ASSERT_TRUE(block);
    // Translations are counted from 0, so index 1 asks for a second one.
    EXPECT_EQ(message([&] { GetTranslation(*block, 1); }), "Specified translation not available");
    EXPECT_EQ(message([&] { GetFileInfoString(*block, kProgramTranslation, "Comments"); }),
              "Specified file info string not available: Comments");
    // Only the high half differs from the program's translation, yet that is enough to miss the
    // string, and the message names the string without the translation.
    EXPECT_EQ(message([&] { GetFileInfoString(*block, 0x04E40409, "FileVersion"); }),
              "Specified file info string not available: FileVersion");
}

TEST(FileInfo, VersionRecordOfTheProgram) {
    TFixedFileInfo record = GetFileVersionRecord("");
    EXPECT_EQ(record.FileSubtype, kMorvaFileVersion);
    // The temporary block lives until the end of the full expression, so the reference into it is
    // still valid when the field is read.
    EXPECT_EQ(record.FileVersionMS, GetFixedFileInfo(*GetVersionInfo("")).FileVersionMS);
}

TEST(FileInfo, OtherFilesHaveNoVersion) {
    test::TTempDir dir;
    // Both files are empty, so the answer cannot come from their content: it depends on whether
    // the path is that of env.Executable.
    std::string program = dir.Write("bin/orinthe", "");
    std::string other = dir.Write("lib/other.so", "");
    platform::TFakeEnvironment env;
    env.Executable = program;
    platform::TScopedEnvironment useEnv(env);

    EXPECT_TRUE(GetVersionInfo(program));
    EXPECT_FALSE(GetVersionInfo(other));
    EXPECT_FALSE(GetVersionInfo(dir.Folder() + "missing"));
    EXPECT_EQ(GetFileVersionRecord(program).FileSubtype, kMorvaFileVersion);
    EXPECT_THROW(GetFileVersionRecord(other), EFileInfoError);
}

}  // namespace
}  // namespace orinthe
