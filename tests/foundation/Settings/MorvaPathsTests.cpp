/*
 * Checks where the four library folders come from and how they are kept in the [Morva] section of
 * registry.ini. The folders are state shared by the whole program, so the fixture resets them
 * around each test and moves the registry into a temporary folder. InitMorvaPaths loads them, and
 * SetMorvaPath writes at once unless an update is open, in which case the outermost end writes.
 * UseShippedLibrary is asked after the load and fills in folders in memory without touching the
 * registry.
 */
#include "foundation/Settings/MorvaPaths.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/Environment.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using test::TTempDir;

class LibraryFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetMorvaPaths();
        // The registry is looked for in orinthe/registry.ini below this folder, which is the path
        // the two helpers use.
        Env.Variables["XDG_CONFIG_HOME"] = Dir.Folder() + "config";
    }
    void TearDown() override { ResetMorvaPaths(); }

    std::string Registry() { return Dir.Read("config/orinthe/registry.ini"); }
    bool RegistryExists() {
        return std::filesystem::exists(Dir.Path() / "config/orinthe/registry.ini");
    }

    TTempDir Dir;
    platform::TFakeEnvironment Env;
    platform::TScopedEnvironment Scoped{Env};
};

TEST_F(LibraryFolders, ReadsTheFourValuesAddingTheSlash) {
    Dir.Write("config/orinthe/registry.ini",
              "[Morva]\nSharedFolder=/srv/morva\nlibraryfolder=/srv/morva/Library/\n"
              "MyDocumentsFolder=\n");
    ASSERT_TRUE(InitMorvaPaths());
    EXPECT_EQ(GetMorvaPath(cpShared), "/srv/morva/");
    EXPECT_EQ(GetMorvaPath(cpLibrary), "/srv/morva/Library/");
    // An empty value and a missing one both give an empty path. Adding the slash here would turn
    // "no folder" into the root folder.
    EXPECT_EQ(GetMorvaPath(cpMyDocuments), "");
    EXPECT_EQ(GetMorvaPath(cpMyDownloads), "");
    EXPECT_EQ(SharedFolderPath("Products"), "/srv/morva/Products/");
    EXPECT_EQ(SharedFolderPath("Data/"), "/srv/morva/Data/");
    EXPECT_EQ(SharedFilePath("Cache", "kjv.svd"), "/srv/morva/Cache/kjv.svd");
}

// Files must never land in the working folder: before the folders are known, and for a shared
// folder that is no full path, there is no shared folder at all.
TEST_F(LibraryFolders, NoSharedFolderIsEverRelative) {
    ResetMorvaPaths();
    EXPECT_EQ(SharedFolderPath("Data"), "");
    EXPECT_EQ(SharedFilePath("Data", "booklist.xml"), "");
    Dir.Write("config/orinthe/registry.ini", "[Morva]\nSharedFolder=morva\n");
    // Loading succeeds, as the section is there; it is SharedFolderPath that turns down a folder
    // without a leading slash.
    ASSERT_TRUE(InitMorvaPaths());
    EXPECT_EQ(SharedFolderPath("Data"), "");
}

TEST_F(LibraryFolders, UnreadableRegistryLeavesTheFoldersAlone) {
    Dir.Write("config/orinthe/registry.ini", "[Morva]\nSharedFolder=/first\n");
    ASSERT_TRUE(InitMorvaPaths());
    // An empty file, one without the [Morva] section, and a damaged one. The last two name /x, so
    // any value taken from them would show in place of /first/.
    const std::string broken[] = {"", "[Other]\nSharedFolder=/x\n",
                                  "[Morva]\nSharedFolder=/x\n" + std::string(1, '\0')};
    for (const std::string& text : broken) {
        Dir.Write("config/orinthe/registry.ini", text);
        EXPECT_FALSE(InitMorvaPaths());
        EXPECT_EQ(GetMorvaPath(cpShared), "/first/");
    }
    std::filesystem::remove(Dir.Path() / "config/orinthe/registry.ini");
    // A missing file fails in the same way as an unreadable one.
    EXPECT_FALSE(InitMorvaPaths());
}

TEST_F(LibraryFolders, RegistryFileCanBeNamed) {
    // This name wins over XDG_CONFIG_HOME, which the fixture has set as well.
    Env.Variables["ORINTHE_REGISTRY"] = Dir.Folder() + "elsewhere.ini";
    EXPECT_EQ(MorvaPathsFileName(), Dir.Folder() + "elsewhere.ini");
    EXPECT_TRUE(SetMorvaPath(cpLibrary, "/lib"));
    // All four keys are written even if one was set; folders that are not known are stored as
    // empty values.
    EXPECT_EQ(Dir.Read("elsewhere.ini"),
              "[Morva]\nSharedFolder=\nLibraryFolder=/lib/\nMyDocumentsFolder=\n"
              "MyDownloadsFolder=\n");
}

TEST_F(LibraryFolders, SetWritesAtOnceKeepingOtherValues) {
    Dir.Write("config/orinthe/registry.ini", "[Morva]\nSharedFolder=/s/\nExtra=kept\n");
    ASSERT_TRUE(InitMorvaPaths());
    EXPECT_TRUE(SetMorvaPath(cpMyDownloads, "/dl"));
    // Extra is no folder of ours and keeps its place; keys the file lacked are added after it.
    EXPECT_EQ(Registry(),
              "[Morva]\nSharedFolder=/s/\nExtra=kept\nLibraryFolder=\nMyDocumentsFolder=\n"
              "MyDownloadsFolder=/dl/\n");
    // An empty path clears the folder and gets no slash.
    EXPECT_TRUE(SetMorvaPath(cpMyDownloads, ""));
    EXPECT_EQ(GetMorvaPath(cpMyDownloads), "");
}

TEST_F(LibraryFolders, AnUpdateWritesOnceAtItsOutermostEnd) {
    BeginMorvaPathsUpdate();
    BeginMorvaPathsUpdate();
    EXPECT_TRUE(SetMorvaPath(cpShared, "/install"));
    EXPECT_TRUE(SetMorvaPath(cpLibrary, "/install/Library"));
    // Two updates are open, so this inner end only brings the count from 2 to 1. It returns true
    // although nothing has been written.
    EXPECT_TRUE(EndMorvaPathsUpdate());
    EXPECT_FALSE(RegistryExists());
    EXPECT_TRUE(EndMorvaPathsUpdate());
    EXPECT_EQ(Registry(),
              "[Morva]\nSharedFolder=/install/\nLibraryFolder=/install/Library/\n"
              "MyDocumentsFolder=\nMyDownloadsFolder=\n");
    // With the file gone, any write by the empty update below would bring it back.
    std::filesystem::remove(Dir.Path() / "config/orinthe/registry.ini");
    BeginMorvaPathsUpdate();
    EXPECT_TRUE(EndMorvaPathsUpdate());
    EXPECT_TRUE(EndMorvaPathsUpdate());  // unbalanced: harmless
    EXPECT_FALSE(RegistryExists());
    EXPECT_TRUE(SetMorvaPath(cpShared, "/again"));  // the count stayed at 0: written at once
    EXPECT_TRUE(RegistryExists());
}

TEST_F(LibraryFolders, WriteFailuresAreReportedByTheResult) {
    Dir.Write("config", "a file where the folder should be");
    EXPECT_FALSE(SetMorvaPath(cpShared, "/s"));
    BeginMorvaPathsUpdate();
    // Inside an update nothing is written yet, so the failure shows in the result of the end call.
    SetMorvaPath(cpLibrary, "/l");
    EXPECT_FALSE(EndMorvaPathsUpdate());
}

TEST_F(LibraryFolders, DamagedRegistryIsNeverOverwritten) {
    const std::string damaged = "[Morva]\nSharedFolder=/s/\n" + std::string(2, '\0');
    Dir.Write("config/orinthe/registry.ini", damaged);
    // There was no InitMorvaPaths before this, so the write has to notice the damage by itself.
    EXPECT_FALSE(SetMorvaPath(cpShared, "/t"));
    EXPECT_EQ(Registry(), damaged);
}

// The library that ships with the program serves only while the registry names none.
TEST_F(LibraryFolders, TheShippedLibraryServesWhenTheRegistryNamesNone) {
    const std::string program = Dir.Folder() + "program/";
    const std::string user = Dir.Folder() + "user/";
    Env.Variables["ORINTHE_HOME"] = program;
    Env.Variables["ORINTHE_USER_HOME"] = user;
    const std::string shipped = program + "library/";
    // One state of the registry and the program folder, with the folders expected from it. Used is
    // the expected answer of UseShippedLibrary; Shared and Documents are compared only when it is
    // true.
    struct TCase {
        const char* Name;
        std::optional<std::string> Registry;  // none: no file
        bool Ships;
        bool Used;
        std::string Library, Shared, Documents;
    };
    const std::string damaged = "[Morva]\nSharedFolder=/s/\n" + std::string(2, '\0');
    // A damaged registry does not count as one that names no library, so the shipped one stays
    // unused. In the third case /home/d comes from the registry and gains its slash, while the
    // shared folder, which is not named, falls back to the user folder.
    const TCase cases[] = {
        {"no registry file", std::nullopt, true, true, shipped, user + "Shared/",
         user + "MyDocuments/"},
        {"no section", "[Other]\nx=1\n", true, true, shipped, user + "Shared/",
         user + "MyDocuments/"},
        {"the user's own folders stay beside it", "[Morva]\nMyDocumentsFolder=/home/d\n", true,
         true, shipped, user + "Shared/", "/home/d/"},
        {"a library named", "[Morva]\nLibraryFolder=/srv/lib\n", true, false, "/srv/lib/", "", ""},
        {"a damaged registry", damaged, true, false, "", "", ""},
        {"nothing ships", std::nullopt, false, false, "", "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one temporary folder and the program-wide paths, so leftovers of the
        // case before must go first.
        ResetMorvaPaths();
        std::filesystem::remove_all(Dir.Path() / "config");
        std::filesystem::remove_all(Dir.Path() / "program");
        if (c.Registry) Dir.Write("config/orinthe/registry.ini", *c.Registry);
        if (c.Ships) std::filesystem::create_directories(shipped);
        // The result is not checked because it differs by case: a missing or damaged registry
        // gives false, one with a [Morva] section true.
        InitMorvaPaths();
        EXPECT_EQ(UseShippedLibrary(), c.Used);
        EXPECT_EQ(IsShippedLibrary(), c.Used);
        EXPECT_EQ(GetMorvaPath(cpLibrary), c.Library);
        if (c.Used) {
            EXPECT_EQ(GetMorvaPath(cpShared), c.Shared);
            EXPECT_EQ(GetMorvaPath(cpMyDocuments), c.Documents);
            EXPECT_EQ(GetMorvaPath(cpMyDownloads), user + "MyDownloads/");
        }
        // Nothing is written to the registry.
        EXPECT_EQ(RegistryExists(), c.Registry.has_value());
        if (c.Registry) {
            EXPECT_EQ(Registry(), *c.Registry);
        }
    }
}

}  // namespace
}  // namespace orinthe
