// One running instance per user folder, and the messages running instances send each other.
//
// The first instance of a user folder takes the lock "instance.lock" in that folder (flock: the
// kernel frees it with the process, so it is never stale, and it meets every later start of the
// folder whatever runtime folder or path spelling that start has) and holds it for life. The bus
// itself lives in a runtime folder of the user's own (mode 0700, in $XDG_RUNTIME_DIR, else in the
// temporary folder), so only the same user's processes reach it: the lock holder serves the
// instance name there; a later start finds the lock taken, sends "activate" to that name and
// ends, telling the user when nobody answered (a session with another runtime folder).
// Every instance also listens on a socket of its own in the same folder, and a broadcast goes to
// every other instance's socket, never to the sender's, and never waits for the receivers.
// Received messages are signalled from a posted call, never inside the socket's own handler, so
// a receiver may show a modal box.
//
// Wire form: one line per connection, the message name, a tab and its argument.
//
// Thread-safety: a bus is used on the thread that made it (the GUI thread).
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <string>

#include "platform/FileLocks.h"

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace orinthe {

inline constexpr const char* kActivateMessage = "activate";
inline constexpr const char* kLibraryRebuiltMessage = "ORLIBRARYREBUILT";
inline constexpr const char* kUpdateShutdownMessage = "OR_UPDATESHUTDOWN";

class TInstanceBus : public QObject {
    Q_OBJECT

  public:
    // RuntimeFolder holds the sockets; InstanceName names this user folder's instance there;
    // LockFile is the user folder's lock (none for a bus that only sends).
    TInstanceBus(QString runtimeFolder, QString instanceName, std::string lockFile = {},
                 QObject* parent = nullptr);
    ~TInstanceBus() override;

    // Takes the lock without waiting; true when this process is the running instance. A lock
    // that cannot be taken for another reason than another holder is logged, and it runs.
    bool TryLock();
    bool Locked() const { return FLocked; }
    // Serves the instance name (after TryLock), so that later starts reach this one. A failure
    // is logged and the program runs on without it.
    bool ServeInstance();
    // ServeInstance, and opens this instance's own socket for the broadcasts.
    bool Listen();
    // Sends "activate" to the running instance, retrying while it is still starting; false when
    // it could not be reached.
    bool SignalRunningInstance(int timeoutMs = 3000);
    // Sends the message to every other instance's socket; the number reached. Sockets nobody
    // listens on any more are removed.
    int Broadcast(const QString& message, const QString& argument = {});

    const QString& RuntimeFolder() const { return FRuntimeFolder; }
    // The lock file the running instance holds (empty when none was given).
    const std::string& LockFileName() const { return FLockFile; }
    QString OwnSocketName() const;

  signals:
    // A later start asked this instance to come to the front.
    void ActivateRequested();
    // Another instance broadcast a message.
    void MessageReceived(const QString& message, const QString& argument);

  private:
    bool OpenServer(QLocalServer*& server, const QString& path);
    void AcceptConnections(QLocalServer* server);
    void ReadMessages(QLocalSocket* socket);
    // Gone tells whether nobody listens on the socket any more. Send waits for the peer (only
    // before the event loop runs); Post never waits and is true when the peer took the
    // connection.
    bool Send(const QString& socketPath, const QByteArray& line, int timeoutMs,
              bool* gone = nullptr);
    bool Post(const QString& socketPath, const QByteArray& line, bool* gone = nullptr);

    QString FRuntimeFolder;
    QString FInstanceName;
    std::string FLockFile;
    QString FPeerName;
    platform::TFileLock FLock;
    QLocalServer* FServer = nullptr;
    QLocalServer* FPeerServer = nullptr;
    bool FLocked = false;
};

// The runtime folder of the user's instances, created with mode 0700 when missing; empty when it
// exists but belongs to someone else or is open to others (then no instance can be reached).
QString InstanceRuntimeFolder();
// The instance name of a user folder: "ORINTHE-" and a hash of the folder's path, its links
// resolved, so every spelling of the folder gives the same name.
QString InstanceName(const std::string& userFolder);
// The lock of a user folder: "instance.lock" in it.
std::string InstanceLockFile(const std::string& userFolder);
// What a later start tells when the running instance did not answer.
std::string AlreadyRunningMessage(const std::string& userFolder);

// The first instance takes the lock and listens and may run; a later one signals the running
// instance and must end (false).
bool CheckSingleInstance(TInstanceBus& bus);

// Restores the window when minimised and brings it to the front.
bool ForceForegroundWindow(QWidget* window);

}  // namespace orinthe
