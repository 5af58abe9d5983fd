#include "ui/OneInst.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "foundation/Logs/AppLogs.h"
#include "platform/Files.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

constexpr const char* kPeerPrefix = "peer-";
constexpr int kSendTimeoutMs = 500;
// Messages are one short line; a peer that sends more without an end of line is cut off.
constexpr qint64 kMaxLineBytes = 64 * 1024;

QString JoinPath(const QString& folder, const QString& name) {
    return folder + "/" + name;
}

// A folder of the user's own, open to nobody else.
bool EnsurePrivateFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    ::mkdir(path.constData(), 0700);
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    if (info.st_uid != ::getuid()) return false;
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) return false;
    return true;
}

bool NobodyListens(const QLocalSocket& socket) {
    return socket.error() == QLocalSocket::ConnectionRefusedError ||
           socket.error() == QLocalSocket::ServerNotFoundError;
}

}  // namespace

TInstanceBus::TInstanceBus(QString runtimeFolder, QString instanceName, std::string lockFile,
                           QObject* parent)
    : QObject(parent),
      FRuntimeFolder(std::move(runtimeFolder)),
      FInstanceName(std::move(instanceName)),
      FLockFile(std::move(lockFile)),
      FPeerName(QString(kPeerPrefix) + QUuid::createUuid().toString(QUuid::Id128)) {}

TInstanceBus::~TInstanceBus() {
    if (FPeerServer) FPeerServer->close();
    if (FServer) FServer->close();
}

QString TInstanceBus::OwnSocketName() const {
    return JoinPath(FRuntimeFolder, FPeerName);
}

bool TInstanceBus::TryLock() {
    if (FLocked) return true;
    if (FLockFile.empty()) {
        AddAppLog("Single instance: no lock file; running without one");
        FLocked = true;
        return true;
    }
    // A first start makes the user folder only later: the lock comes first all the same.
    std::error_code ignored;
    std::filesystem::create_directories(platform::FolderOf(FLockFile), ignored);
    switch (FLock.TryLock(FLockFile)) {
        case platform::TLockResult::lrTaken:
            FLocked = true;
            break;
        case platform::TLockResult::lrHeld:
            FLocked = false;
            break;
        case platform::TLockResult::lrFailed:
            // A folder the lock cannot be taken in is no reason to stop. This runs before the
            // application log exists: the debug log and stderr tell.
            AppendLogLine("Single instance: " + FLock.Error() + "; running without the lock");
            std::fprintf(stderr, "orinthe: %s; running without the instance lock\n",
                         FLock.Error().c_str());
            FLocked = true;
            break;
    }
    return FLocked;
}

bool TInstanceBus::OpenServer(QLocalServer*& server, const QString& path) {
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // Only the lock holder or this instance's own name gets here, so a socket file left behind
    // is a dead one.
    QLocalServer::removeServer(path);
    if (!server->listen(path)) {
        AddAppLog("Single instance: cannot listen on " + path.toStdString() + ": " +
                  server->errorString().toStdString());
        delete server;
        server = nullptr;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this,
            [this, server] { AcceptConnections(server); });
    return true;
}

bool TInstanceBus::Listen() {
    if (FRuntimeFolder.isEmpty()) return false;
    bool ok = !FLocked || ServeInstance();
    if (!FPeerServer) ok = OpenServer(FPeerServer, OwnSocketName()) && ok;
    return ok;
}

bool TInstanceBus::ServeInstance() {
    if (FRuntimeFolder.isEmpty() || !FLocked) return false;
    if (!FServer) OpenServer(FServer, JoinPath(FRuntimeFolder, FInstanceName));
    return FServer != nullptr;
}

void TInstanceBus::AcceptConnections(QLocalServer* server) {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadMessages(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        ReadMessages(socket);
    }
}

void TInstanceBus::ReadMessages(QLocalSocket* socket) {
    // The whole of what has arrived is read before anything is handled: a handler may run a
    // modal box, whose loop can free this socket.
    QList<QPair<QString, QString>> messages;
    while (socket->canReadLine()) {
        const QByteArray bytes = socket->readLine();
        if (bytes.size() > kMaxLineBytes) continue;
        const QString line = QString::fromUtf8(bytes).chopped(1);
        const qsizetype tab = line.indexOf('\t');
        const QString name = tab < 0 ? line : line.left(tab);
        if (!name.isEmpty()) messages.append({name, tab < 0 ? QString() : line.mid(tab + 1)});
    }
    if (socket->bytesAvailable() > kMaxLineBytes) {
        AddAppLog("Single instance: a message longer than the limit was refused");
        socket->abort();
    }
    for (const auto& [name, argument] : messages)
        PostCall(this, "InstanceMessage", [this, name, argument] {
            if (name == kActivateMessage)
                emit ActivateRequested();
            else
                emit MessageReceived(name, argument);
        });
}

bool TInstanceBus::Send(const QString& socketPath, const QByteArray& line, int timeoutMs,
                        bool* gone) {
    QLocalSocket socket;
    socket.connectToServer(socketPath, QIODevice::WriteOnly);
    if (!socket.waitForConnected(timeoutMs)) {
        // A busy instance only times out; nobody listens on a refused socket.
        if (gone) *gone = NobodyListens(socket);
        return false;
    }
    socket.write(line);
    const bool written = socket.waitForBytesWritten(timeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    return written;
}

bool TInstanceBus::Post(const QString& socketPath, const QByteArray& line, bool* gone) {
    // A local connection is made or refused at once; the line is written and the socket closed
    // by the event loop, with a deadline for a peer that does not read.
    auto* socket = new QLocalSocket(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::errorOccurred, socket, &QObject::deleteLater);
    QTimer::singleShot(kSendTimeoutMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->connectToServer(socketPath, QIODevice::WriteOnly);
    if (socket->state() == QLocalSocket::ConnectedState) {
        // A short line fits the socket's buffer: it leaves now, also from a sender whose event
        // loop does not run (an updater).
        socket->write(line);
        socket->flush();
        socket->disconnectFromServer();
        return true;
    }
    if (gone) *gone = socket->state() == QLocalSocket::UnconnectedState && NobodyListens(*socket);
    if (socket->state() == QLocalSocket::ConnectingState)
        connect(socket, &QLocalSocket::connected, socket, [socket, line] {
            socket->write(line);
            socket->disconnectFromServer();
        });
    return false;
}

bool TInstanceBus::SignalRunningInstance(int timeoutMs) {
    if (FRuntimeFolder.isEmpty()) return false;
    const QString path = JoinPath(FRuntimeFolder, FInstanceName);
    const QByteArray line = QByteArray(kActivateMessage) + "\n";
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The running instance may hold the lock and not listen yet.
    do {
        if (Send(path, line, kSendTimeoutMs)) return true;
        QThread::msleep(20);
    } while (std::chrono::steady_clock::now() < end);
    AddAppLog("Single instance: the running instance could not be reached");
    return false;
}

int TInstanceBus::Broadcast(const QString& message, const QString& argument) {
    if (FRuntimeFolder.isEmpty()) return 0;
    QString text = message;
    if (!argument.isEmpty()) text += "\t" + argument;
    text.replace('\n', ' ');
    const QByteArray line = text.toUtf8() + "\n";
    int reached = 0;
    const QStringList peers =
        QDir(FRuntimeFolder).entryList({QString(kPeerPrefix) + "*"}, QDir::System | QDir::Files);
    for (const QString& peer : peers) {
        if (peer == FPeerName) continue;
        const QString path = JoinPath(FRuntimeFolder, peer);
        bool gone = false;
        if (Post(path, line, &gone))
            ++reached;
        else if (gone)
            QFile::remove(path);
    }
    return reached;
}

QString InstanceRuntimeFolder() {
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString folder = base.isEmpty() || !QDir::isAbsolutePath(base)
                         ? QDir::tempPath() + "/orinthe-" + QString::number(::getuid())
                         : base + "/orinthe";
    if (!EnsurePrivateFolder(folder)) {
        AddAppLog("Single instance: " + folder.toStdString() +
                  " is not a private folder of this user");
        return {};
    }
    return folder;
}

QString InstanceName(const std::string& userFolder) {
    const std::string real =
        platform::WithTrailingSlash(platform::RealPath(userFolder).value_or(userFolder));
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(real), QCryptographicHash::Sha1);
    return "ORINTHE-" + QString::fromLatin1(hash.toHex().left(16));
}

std::string InstanceLockFile(const std::string& userFolder) {
    return platform::WithTrailingSlash(userFolder) + "instance.lock";
}

std::string AlreadyRunningMessage(const std::string& userFolder) {
    return "Orinthe is already running with the user folder " + userFolder +
           " and could not be brought to the front.";
}

bool CheckSingleInstance(TInstanceBus& bus) {
    if (!bus.TryLock()) {
        bus.SignalRunningInstance();
        return false;
    }
    bus.Listen();
    return true;
}

bool ForceForegroundWindow(QWidget* window) {
    if (!window) return false;
    if (window->isMinimized()) window->showNormal();
    window->raise();
    window->activateWindow();
    return true;
}

}  // namespace orinthe
