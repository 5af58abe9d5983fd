// One running instance per user folder, and the messages running instances send each other.
//
// TInstanceBus lives in a runtime folder of the user's own (mode 0700, in $XDG_RUNTIME_DIR, else
// in the temporary folder), so only the same user's processes reach it. The first instance of a
// user folder takes a lock file there (QLockFile, never stale while its process runs) and serves
// the instance name; a later start finds the lock taken, sends "activate" to that name and ends.
// Every instance also listens on a socket of its own in the same folder, and a broadcast goes to
// every other instance's socket, never to the sender's, and never waits for the receivers.
// Received messages are signalled from a posted call, never inside the socket's own handler, so
// a receiver may show a modal box.
//
// Wire form: one line per connection, the message name, a tab and its argument.
//
// Thread-safety: a bus is used on the thread that made it (the GUI thread).
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>
#include <string>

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
    // RuntimeFolder holds the lock and the sockets; InstanceName names this user folder's
    // instance.
    TInstanceBus(QString runtimeFolder, QString instanceName, QObject* parent = nullptr);
    ~TInstanceBus() override;

    // Takes the lock without waiting; true when this process is the running instance.
    bool TryLock();
    bool Locked() const { return FLocked; }
    // Serves the instance name (after TryLock) and opens this instance's own socket. A failure
    // is logged and the program runs on without it.
    bool Listen();
    // Sends "activate" to the running instance, retrying while it is still starting; false when
    // it could not be reached.
    bool SignalRunningInstance(int timeoutMs = 3000);
    // Sends the message to every other instance's socket; the number reached. Sockets nobody
    // listens on any more are removed.
    int Broadcast(const QString& message, const QString& argument = {});

    const QString& RuntimeFolder() const { return FRuntimeFolder; }
    // The lock file the running instance holds (empty without a runtime folder).
    QString LockFileName() const;
    QString OwnSocketName() const;

  signals:
    // A later start asked this instance to come to the front.
    void ActivateRequested();
    // Another instance broadcast a message.
    void MessageReceived(const QString& message, const QString& argument);

  private:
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
    QString FPeerName;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer* FServer = nullptr;
    QLocalServer* FPeerServer = nullptr;
    bool FLocked = false;
};

// The runtime folder of the user's instances, created with mode 0700 when missing; empty when it
// exists but belongs to someone else or is open to others (then no instance can be reached).
QString InstanceRuntimeFolder();
// The instance name of a user folder: "ORINTHE-" and a hash of the folder's path.
QString InstanceName(const std::string& userFolder);

// The first instance takes the lock and listens and may run; a later one signals the running
// instance and must end (false).
bool CheckSingleInstance(TInstanceBus& bus);

// Restores the window when minimised and brings it to the front.
bool ForceForegroundWindow(QWidget* window);

}  // namespace orinthe
