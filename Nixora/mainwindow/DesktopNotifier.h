#pragma once

#include <QObject>
#include <QString>

// Posts desktop notifications to the notification service of the session
// bus (org.freedesktop.Notifications). Without a bus or a service the
// notification is dropped and `finished` reports why. Main thread only.
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    explicit DesktopNotifier(QObject* parent = nullptr);

    // Sends after `delayMs`; `finished` follows once the service answered.
    void post(const QString& title, const QString& body, int delayMs = 100);
    int pendingCount() const { return m_pending; }

signals:
    void finished(bool delivered, const QString& error);

private:
    void send(const QString& title, const QString& body);

    int m_pending = 0;
};
