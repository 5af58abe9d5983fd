/*
 * Runs the installer step on a staged update in a temporary folder: new files, the list with their
 * digests, an old program and a versions file. RunUpdateInstaller is called directly with an ini
 * that names these places, and its exit code and the files it leaves are checked. The rule behind
 * most tests is all or nothing: either each listed file and the version number are new, or the old
 * state stands, if need be after RecoverInterruptedUpdate has read the journal of a killed run.
 */
#include "maintenance/Updates/Core/UpdateInstalls.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>

#include "foundation/Settings/IniFiles.h"
#include "maintenance/Updates/Core/UpdateDownloaders.h"
#include "maintenance/Updates/Core/Updates.h"
#include "maintenance/Updates/Core/UpdrellGlobals.h"
#include "platform/Clock.h"
#include "platform/Digests.h"
#include "platform/FileLocks.h"
#include "platform/Files.h"
#include "support/LocalTimes.h"
#include "support/TempDir.h"
#include "support/UserDateLocales.h"

namespace orinthe {
namespace {

class UpdateInstallsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetUpdrellLogFileName(Dir.Folder() + "Updrell.log");
        Dir.Write("Updates/NewFiles/Program/bin/a.txt", "new a");
        Dir.Write("Updates/NewFiles/Shared/s.txt", "new s");
        // The digests and the size 5 match the files written above, so the staged update verifies
        // unless a test changes it.
        Dir.Write("Updates/requiredfiles.txt", "0|bin/a.txt|5|" + platform::MD5Hex("new a") +
                                                   "\n2|s.txt|5|" + platform::MD5Hex("new s") +
                                                   "\n");
        Dir.Write("program/bin/a.txt", "old a");
        Dir.Write("versions.ini", "Orinthe2=170\nUpdrell2=5\n");
    }
    // The log name is global and would otherwise still point into the removed folder.
    void TearDown() override { SetUpdrellLogFileName(""); }
    // Describes the install to the installer. An empty lock names no instance to look for.
    // LibraryPath can stay empty because the list has no file of kind 1, and with WrittenVersion
    // empty the number from Version, 171, goes into the versions file.
    std::string WriteIni(const std::string& lock) {
        TIniFile ini;
        const std::pair<const char*, std::string> keys[] = {
            {"UpdatePath", Dir.Folder() + "Updates/"},
            {"ProgramPath", Dir.Folder() + "program/"},
            {"LibraryPath", ""},
            {"SharedPath", Dir.Folder() + "shared/"},
            {"Version", "171"},
            {"Mutex", lock},
            {"Run", ""},
            {"VersionFileName", Dir.Folder() + "versions.ini"},
            {"VersionFileKey", "Orinthe2"},
            {"WrittenVersion", ""}};
        for (const auto& [key, value] : keys) ini.WriteValue(kInstallerSection, key, value);
        return Dir.Write("updateinstaller.ini", ini.Text());
    }
    test::TTempDir Dir;
};

// The clock stands still at 14:07:09, so the two lines differ by locale only: day first with 24
// hours for de_DE, month first with PM for en_US. Both are appended to the same log.
TEST_F(UpdateInstallsTest, TheUpdateLogLinesBeginWithTheUsersDateAndTime) {
    platform::TManualClock clock;
    platform::TScopedClock useClock(clock);
    clock.SetNow(test::LocalTime(2024, 3, 5, 14, 7, 9));
    for (const char* locale : {"de_DE", "en_US"}) {
        test::TScopedDateLocale dates(locale);
        WriteUpdrellLog("step");
    }
    EXPECT_EQ(Dir.Read("Updrell.log"), "05.03.2024 14:07:09: step\n3/5/2024 2:07:09 PM: step\n");
}

TEST_F(UpdateInstallsTest, VerifiedFilesArePutInPlaceAndTheVersionWritten) {
    EXPECT_EQ(RunUpdateInstaller(WriteIni(""), std::chrono::milliseconds(0)), 0);
    EXPECT_EQ(Dir.Read("program/bin/a.txt"), "new a");
    EXPECT_EQ(Dir.Read("shared/s.txt"), "new s");
    EXPECT_EQ(Dir.Read("versions.ini"), "Orinthe2=171\nUpdrell2=5\n");
}

TEST_F(UpdateInstallsTest, NothingIsInstalledWhileTheProgramRunsOrAFileFailsItsCheck) {
    // Declared outside the table so that the lock taken in the first case is still held when the
    // installer runs.
    platform::TFileLock held;
    struct TCase {
        const char* name;
        // Called after SetUp has restored the files and before the installer starts, so its change
        // is what the installer finds.
        std::function<std::string()> prepare;  // answers the lock file
        int code;
    } cases[] = {
        {"lock held by a running instance",
         [&] {
             const std::string lock = Dir.Write("instance.lock", "");
             EXPECT_EQ(held.TryLock(lock), platform::TLockResult::lrTaken);
             return lock;
         },
         2},
        {"new file changed after its check",
         [&] {
             Dir.Write("Updates/NewFiles/Shared/s.txt", "tampered");
             return std::string();
         },
         1},
        {"new file missing",
         [&] {
             platform::RemoveFile(Dir.Folder() + "Updates/NewFiles/Shared/s.txt");
             return std::string();
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Called by hand to write the staged files and the old program again after the last case.
        // It deletes nothing, so a file that a case placed by mistake would still be found.
        SetUp();
        EXPECT_EQ(RunUpdateInstaller(WriteIni(c.prepare()), std::chrono::milliseconds(0)), c.code);
        // This file is listed first and is itself good, yet it stays old: one bad file in the list
        // stops the whole install.
        EXPECT_EQ(Dir.Read("program/bin/a.txt"), "old a");
        EXPECT_FALSE(platform::FileExists(Dir.Folder() + "shared/s.txt"));
        EXPECT_EQ(Dir.Read("versions.ini"), "Orinthe2=170\nUpdrell2=5\n");
    }
    // A file that cannot be placed (a folder holds its name) puts back the one placed before it.
    SetUp();
    // Writing a file below s.txt makes s.txt a folder that is not empty, so no file can take its
    // place. The failure comes after a.txt was placed, which makes this a test of the way back.
    Dir.Write("shared/s.txt/blocker", "x");
    EXPECT_EQ(RunUpdateInstaller(WriteIni(""), std::chrono::milliseconds(0)), 1);
    EXPECT_EQ(Dir.Read("program/bin/a.txt"), "old a");
    // The single entry is a.txt itself: the undo leaves no backup beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path() / "program/bin"),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_EQ(Dir.Read("versions.ini"), "Orinthe2=170\nUpdrell2=5\n");
    // A lock file left by a process that has ended does not hold the installer back, nor one
    // naming a running process that does not hold it.
    EXPECT_FALSE(InstanceLockHeld(Dir.Write("stale.lock", "999999999\n")));
    EXPECT_FALSE(InstanceLockHeld(Dir.Write("named.lock", std::to_string(getpid()) + "\n")));
    // A missing lock file and an empty name both count as not held, so neither blocks an install.
    EXPECT_FALSE(InstanceLockHeld(Dir.Folder() + "none.lock"));
    EXPECT_FALSE(InstanceLockHeld(""));
}

TEST_F(UpdateInstallsTest, AnInstallerKilledMidwayIsUndoneBeforeAnythingElse) {
    const std::string ini = WriteIni("");
    // The child's log is a pipe nobody reads: the line after its first file never gets out, so
    // it stops for good with one file placed, and is killed there.
    const std::string pipe = Dir.Folder() + "log.pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child has its own copy of the log name, so the parent keeps logging to the file. It
    // leaves with _exit, which skips the destructors and exit handlers that would otherwise clean
    // up the parent's folder or report test results twice.
    if (child == 0) {
        SetUpdrellLogFileName(pipe);
        ::_exit(RunUpdateInstaller(ini, std::chrono::milliseconds(0)));
    }
    // Waits up to 2000 times 10 ms, about 20 seconds, for the first file. The loop ends quietly on
    // a timeout, so the assertion after it is what reports one.
    for (int i = 0; i < 2000 && Dir.Read("program/bin/a.txt") != "new a"; ++i) ::usleep(10000);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_EQ(Dir.Read("program/bin/a.txt"), "new a");
    ASSERT_FALSE(platform::FileExists(Dir.Folder() + "shared/s.txt"));
    const std::string updates = Dir.Folder() + "Updates/";
    // The journal has to be on disk before the first file is replaced, since it is all that
    // recovery has to go by after a kill.
    ASSERT_TRUE(platform::FileExists(updates + "install.journal"));

    // The next start puts the old program back whole.
    EXPECT_TRUE(RecoverInterruptedUpdate(updates));
    EXPECT_EQ(Dir.Read("program/bin/a.txt"), "old a");
    EXPECT_FALSE(platform::FileExists(Dir.Folder() + "shared/s.txt"));
    EXPECT_EQ(Dir.Read("versions.ini"), "Orinthe2=170\nUpdrell2=5\n");
    EXPECT_FALSE(platform::FileExists(Dir.Folder() + "program/bin/a.txt.old-install"));
    EXPECT_FALSE(platform::FileExists(updates + "install.journal"));
    // Nothing is left to undo, so the second call answers false. The answer thus tells whether a
    // journal was dealt with.
    EXPECT_FALSE(RecoverInterruptedUpdate(updates));
    // A run after it installs everything and leaves no journal.
    EXPECT_EQ(RunUpdateInstaller(ini, std::chrono::milliseconds(0)), 0);
    EXPECT_EQ(Dir.Read("shared/s.txt"), "new s");
    EXPECT_EQ(Dir.Read("versions.ini"), "Orinthe2=171\nUpdrell2=5\n");
    EXPECT_FALSE(platform::FileExists(updates + "install.journal"));
    // The versions file is replaced with a backup as well, and a finished run removes it.
    EXPECT_FALSE(platform::FileExists(Dir.Folder() + "versions.ini.old-install"));
}

TEST_F(UpdateInstallsTest, AFinishedJournalOnlyLosesItsLinksAndADamagedOneIsAnError) {
    const std::string updates = Dir.Folder() + "Updates/";
    Dir.Write("program/bin/a.txt.old-install", "old a");
    // A journal starts with a state line, followed by lines of target, tab and backup. With the
    // state done, the new files are kept and only the backup goes.
    Dir.Write("Updates/install.journal", "orinthe update: done\n" + Dir.Folder() +
                                             "program/bin/a.txt\t" + Dir.Folder() +
                                             "program/bin/a.txt.old-install\n");
    EXPECT_TRUE(RecoverInterruptedUpdate(updates));
    EXPECT_EQ(Dir.Read("program/bin/a.txt"), "old a");
    EXPECT_FALSE(platform::FileExists(Dir.Folder() + "program/bin/a.txt.old-install"));

    Dir.Write("Updates/install.journal", "garbage\n");
    // A journal that cannot be read says nothing about which files were replaced, so recovery
    // throws and leaves it in place.
    EXPECT_THROW(RecoverInterruptedUpdate(updates), std::runtime_error);
    EXPECT_TRUE(platform::FileExists(updates + "install.journal"));
    // The installer refuses to work over it and installs nothing.
    EXPECT_EQ(RunUpdateInstaller(WriteIni(""), std::chrono::milliseconds(0)), 1);
    EXPECT_EQ(Dir.Read("program/bin/a.txt"), "old a");
}

}  // namespace
}  // namespace orinthe
