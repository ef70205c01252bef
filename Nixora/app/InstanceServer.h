#pragma once

#include "app/LaunchRequest.h"

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include <sys/types.h>

class QLockFile;

// The running application's end of the single-instance channel: a local
// socket in the user's private runtime folder. Every connection's peer is
// checked with SO_PEERCRED; one from another user is dropped unread.
class InstanceServer : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 maximumMessageSize = 4 * 1024 * 1024;

    // The socket in the user's runtime folder (made owner-only), or empty.
    static QString defaultSocketPath();

    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    // Replaces a stale socket left by a crashed instance; false when another
    // instance holds the name or the socket cannot be made.
    bool listen(const QString& socketPath);
    QString socketPath() const { return m_server.fullServerName(); }

    // Connections are accepted from this user only (default: ours).
    void setAllowedUser(uid_t uid) { m_allowedUid = uid; }
    static std::optional<uid_t> peerUser(qintptr socketDescriptor);

Q_SIGNALS:
    void requestReceived(const LaunchRequest& request);
    void connectionRefused();

private:
    void acceptConnections();

    // Released only after the server has closed and removed its socket.
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
    uid_t m_allowedUid;
};

// The other end: a second start hands its request to the running instance.
class InstanceClient
{
public:
    // False when no instance of this user answers at `socketPath`.
    static bool handOver(const LaunchRequest& request, const QString& socketPath, int timeoutMs = 3000);
};
