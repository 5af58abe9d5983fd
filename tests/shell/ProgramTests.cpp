// The program binary itself, started as child processes on a user folder of the test's own.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "ui/OneInst.h"
#include "support/Deadlines.h"

namespace orinthe {
namespace {

class ProgramFixture : public ::testing::Test {
  protected:
    ProgramFixture() {
        for (const char* f : {"user", "run", "lib", "shared", "docs", "dl", "config"})
            std::filesystem::create_directories(Dir.Path() / f);
        std::filesystem::permissions(Dir.Path() / "run", std::filesystem::perms::owner_all);
        Dir.Write("registry.ini", "[Morva]\nSharedFolder=" + Dir.Folder() +
                                      "shared/\nLibraryFolder=" + Dir.Folder() +
                                      "lib/\nMyDocumentsFolder=" + Dir.Folder() +
                                      "docs/\nMyDownloadsFolder=" + Dir.Folder() + "dl/\n");
        // A configured connection without the automatic update check: the first start would
        // otherwise wait in the program settings, or in the notices of an unreachable server.
        Dir.Write("user/orinthe.ini", "[Connections]\nInetConfig=1\nCheckUpdates=0\n");
        Env = QProcessEnvironment::systemEnvironment();
        Env.insert("QT_QPA_PLATFORM", "offscreen");
        Env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        Env.insert("ORINTHE_USER_HOME", QString::fromStdString(Dir.Folder() + "user/"));
        Env.insert("ORINTHE_REGISTRY", QString::fromStdString(Dir.Folder() + "registry.ini"));
        Env.insert("XDG_RUNTIME_DIR", QString::fromStdString(Dir.Folder() + "run"));
        Env.insert("XDG_CONFIG_HOME", QString::fromStdString(Dir.Folder() + "config"));
    }
    ~ProgramFixture() override {
        for (auto& p : Processes)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }

    QProcess& Start(const QStringList& args = {}) {
        Processes.push_back(std::make_unique<QProcess>());
        QProcess& p = *Processes.back();
        p.setProcessEnvironment(Env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(ORINTHE_PROGRAM, args);
        p.waitForStarted(10000);
        return p;
    }

    std::string Read(const std::string& relative) {
        std::error_code error;
        if (!std::filesystem::exists(Dir.Path() / relative, error)) return {};
        return Dir.Read(relative);
    }

    // Waits until the file holds the text.
    bool WaitFor(const std::string& relative, const std::string& text,
                 int ms = test::kDeadlineMs) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < test::Deadline(ms)) {
            if (Read(relative).find(text) != std::string::npos) return true;
            QThread::msleep(50);
        }
        return false;
    }

    // Gives the process Ms to end; true when it still runs.
    static bool StillRunning(QProcess& p, int ms) {
        p.waitForFinished(ms);
        return p.state() != QProcess::NotRunning;
    }

    bool WaitStarted() { return WaitFor("user/startup.log", "Checking installed fonts."); }

    test::TTempDir Dir;
    QProcessEnvironment Env;
    std::vector<std::unique_ptr<QProcess>> Processes;
};

TEST_F(ProgramFixture, ASecondStartActivatesTheFirstAndEndsWithoutAWindow) {
    QProcess& first = Start();
    ASSERT_TRUE(WaitStarted());
    QElapsedTimer handOver;
    handOver.start();
    QProcess& second = Start();
    ASSERT_TRUE(second.waitForFinished(20000));
    std::printf("The second start handed over and ended in %lld ms\n",
                static_cast<long long>(handOver.elapsed()));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(WaitFor("user/or3log.txt", "Activated by another start"));
    EXPECT_TRUE(StillRunning(first, 200));
    // The second start touched none of the user folder's start: the log is the first's.
    const std::string log = Read("user/startup.log");
    EXPECT_NE(log.find("InitCurrentUsers()"), std::string::npos);
}

// Two sessions on one user folder: the runtime folder of the first is not the second's.
TEST_F(ProgramFixture, ASecondStartWithAnotherRuntimeFolderEndsAndTellsWhy) {
    QProcess& first = Start();
    ASSERT_TRUE(WaitStarted());
    std::filesystem::create_directories(Dir.Path() / "run2");
    std::filesystem::permissions(Dir.Path() / "run2", std::filesystem::perms::owner_all);
    Env.insert("XDG_RUNTIME_DIR", QString::fromStdString(Dir.Folder() + "run2"));
    QProcess& second = Start();
    EXPECT_TRUE(WaitFor("user/or3log.txt", "Orinthe is already running with the user folder " +
                                               Dir.Folder() +
                                               "user/ and could not be brought "
                                               "to the front."));
    // Its box waits for the user; it made no window of its own and ran no stage.
    EXPECT_NE(Read("user/startup.log").find("InitCurrentUsers()"), std::string::npos);
    EXPECT_EQ(Read("user/or3log.txt").find("Activated by another start"), std::string::npos);
    second.kill();
    second.waitForFinished(5000);
    EXPECT_TRUE(StillRunning(first, 200));
}

// A restore waiting for the next start is left to the running instance's next start.
TEST_F(ProgramFixture, ASecondStartLeavesAPendingRestore) {
    QProcess& first = Start();
    ASSERT_TRUE(WaitStarted());
    Dir.Write("user/restore.dat", "backup.zip\n");
    QProcess& second = Start();
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(Read("user/restore.dat"), "backup.zip\n");
    EXPECT_TRUE(StillRunning(first, 200));
}

// Without a display and without touching the user folder: nothing but the text is made.
TEST_F(ProgramFixture, VersionAndHelpPrintAndEndWithoutAWindow) {
    Env.remove("DISPLAY");
    Env.remove("WAYLAND_DISPLAY");
    Env.remove("QT_QPA_PLATFORM");
    const std::pair<QString, std::string> cases[] = {
        {"--version", "orinthe " + std::to_string(ORINTHE_VERSION_MAJOR) + "."},
        {"--help", "-r=<folder>"},
        {"-h", "-brand=<id>"},
    };
    for (const auto& [arg, text] : cases) {
        SCOPED_TRACE(arg.toStdString());
        QProcess& p = Start({arg});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_NE(p.readAllStandardOutput().toStdString().find(text), std::string::npos);
    }
    EXPECT_EQ(Read("user/startup.log"), "");
}

TEST_F(ProgramFixture, TenStartsAtOnceLeaveOne) {
    std::vector<QProcess*> starts;
    for (int i = 0; i < 10; ++i) starts.push_back(&Start());
    QElapsedTimer timer;
    timer.start();
    int running = 10;
    while (timer.elapsed() < 60000) {
        running = 0;
        for (QProcess* p : starts) running += StillRunning(*p, 10);
        if (running <= 1) break;
    }
    EXPECT_EQ(running, 1);
    running = 0;
    for (QProcess* p : starts) {
        running += StillRunning(*p, 50);
        if (p->state() == QProcess::NotRunning) {
            EXPECT_EQ(p->exitCode(), 0);
        }
    }
    EXPECT_EQ(running, 1);
}

TEST_F(ProgramFixture, UpdateShutdownWritesTheRestartFileAndEnds) {
    QProcess& program = Start({"-nsc", "brand=120"});
    ASSERT_TRUE(WaitStarted());
    std::filesystem::create_directories(Dir.Path() / "update");
    TInstanceBus updater(QString::fromStdString(Dir.Folder() + "run/orinthe"), "ORINTHE-updater");
    EXPECT_EQ(
        updater.Broadcast(kUpdateShutdownMessage, QString::fromStdString(Dir.Folder() + "update")),
        1);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0);
    const std::string restart = Read("update/ORINTHE.restart");
    EXPECT_NE(restart.find("Program="), std::string::npos);
    EXPECT_NE(restart.find("Params=-nsc brand=120"), std::string::npos);
}

// The automatic check at the start tests the connection, then waits for the user on its box (the
// update address is not https) or on the catalogue's version page the server holds back: asked
// to end meanwhile, the program ends at once, and well.
TEST_F(ProgramFixture, AnEndAskedWhileTheStartupCheckWaitsEndsWellAndAtOnce) {
    test::TLoopbackServer server;
    test::TReply held = test::TReply::Text("version=4\n");
    held.CutAfter = 0;
    held.StallAtCut = true;
    server.Serve("/or3/catalogs/catalogversion2.asp", held);
    server.Serve("/or3/", test::TReply::Text(""));
    const std::string url = server.URL("");
    Dir.Write("user/Data/servers.ini", "[http]\nserver=" + url + "\n[ftp]\nserver=" + url +
                                           "\n[orders]\nserver=" + url + "\n");
    Dir.Write("user/orinthe.ini", "[Connections]\nInetConfig=1\nCheckUpdates=1\n");
    QProcess& program = Start();
    ASSERT_TRUE(WaitStarted());
    QElapsedTimer waited;
    waited.start();
    while (server.RequestsTo("/or3/").empty() && waited.elapsed() < 20000) QThread::msleep(50);
    ASSERT_FALSE(server.RequestsTo("/or3/").empty());
    QThread::msleep(1000);
    std::filesystem::create_directories(Dir.Path() / "update");
    TInstanceBus updater(QString::fromStdString(Dir.Folder() + "run/orinthe"), "ORINTHE-updater");
    QElapsedTimer ending;
    ending.start();
    ASSERT_EQ(
        updater.Broadcast(kUpdateShutdownMessage, QString::fromStdString(Dir.Folder() + "update")),
        1);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_LT(ending.elapsed(), 2000);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(ProgramFixture, AnUnwritableUpdateFolderIsReportedAndTheProgramStays) {
    QProcess& program = Start();
    ASSERT_TRUE(WaitStarted());
    // A folder below a file can be written by nobody, root included.
    Dir.Write("plainfile", "");
    const std::string folder = Dir.Folder() + "plainfile/update";
    TInstanceBus updater(QString::fromStdString(Dir.Folder() + "run/orinthe"), "ORINTHE-updater");
    EXPECT_EQ(updater.Broadcast(kUpdateShutdownMessage, QString::fromStdString(folder)), 1);
    EXPECT_TRUE(WaitFor("user/or3log.txt", "Update shutdown failed"));
    EXPECT_TRUE(StillRunning(program, 1500));
}

}  // namespace
}  // namespace orinthe
