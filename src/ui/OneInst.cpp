#include "ui/OneInst.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QUuid>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "foundation/Logs/AppLogs.h"

namespace orinthe {

namespace {

constexpr const char* kPeerPrefix = "peer-";
constexpr int kSendTimeoutMs = 500;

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

}  // namespace

TInstanceBus::TInstanceBus(QString runtimeFolder, QString instanceName, QObject* parent)
    : QObject(parent),
      FRuntimeFolder(std::move(runtimeFolder)),
      FInstanceName(std::move(instanceName)),
      FPeerName(QString(kPeerPrefix) + QUuid::createUuid().toString(QUuid::Id128)) {}

TInstanceBus::~TInstanceBus() {
    if (FPeerServer) FPeerServer->close();
    if (FServer) FServer->close();
}

QString TInstanceBus::OwnSocketName() const {
    return JoinPath(FRuntimeFolder, FPeerName);
}

QString TInstanceBus::LockFileName() const {
    return FRuntimeFolder.isEmpty() ? QString() : JoinPath(FRuntimeFolder, FInstanceName + ".lock");
}

bool TInstanceBus::TryLock() {
    if (FRuntimeFolder.isEmpty()) {
        // No private folder: nothing can be shared, so this process runs alone.
        AddAppLog("Single instance: no private runtime folder; running without one");
        FLocked = true;
        return true;
    }
    FLock = std::make_unique<QLockFile>(LockFileName());
    FLock->setStaleLockTime(0);
    FLocked = FLock->tryLock(0);
    return FLocked;
}

bool TInstanceBus::Listen() {
    if (FRuntimeFolder.isEmpty()) return false;
    auto open = [this](QLocalServer*& server, const QString& path) {
        server = new QLocalServer(this);
        server->setSocketOptions(QLocalServer::UserAccessOption);
        // Only the lock holder gets here, so a socket file left behind is a dead one.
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
    };
    bool ok = true;
    if (FLocked && !FServer) ok = open(FServer, JoinPath(FRuntimeFolder, FInstanceName)) && ok;
    if (!FPeerServer) ok = open(FPeerServer, OwnSocketName()) && ok;
    return ok;
}

void TInstanceBus::AcceptConnections(QLocalServer* server) {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadMessages(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        ReadMessages(socket);
    }
}

void TInstanceBus::ReadMessages(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        const QString line = QString::fromUtf8(socket->readLine()).chopped(1);
        const qsizetype tab = line.indexOf('\t');
        const QString name = tab < 0 ? line : line.left(tab);
        const QString argument = tab < 0 ? QString() : line.mid(tab + 1);
        if (name == kActivateMessage)
            emit ActivateRequested();
        else if (!name.isEmpty())
            emit MessageReceived(name, argument);
    }
}

bool TInstanceBus::Send(const QString& socketPath, const QByteArray& line, int timeoutMs,
                        bool* gone) {
    QLocalSocket socket;
    socket.connectToServer(socketPath, QIODevice::WriteOnly);
    if (!socket.waitForConnected(timeoutMs)) {
        // A busy instance only times out; nobody listens on a refused socket.
        if (gone)
            *gone = socket.error() == QLocalSocket::ConnectionRefusedError ||
                    socket.error() == QLocalSocket::ServerNotFoundError;
        return false;
    }
    socket.write(line);
    const bool written = socket.waitForBytesWritten(timeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    return written;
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
        if (Send(path, line, kSendTimeoutMs, &gone))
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
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(userFolder), QCryptographicHash::Sha1);
    return "ORINTHE-" + QString::fromLatin1(hash.toHex().left(16));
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
