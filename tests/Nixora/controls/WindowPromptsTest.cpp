// Revealing a file in the user's file manager, over a private session bus
// with a stand-in file manager.

#include "GuiTestSupport.h"

#include "controls/WindowPrompts.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QUrl>

// Answers org.freedesktop.FileManager1.ShowItems and records the call.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;
    QString startupId;

public slots:
    void ShowItems(const QStringList& uris, const QString& id)
    {
        shown += uris;
        startupId = id;
    }
};

// Stands in for the desktop's handler of file: URLs.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }
};

class WindowPromptsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void revealsThroughTheFileManagerOrOpensTheFolder();

private:
    guitest::IsolatedHome m_home;
    QProcess m_bus;
    FakeFileManager m_fileManager;
    OpenedUrls m_opened;
};

void WindowPromptsTest::initTestCase()
{
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(5000))
        QSKIP("dbus-daemon is not installed");
    QVERIFY(m_bus.waitForReadyRead(5000));
    const QByteArray address = m_bus.readLine().trimmed();
    QVERIFY(!address.isEmpty());
    // Before the first use of the session bus in this process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opened, "open");
}

void WindowPromptsTest::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    m_bus.kill();
    m_bus.waitForFinished();
}

void WindowPromptsTest::init()
{
    m_fileManager.shown.clear();
    m_opened.urls.clear();
}

void WindowPromptsTest::revealsThroughTheFileManagerOrOpensTheFolder()
{
    const QString folder = m_home.path(QStringLiteral("photos"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/a b.jpg");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();

    // No file manager on the bus: its folder opens instead.
    WindowPrompts::revealInFileManager(file, folder);
    QTRY_COMPARE(m_opened.urls, QList<QUrl>{QUrl::fromLocalFile(folder)});

    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &m_fileManager,
                               QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    m_opened.urls.clear();
    WindowPrompts::revealInFileManager(file, folder);
    QTRY_COMPARE(m_fileManager.shown, QStringList{QUrl::fromLocalFile(file).toString()});
    QTest::qWait(50);
    QVERIFY(m_opened.urls.isEmpty());

    // A file that is gone, or no file at all: the folder opens.
    WindowPrompts::revealInFileManager(folder + QStringLiteral("/gone.jpg"), folder);
    WindowPrompts::revealInFileManager(QString(), folder);
    QTRY_COMPARE(m_opened.urls.size(), 2);
    QCOMPARE(m_fileManager.shown.size(), 1);
    // A missing folder opens nothing.
    WindowPrompts::revealInFileManager(QString(), m_home.path(QStringLiteral("missing")));
    QTest::qWait(50);
    QCOMPARE(m_opened.urls.size(), 2);
    bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
}

QTEST_MAIN(WindowPromptsTest)
#include "WindowPromptsTest.moc"
