// The exclusive file lock: one holder whatever path names the file, free once the holder ends
// (also when killed), never inherited by a program the holder starts.
#include "platform/FileLocks.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/TempDir.h"

// The system headers need not declare this, and posix_spawnp needs it to give the helper the
// test's own environment.
extern char** environ;

namespace orinthe::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class FileLockTest : public ::testing::Test {
  protected:
    FileLockTest() {
        fs::create_directories(Dir.Path() / "user");
        fs::create_symlink(Dir.Path() / "user", Dir.Path() / "link");
        fs::create_directories(Dir.Path() / "elsewhere");
    }
    // The path goes through the real folder; the constructor's link gives a second way to the same
    // file.
    std::string Lock() const { return Dir.Folder() + "user/instance.lock"; }
    // Waits for a condition another process brings about.
    template <class F>
    static bool Eventually(F condition) {
        // Up to 400 tries 10 ms apart, so it gives up after about four seconds.
        for (int i = 0; i < 400; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    test::TTempDir Dir;
};

TEST_F(FileLockTest, OneHolderWhateverPathNamesTheFile) {
    TFileLock first;
    ASSERT_EQ(first.TryLock(Lock()), TLockResult::lrTaken);
    EXPECT_TRUE(first.Locked());
    EXPECT_TRUE(FileLockHeld(Lock()));
    for (const std::string& spelling :
         {Lock(), Dir.Folder() + "link/instance.lock", Dir.Folder() + "user//./instance.lock",
          Dir.Folder() + "elsewhere/../user/instance.lock"}) {
        SCOPED_TRACE(spelling);
        // A fresh lock object in the same process must be refused too, so the lock cannot be one
        // that a process merely shares with itself.
        TFileLock second;
        EXPECT_EQ(second.TryLock(spelling), TLockResult::lrHeld);
        EXPECT_FALSE(second.Locked());
    }
    // A file of the same name in another folder is another lock.
    TFileLock namesake;
    EXPECT_EQ(namesake.TryLock(Dir.Folder() + "elsewhere/instance.lock"), TLockResult::lrTaken);
    first.Unlock();
    EXPECT_FALSE(FileLockHeld(Lock()));
    // Taken through the link this time, after the first holder let go.
    TFileLock later;
    EXPECT_EQ(later.TryLock(Dir.Folder() + "link/instance.lock"), TLockResult::lrTaken);
}

TEST_F(FileLockTest, FailuresAndMissingFilesAreToldApart) {
    TFileLock lock;
    EXPECT_EQ(lock.TryLock(Dir.Folder() + "no/such/folder/instance.lock"), TLockResult::lrFailed);
    EXPECT_NE(lock.Error().find("no/such/folder"), std::string::npos);
    EXPECT_FALSE(FileLockHeld(Dir.Folder() + "none.lock"));
    EXPECT_FALSE(FileLockHeld(""));
    // A missing file counts as free, so even a wait of zero succeeds.
    EXPECT_TRUE(WaitForFileLockFree(Dir.Folder() + "none.lock", 0ms));
}

TEST_F(FileLockTest, TheLockIsFreeOnceItsHolderIsKilled) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TFileLock held;
        // _exit ends the child without running destructors or exit handlers it has copied from the
        // test process.
        if (held.TryLock(Lock()) != TLockResult::lrTaken) ::_exit(1);
        // The child never leaves this loop, so no destructor unlocks the file; only the kill can
        // free it.
        for (;;) ::pause();
    }
    // The child locks at its own pace, so the test waits until the lock shows before it goes on.
    ASSERT_TRUE(Eventually([&] { return FileLockHeld(Lock()); }));
    EXPECT_FALSE(WaitForFileLockFree(Lock(), 100ms));
    ::kill(child, SIGKILL);
    // Once waitpid returns the child is gone, and the five seconds below are only a margin.
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WaitForFileLockFree(Lock(), 5s));
    TFileLock next;
    EXPECT_EQ(next.TryLock(Lock()), TLockResult::lrTaken);
}

TEST_F(FileLockTest, AProgramTheHolderStartsDoesNotHoldIt) {
    auto lock = std::make_unique<TFileLock>();
    ASSERT_EQ(lock->TryLock(Lock()), TLockResult::lrTaken);
    char sleepName[] = "sleep";
    char seconds[] = "30";
    char* argv[] = {sleepName, seconds, nullptr};
    pid_t helper = 0;
    ASSERT_EQ(::posix_spawnp(&helper, "sleep", nullptr, nullptr, argv, environ), 0);
    // The holder goes while the helper still sleeps. Had the helper inherited the lock, it would
    // stay held for up to 30 seconds.
    lock.reset();
    EXPECT_FALSE(FileLockHeld(Lock())) << "the helper inherited the lock";
    ::kill(helper, SIGKILL);
    int status = 0;
    ::waitpid(helper, &status, 0);
}

}  // namespace
}  // namespace orinthe::platform
