#include "ui/OneInst.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>

#include <sys/stat.h>

#include "support/TempDir.h"

namespace orinthe {
namespace {

class OneInstFixture : public ::testing::Test {
  protected:
    QString Folder() const { return QString::fromStdString(Dir.Path().string()); }
    test::TTempDir Dir;
};

TEST_F(OneInstFixture, TheFirstTakesTheLockAndALaterStartActivatesIt) {
    TInstanceBus first(Folder(), "ORINTHE-a");
    ASSERT_TRUE(CheckSingleInstance(first));
    QSignalSpy activated(&first, &TInstanceBus::ActivateRequested);

    TInstanceBus second(Folder(), "ORINTHE-a");
    EXPECT_FALSE(second.TryLock());
    EXPECT_TRUE(second.SignalRunningInstance(1000));
    EXPECT_TRUE(activated.wait(2000));
    EXPECT_EQ(activated.count(), 1);

    // Another user folder's instance runs beside it.
    TInstanceBus other(Folder(), "ORINTHE-b");
    EXPECT_TRUE(CheckSingleInstance(other));

    // The lock file names its holder on its first line: the update's installer waits for it.
    QFile lock(first.LockFileName());
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    EXPECT_EQ(lock.readLine().trimmed().toLongLong(), QCoreApplication::applicationPid());
    EXPECT_TRUE(TInstanceBus("", "ORINTHE-a").LockFileName().isEmpty());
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

    EXPECT_EQ(a.Broadcast(kLibraryRebuiltMessage), 1);
    ASSERT_TRUE(toB.wait(2000));
    EXPECT_FALSE(toA.wait(300));
    ASSERT_EQ(toB.count(), 1);
    EXPECT_EQ(toB[0][0].toString(), kLibraryRebuiltMessage);
    EXPECT_EQ(toB[0][1].toString(), "");
    EXPECT_EQ(toA.count(), 0);
    EXPECT_FALSE(QFile::exists(Folder() + "/peer-gone"));

    EXPECT_EQ(b.Broadcast(kUpdateShutdownMessage, "/tmp/update folder"), 1);
    ASSERT_TRUE(toA.wait(2000));
    EXPECT_EQ(toA[0][1].toString(), "/tmp/update folder");
    EXPECT_EQ(toB.count(), 1);
}

TEST_F(OneInstFixture, TheRuntimeFolderIsTheUsersOwn) {
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(Dir.Path().string()));
    const QString folder = InstanceRuntimeFolder();
    qunsetenv("XDG_RUNTIME_DIR");
    ASSERT_EQ(folder, Folder() + "/orinthe");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(InstanceName("/home/a/"), InstanceName("/home/a/"));
    EXPECT_NE(InstanceName("/home/a/"), InstanceName("/home/b/"));
}

}  // namespace
}  // namespace orinthe
