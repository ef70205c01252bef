/*
 * Runs the single-instance channel over a Unix local socket. The first start holds a lock file
 * beside the socket path and listens there. Later starts connect through InstanceClient, which
 * checks that the server belongs to the same user, writes the serialized LaunchRequest and
 * disconnects. The server checks each peer's user with SO_PEERCRED, collects bytes until the
 * client disconnects, then parses them and emits requestReceived.
 */
#include "app/InstanceServer.h"

#include "diagnostics/Logger.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A connection still open after this time is aborted, so a silent client cannot hold its socket
// for long.
constexpr int kReadTimeoutMs = 5000;

Logger& logger()
{
    static Logger instance(QStringLiteral("InstanceServer"));
    return instance;
}

} // namespace

QString InstanceServer::defaultSocketPath()
{
    // Qt answers $XDG_RUNTIME_DIR only when it is ours and private, and
    // otherwise makes a private fallback folder.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    const QString folder = runtime + QStringLiteral("/nixora");
    if (!QDir().mkpath(folder))
        return {};
    // mkpath also succeeds on an existing folder, so chmod narrows whatever mode it had to
    // owner-only; if that fails, no path is returned and this start runs without the channel.
    if (::chmod(QFile::encodeName(folder).constData(), S_IRWXU) != 0)
        return {};
    return folder + QStringLiteral("/instance.sock");
}

InstanceServer::InstanceServer(QObject* parent)
    : QObject(parent)
    , m_allowedUid(::getuid())
{
    // UserAccessOption makes the socket file owner-only; the peer check in acceptConnections is a
    // second gate.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &InstanceServer::acceptConnections);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen(const QString& socketPath)
{
    if (socketPath.isEmpty())
        return false;
    // Qt's listen() with access options replaces whatever socket is there,
    // so the name belongs to whoever holds this lock; a crashed instance's
    // lock is stale and taken over.
    auto lock = std::make_unique<QLockFile>(socketPath + QStringLiteral(".lock"));
    // Age alone never makes the lock stale, but a lock whose holder process is gone can still be
    // taken over; tryLock(0) does not wait for a live holder.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    // A leftover socket file is removed only while the lock is held, so the name of a live
    // instance is never taken.
    QLocalServer::removeServer(socketPath);
    if (!m_server.listen(socketPath))
        return false;
    // Kept only on success; on any failure the unique_ptr releases the lock as it goes out of
    // scope.
    m_lock = std::move(lock);
    return true;
}

std::optional<uid_t> InstanceServer::peerUser(qintptr socketDescriptor)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    // A failed or short read of the credentials gives no user, which callers treat as a refusal.
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || size != sizeof(credentials))
        return std::nullopt;
    return credentials.uid;
}

void InstanceServer::acceptConnections()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        const auto uid = peerUser(socket->socketDescriptor());
        if (!uid || *uid != m_allowedUid) {
            logger().warning(QStringLiteral("-> Refused a connection from another user."));
            socket->abort();
            socket->deleteLater();
            Q_EMIT connectionRefused();
            continue;
        }
        auto buffer = std::make_shared<QByteArray>();
        // Runs on disconnect; the property stops it from running twice and stops readyRead from
        // appending once the message is complete.
        auto finish = [this, socket, buffer] {
            if (socket->property("nixoraDone").toBool())
                return;
            socket->setProperty("nixoraDone", true);
            buffer->append(socket->readAll());
            const auto request = LaunchRequest::fromMessage(*buffer);
            socket->deleteLater();
            if (request)
                Q_EMIT requestReceived(*request);
            else
                logger().warning(QStringLiteral("-> Ignored a malformed request from another start."));
        };
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
            if (socket->property("nixoraDone").toBool())
                return;
            buffer->append(socket->readAll());
            // Past maximumMessageSize (4 MiB) the buffered data is discarded and the connection
            // aborted, so the message is never parsed whole.
            if (buffer->size() > maximumMessageSize) {
                buffer->clear();
                socket->abort();
            }
        });
        connect(socket, &QLocalSocket::disconnected, this, finish);
        // The timer is tied to the socket, so it is dropped if the socket is deleted first.
        QTimer::singleShot(kReadTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

bool InstanceClient::handOver(const LaunchRequest& request, const QString& socketPath, int timeoutMs)
{
    if (socketPath.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Only a server of our own user gets the file names.
    const auto uid = InstanceServer::peerUser(socket.socketDescriptor());
    // A socket at this path owned by another user gets no file names.
    if (!uid || *uid != ::getuid())
        return false;
    const QByteArray message = request.toMessage();
    // A partial write counts as a failure.
    if (socket.write(message) != message.size())
        return false;
    // waitForBytesWritten() answers false when the write already went out.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs))
            return false;
    }
    // The server reads until disconnect, so disconnecting is what marks the end of the message.
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}
