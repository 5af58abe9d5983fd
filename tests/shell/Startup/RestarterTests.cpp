// The restarter as a child process: it waits for the instance lock of its user folder, then
// starts the program of its working folder with the brand.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <filesystem>

#include "support/TempDir.h"
#include "ui/OneInst.h"

namespace orinthe {
namespace {

// Each test gets its own temporary folder holding a user folder, a runtime folder and a shell
// script that records its arguments. Start launches the restarter from the script's folder, and
// Started waits for the record.
class RestarterTest : public ::testing::Test {
  protected:
    RestarterTest() {
        std::filesystem::create_directories(Dir.Path() / "user");
        std::filesystem::create_directories(Dir.Path() / "run");
        // The XDG rules want a runtime folder that its owner alone can enter, so no other
        // permission is granted.
        std::filesystem::permissions(Dir.Path() / "run", std::filesystem::perms::owner_all);
        // The "program": writes its arguments where the test looks.
        const std::string script = Dir.Write(
            "program/fake-orinthe", "#!/bin/sh\necho \"$@\" > \"" + Dir.Folder() + "started\"\n");
        // The script is run by its file name, which needs the execute permission on top of its
        // "#!" line.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        Restarter.setProcessEnvironment([&] {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("ORINTHE_USER_HOME", QString::fromStdString(User()));
            env.insert("XDG_RUNTIME_DIR", QString::fromStdString(Dir.Folder() + "run"));
            return env;
        }());
        Restarter.setWorkingDirectory(QString::fromStdString(Dir.Folder() + "program"));
        Restarter.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    std::string User() const { return Dir.Folder() + "user/"; }
    void Start(const QStringList& args) {
        Restarter.start(ORINTHE_RESTARTER, args);
        ASSERT_TRUE(Restarter.waitForStarted(10000));
    }
    // What the program was started with, once it was.
    std::string Started() {
        QElapsedTimer timer;
        timer.start();
        const auto file = Dir.Path() / "started";
        while (timer.elapsed() < 20000) {
            // The shell creates the file before echo writes to it, so one that exists but is still
            // empty isn't the answer yet.
            if (std::filesystem::exists(file) && std::filesystem::file_size(file) > 0)
                return Dir.Read("started");
            QThread::msleep(20);
        }
        // After 20 seconds an empty result fails the comparison instead of hanging the test.
        return {};
    }
    test::TTempDir Dir;
    QProcess Restarter;
};

TEST_F(RestarterTest, WaitsForTheInstanceLockThenStartsTheProgramWithTheBrand) {
    // The old instance ran with another runtime folder: the lock of the user folder still counts.
    auto old = std::make_unique<TInstanceBus>(QString::fromStdString(Dir.Folder() + "elsewhere"),
                                              InstanceName(User()), InstanceLockFile(User()));
    // The lock must be held before the restarter starts, or there would be nothing to wait for.
    ASSERT_TRUE(old->TryLock());
    Start({"fake-orinthe", "ORINTHE", "brand=7"});
    EXPECT_FALSE(Restarter.waitForFinished(300)) << "it must wait while the lock is held";
    EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "started"));
    // Destroying the bus lets go of the lock, and the waiting restarter goes on.
    old.reset();
    ASSERT_TRUE(Restarter.waitForFinished(20000));
    EXPECT_EQ(Restarter.exitCode(), 0);
    // Only the third argument reaches the program; the newline comes from echo.
    EXPECT_EQ(Started(), "brand=7\n");
}

TEST_F(RestarterTest, RefusesAProgramOutsideItsFolderOrOtherArguments) {
    // In turn: an absolute path, a path that leaves the folder and comes back to the same script,
    // a brand with text after its number, and missing arguments. Code 2 stands for all four
    // refusals.
    for (const QStringList& args :
         {QStringList{"/bin/sh", "ORINTHE", "brand=7"},
          QStringList{"../program/fake-orinthe", "ORINTHE", "brand=7"},
          QStringList{"fake-orinthe", "ORINTHE", "brand=7;touch x"}, QStringList{"fake-orinthe"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        Start(args);
        ASSERT_TRUE(Restarter.waitForFinished(20000));
        EXPECT_EQ(Restarter.exitCode(), 2);
    }
    EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "started"));
}

// The arguments have the accepted form and no lock is held, so the restarter gets as far as the
// start itself; code 4 sets that failure apart from a refusal.
TEST_F(RestarterTest, AProgramThatCannotBeStartedIsAnError) {
    Start({"no-such-program", "ORINTHE", "brand=1"});
    ASSERT_TRUE(Restarter.waitForFinished(20000));
    EXPECT_EQ(Restarter.exitCode(), 4);
}

}  // namespace
}  // namespace orinthe
