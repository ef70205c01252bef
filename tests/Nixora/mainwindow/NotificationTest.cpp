#include "GuiTestSupport.h"

#include "engine/Settings.h"
#include "mainwindow/DrapDropViewController.h"
#include "mainwindow/MainWindow.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

// A stand-in notification service that records every call it receives.
class RecordingNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call
    {
        QString appName;
        QString icon;
        QString summary;
        QString body;
        QVariantMap hints;
        int timeout;
    };
    QList<Call> calls;

public slots:
    uint Notify(const QString& appName, uint, const QString& icon, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap& hints, int timeout)
    {
        calls << Call{appName, icon, summary, body, hints, timeout};
        return static_cast<uint>(calls.size());
    }
};

// Run twice by ctest: on a private session bus (dbus-run-session, with
// NIXORA_EXPECT_SESSION_BUS set) and without any bus.
class NotificationTest : public QObject
{
    Q_OBJECT

    guitest::IsolatedHome m_home;
    bool m_withBus = qEnvironmentVariableIsSet("NIXORA_EXPECT_SESSION_BUS");

private slots:
    void initTestCase()
    {
        Settings::setDomain(Settings::applicationDomain());
        if (!m_withBus)
            qputenv("DBUS_SESSION_BUS_ADDRESS",
                    QFile::encodeName(QStringLiteral("unix:path=") + m_home.path(QStringLiteral("no-bus"))));
    }

    void resultReachesTheNotificationService()
    {
        if (!m_withBus)
            QSKIP("needs a private session bus");
        // The service gets a connection of its own, so the call really travels over the bus.
        QDBusConnection serviceBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                                   QStringLiteral("service"));
        QVERIFY(serviceBus.isConnected());
        RecordingNotificationService service;
        QVERIFY(serviceBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                          QDBusConnection::ExportAllSlots));
        QVERIFY(serviceBus.registerService(QStringLiteral("org.freedesktop.Notifications")));

        MainWindow window;
        QSignalSpy finished(window.controller(), &DrapDropViewController::notificationFinished);
        window.controller()->cleaningQueueDidStop(2, 1);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(service.calls.size(), 1);
        QCOMPARE(service.calls.first().appName, QStringLiteral("Nixora"));
        QCOMPARE(service.calls.first().summary, QStringLiteral("Nixora"));
        QCOMPARE(service.calls.first().body, QStringLiteral("Cleaned: 2 file(s) | No changes: 1 file(s)"));
        // The installed icon's name, and the desktop's own sound.
        QCOMPARE(service.calls.first().icon, QStringLiteral("app.nixora.Nixora"));
        QCOMPARE(service.calls.first().hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("app.nixora.Nixora"));
        QCOMPARE(service.calls.first().hints.value(QStringLiteral("sound-name")).toString(),
                 QStringLiteral("message-new-instant"));

        // Quitting after a run waits until the notification has been handed over.
        Settings::shared().postWipingOption = WipingPostAction::QuitApp;
        window.show();
        window.controller()->cleaningQueueDidStop(1, 0);
        QVERIFY(window.isVisible());
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(service.calls.size(), 2);
        Settings::shared().postWipingOption = WipingPostAction::DoNothing;

        serviceBus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    }

    void missingServiceIsReported()
    {
        // With a bus but no service the call fails; without a bus there is
        // nothing to call. Either way the result stays on screen.
        MainWindow window;
        QSignalSpy finished(window.controller(), &DrapDropViewController::notificationFinished);
        window.controller()->cleaningQueueDidStop(1, 0);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(!finished.first().at(1).toString().isEmpty());
        QCOMPARE(window.dragDropView()->status(), QStringLiteral("1 file successfully wiped"));
    }
};

QTEST_MAIN(NotificationTest)
#include "NotificationTest.moc"
