/*
 * Exercises the lock that keeps one instance per user folder and the local-socket messages between
 * instances. Several TInstanceBus objects in one process play the separate programs: buses given
 * the same lock file compete for it, and buses given the same runtime folder can reach one
 * another. A bus that is to receive goes through CheckSingleInstance first. Messages arrive
 * through the event loop, so a QSignalSpy is connected before the sending and then waited on.
 */
#include "ui/OneInst.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>

#include "platform/FileLocks.h"
#include "support/TempDir.h"
#include "support/Deadlines.h"

namespace orinthe {
namespace {

class OneInstFixture : public ::testing::Test {
  protected:
    // Has no slash at its end, so callers add "/run1"; Dir.Folder() ends with one and is joined
    // straight to "user/".
    QString Folder() const { return QString::fromStdString(Dir.Path().string()); }
    test::TTempDir Dir;
};

TEST_F(OneInstFixture, TheFirstTakesTheLockAndALaterStartActivatesIt) {
    const std::string lock = InstanceLockFile(Dir.Folder() + "user/");
    std::filesystem::create_directories(Dir.Path() / "user");
    TInstanceBus first(Folder(), "ORINTHE-a", lock);
    ASSERT_TRUE(CheckSingleInstance(first));
    QSignalSpy activated(&first, &TInstanceBus::ActivateRequested);

    TInstanceBus second(Folder(), "ORINTHE-a", lock);
    // Both buses live in this process, so the lock must refuse a second holder even there; a
    // per-process fcntl record lock would let it through.
    EXPECT_FALSE(second.TryLock());
    EXPECT_TRUE(second.SignalRunningInstance(1000));
    // wait() counts only signals emitted after it starts, so the request has to be handled in this
    // loop and not inside SignalRunningInstance.
    EXPECT_TRUE(activated.wait(orinthe::test::Deadline()));
    EXPECT_EQ(activated.count(), 1);

    // Another user folder's instance runs beside it.
    TInstanceBus other(Folder(), "ORINTHE-b", Dir.Folder() + "instance.lock");
    EXPECT_TRUE(CheckSingleInstance(other));
    EXPECT_EQ(first.LockFileName(), Dir.Folder() + "user/instance.lock");
    EXPECT_TRUE(platform::FileLockHeld(lock));
}

TEST_F(OneInstFixture, TheLockBindsTheUserFolderByAnyRuntimeFolderOrSpelling) {
    std::filesystem::create_directories(Dir.Path() / "user");
    std::filesystem::create_directories(Dir.Path() / "run1");
    std::filesystem::create_directories(Dir.Path() / "run2");
    std::filesystem::create_symlink(Dir.Path() / "user", Dir.Path() / "link");
    const std::string user = Dir.Folder() + "user/";
    const QString run1 = Folder() + "/run1";
    TInstanceBus first(run1, InstanceName(user), InstanceLockFile(user));
    ASSERT_TRUE(CheckSingleInstance(first));
    // A symlink, a doubled slash and a ".." detour all lead to the one folder, so each must give
    // the same instance name and meet the same lock.
    for (const std::string& spelling :
         {user, Dir.Folder() + "link/", Dir.Folder() + "user//", Dir.Folder() + "run1/../user/"}) {
        SCOPED_TRACE(spelling);
        // Every spelling finds the running instance's name too.
        EXPECT_EQ(InstanceName(spelling), InstanceName(user));
        // Only the runtime folder differs from the first bus. The lock lies in the user folder and
        // is still found taken, but the running instance's socket is in run1.
        TInstanceBus elsewhere(Folder() + "/run2", InstanceName(spelling),
                               InstanceLockFile(spelling));
        EXPECT_FALSE(elsewhere.TryLock());
        // Another runtime folder: nobody answers there.
        EXPECT_FALSE(elsewhere.SignalRunningInstance(100));
        TInstanceBus same(run1, InstanceName(spelling), InstanceLockFile(spelling));
        EXPECT_FALSE(same.TryLock());
        EXPECT_TRUE(same.SignalRunningInstance(1000));
    }
    EXPECT_NE(AlreadyRunningMessage(user).find("already running with the user folder " + user),
              std::string::npos);
}

// A first start: the user folder is not made yet, and the lock binds it all the same.
TEST_F(OneInstFixture, AUserFolderNotYetMadeIsLockedByTheFirstStart) {
    const std::string user = Dir.Folder() + "new/user/";
    TInstanceBus first(Folder(), InstanceName(user), InstanceLockFile(user));
    // Taking the lock has to create both "new" and "user", since the lock file cannot exist
    // without them.
    ASSERT_TRUE(first.TryLock());
    EXPECT_TRUE(std::filesystem::exists(InstanceLockFile(user)));
    // Its lock path is worked out now that the folder exists, and must equal the one the first bus
    // got before it did.
    TInstanceBus second(Folder() + "/other", InstanceName(user), InstanceLockFile(user));
    EXPECT_FALSE(second.TryLock());
}

TEST_F(OneInstFixture, ALockThatCannotBeTakenIsLoggedAndTheProgramRuns) {
    // No folder can be made below a file.
    Dir.Write("file", "");
    TInstanceBus bus(Folder(), "ORINTHE-a", Dir.Folder() + "file/user/instance.lock");
    // False is kept for a lock that another instance holds; a lock file that cannot be made must
    // not stop the start.
    EXPECT_TRUE(bus.TryLock());
    // Without a lock file there is nothing to compete for, so TryLock succeeds and the file name
    // stays empty.
    EXPECT_TRUE(TInstanceBus(Folder(), "ORINTHE-a").TryLock());
    EXPECT_TRUE(TInstanceBus(Folder(), "ORINTHE-a").LockFileName().empty());
}

TEST_F(OneInstFixture, ABroadcastReachesEveryOtherInstanceOnceAndNeverTheSender) {
    TInstanceBus a(Folder(), "ORINTHE-a");
    TInstanceBus b(Folder(), "ORINTHE-b");
    ASSERT_TRUE(CheckSingleInstance(a));
    ASSERT_TRUE(CheckSingleInstance(b));
    QSignalSpy toA(&a, &TInstanceBus::MessageReceived);
    QSignalSpy toB(&b, &TInstanceBus::MessageReceived);
    // A socket file nobody listens on any more.
    Dir.Write("peer-gone", "");

    // The result counts the instances reached: b makes 1, while the sender and the dead peer-gone
    // file add nothing. The same call also removes that file.
    EXPECT_EQ(a.Broadcast(kLibraryRebuiltMessage), 1);
    ASSERT_TRUE(toB.wait(orinthe::test::Deadline()));
    // Absence can only be shown by waiting, so a gets 300 ms in which a message to itself would
    // turn up.
    EXPECT_FALSE(toA.wait(300));
    ASSERT_EQ(toB.count(), 1);
    EXPECT_EQ(toB[0][0].toString(), kLibraryRebuiltMessage);
    EXPECT_EQ(toB[0][1].toString(), "");
    EXPECT_EQ(toA.count(), 0);
    EXPECT_FALSE(QFile::exists(Folder() + "/peer-gone"));

    EXPECT_EQ(b.Broadcast(kUpdateShutdownMessage, "/tmp/update folder"), 1);
    ASSERT_TRUE(toA.wait(orinthe::test::Deadline()));
    EXPECT_EQ(toA[0][1].toString(), "/tmp/update folder");
    EXPECT_EQ(toB.count(), 1);
}

// A receiver that shows a box runs a nested loop, in which the sender's socket closes and is
// freed; the bus must not read it again afterwards, and must go on answering.
TEST_F(OneInstFixture, AReceiverThatRunsAModalLoopLeavesTheBusAlive) {
    TInstanceBus a(Folder(), "ORINTHE-a");
    TInstanceBus b(Folder(), "ORINTHE-b");
    ASSERT_TRUE(CheckSingleInstance(a));
    ASSERT_TRUE(CheckSingleInstance(b));
    QStringList received;
    bool socketFreed = false;
    QObject::connect(&b, &TInstanceBus::MessageReceived, &b, [&](const QString& message) {
        received << message;
        // Only the first message runs the nested loop; the second just has to be recorded to show
        // that the bus still answers.
        if (received.size() > 1) return;
        // A QPointer turns null when its socket is destroyed, so the freeing can be watched
        // without touching freed memory.
        QList<QPointer<QLocalSocket>> sockets;
        for (QLocalSocket* socket : b.findChildren<QLocalSocket*>()) sockets << socket;
        QEventLoop box;
        // Ends the nested loop after two seconds if the sockets are not freed, so a failure shows
        // in socketFreed instead of as a hang.
        QTimer::singleShot(2000, &box, &QEventLoop::quit);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &box, [&] {
            if (std::all_of(sockets.begin(), sockets.end(), [](auto& s) { return s.isNull(); }))
                box.quit();
        });
        poll.start(10);
        box.exec();
        // all_of is true for an empty list, so the list must also have held a socket for this to
        // prove anything.
        socketFreed = !sockets.isEmpty() && std::all_of(sockets.begin(), sockets.end(),
                                                        [](auto& s) { return s.isNull(); });
    });
    QSignalSpy spy(&b, &TInstanceBus::MessageReceived);

    EXPECT_EQ(a.Broadcast(kUpdateShutdownMessage, "/unwritable/"), 1);
    ASSERT_TRUE(spy.wait(orinthe::test::Deadline()));
    EXPECT_TRUE(socketFreed);
    EXPECT_EQ(a.Broadcast(kLibraryRebuiltMessage), 1);
    ASSERT_TRUE(spy.wait(orinthe::test::Deadline()));
    EXPECT_EQ(received, QStringList({kUpdateShutdownMessage, kLibraryRebuiltMessage}));
}

// An updater sends and then waits without running an event loop.
TEST_F(OneInstFixture, ABroadcastLeavesBeforeTheSenderRunsItsEventLoop) {
    TInstanceBus receiver(Folder(), "ORINTHE-a");
    ASSERT_TRUE(CheckSingleInstance(receiver));
    QSignalSpy spy(&receiver, &TInstanceBus::MessageReceived);
    {
        // The sender has not gone through CheckSingleInstance: broadcasting needs neither the lock
        // nor a listening socket of its own. Its destructor runs at the closing brace, so the
        // message must already be written out by then.
        TInstanceBus sender(Folder(), "ORINTHE-b");
        EXPECT_EQ(sender.Broadcast(kLibraryRebuiltMessage), 1);
        // The sender goes before any event is processed.
    }
    ASSERT_TRUE(spy.wait(orinthe::test::Deadline()));
    EXPECT_EQ(spy[0][0].toString(), kLibraryRebuiltMessage);
}

TEST_F(OneInstFixture, ALineWithoutAnEndPastTheLimitIsCutOff) {
    TInstanceBus a(Folder(), "ORINTHE-a");
    ASSERT_TRUE(CheckSingleInstance(a));
    QSignalSpy spy(&a, &TInstanceBus::MessageReceived);
    // A bare socket stands in for a peer, because Broadcast would send a properly ended line.
    QLocalSocket client;
    client.connectToServer(a.OwnSocketName());
    ASSERT_TRUE(client.waitForConnected(1000));
    QSignalSpy closed(&client, &QLocalSocket::disconnected);
    // 128 * 1024 is 131072 bytes without a newline. The receiver has to drop the connection
    // instead of buffering on, and must not report the partial line as a message.
    client.write(QByteArray(128 * 1024, 'x'));
    EXPECT_TRUE(closed.wait(orinthe::test::Deadline()));
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(OneInstFixture, TheRuntimeFolderIsTheUsersOwn) {
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(Dir.Path().string()));
    const QString folder = InstanceRuntimeFolder();
    // Unset before the first assertion, which could leave the test early and let later tests
    // inherit this folder.
    qunsetenv("XDG_RUNTIME_DIR");
    ASSERT_EQ(folder, Folder() + "/orinthe");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // The mask keeps the permission bits and drops the file type; 0700 lets only the owner list or
    // enter the folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The name must be repeatable, since a later start finds the running instance by working it
    // out again from the user folder.
    EXPECT_EQ(InstanceName("/home/a/"), InstanceName("/home/a/"));
    EXPECT_NE(InstanceName("/home/a/"), InstanceName("/home/b/"));
}

}  // namespace
}  // namespace orinthe
