/*
 * Sends a desktop notification through the session D-Bus to the freedesktop Notifications service
 * after a delay. Each send reports its result through finished, with the error text on failure.
 * post raises the pending count at once, and the count falls again when no bus is connected or
 * when the asynchronous reply or its timeout arrives.
 */
#include "mainwindow/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <QVariantMap>

namespace {

// The asynchronous Notify call gives up after 5 s and then reports an error through the watcher.
constexpr int replyTimeoutMs = 5000;

} // namespace

DesktopNotifier::DesktopNotifier(QObject* parent)
    : QObject(parent)
{
}

void DesktopNotifier::post(const QString& title, const QString& body, int delayMs)
{
    // The count is raised at post time, so pendingCount also covers notifications still waiting
    // out their delay.
    ++m_pending;
    QTimer::singleShot(delayMs, this, [this, title, body] { send(title, body); });
}

void DesktopNotifier::send(const QString& title, const QString& body)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        --m_pending;
        // A fixed reason is used when the bus gives no error of its own.
        const QString reason = bus.lastError().isValid() ? bus.lastError().message() : QStringLiteral("no session bus");
        emit finished(false, reason);
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                          QStringLiteral("/org/freedesktop/Notifications"),
                                                          QStringLiteral("org.freedesktop.Notifications"),
                                                          QStringLiteral("Notify"));
    // The icon and the entry are the installed ones; "sound-name" asks for the
    // desktop's usual sound for a new message.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("app.nixora.Nixora")},
                            {QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}};
    // Notify's arguments in order: application name, a replaces-id of 0 for a new notification,
    // icon, summary, body, no actions, hints, and an expiry of -1 for the server's default.
    message << QStringLiteral("Nixora") << static_cast<uint>(0) << QStringLiteral("app.nixora.Nixora") << title << body
            << QStringList() << hints << -1;
    // The watcher is a child of the notifier, so it is also destroyed together with it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, replyTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        // The watcher is deleted later rather than inside its own finished signal.
        call->deleteLater();
        --m_pending;
        // The reply carries the new notification's id, and only its error state is used.
        const QDBusPendingReply<uint> reply = *call;
        if (reply.isError())
            emit finished(false, reply.error().message());
        else
            emit finished(true, QString());
    });
}
