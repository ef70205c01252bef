/*
 * Exercises the desktop application's delegate and launch plumbing under Qt Test. It covers the
 * log lines written at launch, handing files from a second process to a running instance over a
 * local socket, command-line parsing, folder walks, the open dialogs and quitting. A private
 * dbus-daemon started in initTestCase supplies the session bus. init gives each test a fresh main
 * window and delegate, whose open callback records every hand-over in m_calls. All tests share one
 * isolated home and the Settings singleton, so a setting one test changes stays changed unless
 * that test resets it.
 */
#include "GuiTestSupport.h"

#include "app/AppDelegate.h"
#include "app/InstanceServer.h"
#include "app/RSOpenPanel.h"
#include "engine/FileLogger.h"
#include "engine/Settings.h"
#include "engine/UserDefaults.h"
#include "logwindow/LoggingWindowController.h"
#include "settings/SettingsWindow.h"
#include "updates/UpdateManager.h"

#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>
#include <unistd.h>

namespace {

// One call of the main window's open callback: the files handed over and the autoStart flag passed
// with them.
struct OpenCall
{
    QList<QUrl> files;
    bool autoStart = false;
};

// Turns file URLs back into local paths so they compare with plain string lists; a URL that is not
// a local file gives an empty string.
QStringList paths(const QList<QUrl>& urls)
{
    QStringList result;
    for (const QUrl& url : urls)
        result.append(url.toLocalFile());
    return result;
}

// Creates any missing parent folders, then a file holding one byte, enough for folder walks and
// dialogs to see it.
void makeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

// Answers the one call the launch makes of a notification server.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public Q_SLOTS:
    // QtDBus exports the three reference parameters as extra reply values next to the returned
    // name; answering this call makes the launch find a working notification server.
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion)
    {
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }
};

// Qt Test runs the private slots in declaration order. initTestCase and cleanupTestCase run once
// around them. init runs before each test function and before each data row.
class AppDelegateTest : public QObject
{
    Q_OBJECT

private:
    // Test paths resolve against this folder through path(); the socket, the runtime folder and
    // all created files live under it.
    guitest::IsolatedHome m_home;
    // The dbus-daemon child process, kept running until cleanupTestCase so every test can reach
    // the private bus.
    QProcess m_bus;
    // Every call of the open callback since the last makeDelegate, in the order they were made.
    QList<OpenCall> m_calls;
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<AppDelegate> m_delegate;

    // Clearing m_calls first keeps an earlier test's hand-overs out of this test's counts.
    void makeDelegate()
    {
        m_calls.clear();
        m_window = std::make_unique<QMainWindow>();
        m_window->resize(400, 300);
        m_delegate = std::make_unique<AppDelegate>();
        // The callback records the files and flag of each hand-over instead of acting on them, so
        // tests can check exactly what reached the main window.
        m_delegate->setMainWindow(m_window.get(), [this](const QList<QUrl>& files, bool autoStart) {
            m_calls.append({files, autoStart});
        });
    }

    // The socket path inside the runtime folder that initTestCase creates in advance.
    QString socketPath() const { return m_home.path(QStringLiteral("runtime/nixora/instance.sock")); }

private Q_SLOTS:
    void initTestCase()
    {
        // A private session bus, so the notification check meets a bus we control.
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        // With --print-address=1 the daemon writes its address to file descriptor 1, read here as
        // the first line. If it never starts, the environment keeps its old bus address and the
        // launch test skips only when no bus is reachable.
        if (m_bus.waitForStarted(5000) && m_bus.waitForReadyRead(5000)) {
            const QByteArray address = m_bus.readLine().trimmed();
            qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        }
        // Update checks are switched off for every test that follows.
        Settings::shared().updateOption = SoftwareUpdateOption::DontCheck;
        QDir().mkpath(m_home.path(QStringLiteral("runtime/nixora")));
    }

    // The delegate is destroyed before the window it was given, and both before the bus daemon is
    // stopped. terminate then gets up to 3 seconds to take effect.
    void cleanupTestCase()
    {
        m_delegate.reset();
        m_window.reset();
        if (m_bus.state() != QProcess::NotRunning) {
            m_bus.terminate();
            m_bus.waitForFinished(3000);
        }
    }

    // Each test function and each data row therefore starts with no recorded calls and a new,
    // hidden window.
    void init() { makeDelegate(); }

    // Two rows cover both branches at once: a context-menu launch with a notification server, and
    // a plain launch with none.
    void launchWritesItsLinesInOrder_data()
    {
        QTest::addColumn<bool>("fromContextMenu");
        QTest::addColumn<bool>("notificationServer");
        QTest::newRow("context menu, notifications answer") << true << true;
        QTest::newRow("plain start, no notification server") << false << false;
    }

    void launchWritesItsLinesInOrder()
    {
        QFETCH(bool, fromContextMenu);
        QFETCH(bool, notificationServer);
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("dbus-daemon is not available");
        FakeNotificationServer server;
        if (notificationServer) {
            // The fake is exported at the standard notifications path under the delegate's service
            // name, so the launch's check gets an answer.
            QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                       QDBusConnection::ExportAllSlots));
            QVERIFY(bus.registerService(AppDelegate::notificationService));
        }

        // The log's size before the launch marks where this run's lines begin, so lines of earlier
        // tests are never matched.
        const auto log = FileLogger::shared().fileURL();
        QVERIFY(log);
        const qint64 start = QFileInfo(*log).size();
        QSignalSpy checked(m_delegate.get(), &AppDelegate::notificationsChecked);
        LaunchRequest request;
        request.fromContextMenu = fromContextMenu;
        m_delegate->applicationDidFinishLaunching(request);
        // The notification check finishes asynchronously. The signal's first argument must say
        // whether a server answered, which matches whether the fake was registered.
        QVERIFY(checked.wait(10000));
        QCOMPARE(checked.constFirst().constFirst().toBool(), notificationServer);
        QCOMPARE(Settings::shared().isLaunchedFromContextMenu, fromContextMenu);

        // Removing the fake lets the next data row start with no server on the bus.
        if (notificationServer) {
            bus.unregisterService(AppDelegate::notificationService);
            bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        }

        QFile file(*log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        file.seek(start);
        const QString written = QString::fromUtf8(file.readAll());
        // isDefaultLaunch is the inverse of fromContextMenu; for example, a context-menu launch
        // must log "isDefaultLaunch: false". The permission error line is expected only when no
        // server answered.
        QStringList expected{QStringLiteral("AppDelegate : -> Log File location: ") + *log,
                             QStringLiteral("-> Launched with userInfo [isDefaultLaunch: %1]")
                                 .arg(fromContextMenu ? QStringLiteral("false") : QStringLiteral("true"))};
        if (fromContextMenu)
            expected << QStringLiteral("-> Launched from context menu service.");
        expected << QStringLiteral("-> Supported SOURCE: [\"") << QStringLiteral("-> Supported DEST: [\"");
        if (!notificationServer)
            expected << QStringLiteral("-> Request notifications permission Error ");
        expected << (notificationServer ? QStringLiteral("-> Notifications allowed")
                                        : QStringLiteral("-> Notifications denied"));
        // at moves past each match, so a fragment found only before its predecessor fails as out
        // of order. On failure the whole new log text is printed with the missing fragment.
        qsizetype at = 0;
        for (const QString& line : expected) {
            const qsizetype found = written.indexOf(line, at);
            QVERIFY2(found >= 0,
                     qPrintable(QStringLiteral("missing or out of order: ") + line + QLatin1Char('\n') + written));
            at = found + line.size();
        }
        // The ordered search cannot show that the context-menu line is absent on a plain launch,
        // so its presence is checked both ways here.
        QCOMPARE(written.contains(QStringLiteral("-> Launched from context menu service.")), fromContextMenu);
        // The DEST line runs from its prefix to the next newline, and each listed image extension
        // must appear in it quoted.
        const QString dest = written.mid(written.indexOf(QStringLiteral("-> Supported DEST: ")));
        const QString destLine = dest.left(dest.indexOf(QLatin1Char('\n')));
        for (const char* extension : {"\"jpg\"", "\"png\"", "\"tiff\"", "\"webp\"", "\"heic\""})
            QVERIFY2(destLine.contains(QLatin1String(extension)), qPrintable(destLine));
    }

    // Switching the dock path off blocks a plain second start, while a file-manager action is
    // delivered even then.
    void secondStartHandsItsFilesToTheRunningWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("allowAppIcon");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("plain") << QStringList{QStringLiteral("a.jpg"), QStringLiteral("sub/b.png")} << true << true;
        QTest::newRow("plain, dock path off") << QStringList{QStringLiteral("a.jpg")} << false << false;
        QTest::newRow("file manager action, dock path off")
            << QStringList{QStringLiteral("--context-menu"), QStringLiteral("a.jpg")} << false << true;
    }

    void secondStartHandsItsFilesToTheRunningWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, allowAppIcon);
        QFETCH(bool, delivered);
        // A local InstanceServer stands in for the running instance and passes each request to the
        // delegate's handleRequest.
        InstanceServer server;
        QVERIFY(server.listen(socketPath()));
        connect(&server, &InstanceServer::requestReceived, m_delegate.get(), &AppDelegate::handleRequest);
        QSignalSpy received(&server, &InstanceServer::requestReceived);
        // allowAppIcon is shared by all tests and is set back to true once the child has exited.
        Settings::shared().allowAppIcon = allowAppIcon;

        // The real program, as a file manager or a shell would start it.
        QProcess second;
        second.setWorkingDirectory(m_home.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(environment);
        // The real program starts from the build folder, offscreen, with the isolated home as
        // working folder, so its relative file arguments resolve there.
        second.start(QStringLiteral(NIXORA_BUILD_DIR "/bin/nixora"), arguments);
        QVERIFY(second.waitForStarted());
        // received counts what reached the server, even when the request is not delivered; m_calls
        // counts only what reached the window.
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 10000);
        // The child may already have exited. Otherwise it gets 10 seconds, and its standard error
        // is shown if it does not finish.
        if (second.state() != QProcess::NotRunning)
            QVERIFY2(second.waitForFinished(10000), second.readAllStandardError().constData());
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        Settings::shared().allowAppIcon = true;

        if (!delivered) {
            QVERIFY(m_calls.isEmpty());
            return;
        }
        QCOMPARE(m_calls.size(), 1);
        QVERIFY(m_calls.constFirst().autoStart);
        QStringList expected;
        // Arguments starting with '-' are options. The rest resolve against the home folder; for
        // example, "sub/b.png" becomes the home path followed by "/sub/b.png".
        for (const QString& argument : arguments) {
            if (!argument.startsWith(QLatin1Char('-')))
                expected << m_home.path(argument);
        }
        QCOMPARE(paths(m_calls.constFirst().files), expected);
        // A delivered request must also bring the main window up.
        QVERIFY(m_window->isVisible());
    }

    // The server accepts connections only from the uid given to setAllowedUser. One above the
    // test's own uid makes this process a stranger, so its request must be refused and never
    // received.
    void anotherUsersConnectionIsRefused()
    {
        InstanceServer server;
        QVERIFY(server.listen(socketPath()));
        server.setAllowedUser(::getuid() + 1);
        QSignalSpy received(&server, &InstanceServer::requestReceived);
        QSignalSpy refused(&server, &InstanceServer::connectionRefused);
        LaunchRequest request;
        request.files = {m_home.path(QStringLiteral("a.jpg"))};
        // handOver waits at most 2000 ms; its result is not checked, since only the server side
        // matters here.
        InstanceClient::handOver(request, server.socketPath(), 2000);
        QTRY_COMPARE(refused.size(), 1);
        // The short wait gives a late requestReceived time to arrive before the count is checked.
        QTest::qWait(100);
        QCOMPARE(received.size(), 0);
        // The socket and its folder are the user's alone.
        QCOMPARE(QFileInfo(server.socketPath()).permissions()
                     & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                 QFileDevice::Permissions());
    }

    // A plain file at the socket path is what a killed instance leaves. listen must replace it,
    // and a second listen must then fail because the first server holds the path.
    void staleSocketOfACrashedInstanceIsReplaced()
    {
        // What a killed instance leaves behind: a socket file nobody listens on.
        QFile::remove(socketPath());
        {
            QFile stale(socketPath());
            QVERIFY(stale.open(QIODevice::WriteOnly));
        }
        InstanceServer server;
        QVERIFY(server.listen(socketPath()));
        InstanceServer second;
        QVERIFY(!second.listen(socketPath()));
    }

    // Each row maps arguments to the absolute paths parse must return with /work/dir as working
    // folder. ".." is resolved and file URIs are decoded. Values of Qt options are skipped, while
    // everything after "--" is a file.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("contextMenu");
        const QString cwd = QStringLiteral("/work/dir");
        QTest::newRow("relative and absolute")
            << QStringList{QStringLiteral("a.jpg"), QStringLiteral("../b.png"), QStringLiteral("/c.tif")}
            << QStringList{QStringLiteral("/work/dir/a.jpg"), QStringLiteral("/work/b.png"), QStringLiteral("/c.tif")}
            << false;
        QTest::newRow("file manager action, names after --")
            << QStringList{QStringLiteral("--context-menu"), QStringLiteral("--"), QStringLiteral("-odd.jpg")}
            << QStringList{QStringLiteral("/work/dir/-odd.jpg")} << true;
        QTest::newRow("file URI") << QStringList{QStringLiteral("file:///pics/a%20b.jpg")}
                                  << QStringList{QStringLiteral("/pics/a b.jpg")} << false;
        QTest::newRow("Qt option values are no files")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--style"),
                           QStringLiteral("Fusion"), QStringLiteral("a.jpg")}
            << QStringList{QStringLiteral("/work/dir/a.jpg")} << false;
        QTest::newRow("Qt option names after -- are files")
            << QStringList{QStringLiteral("--"), QStringLiteral("-platform"), QStringLiteral("-stylesheet"),
                           QStringLiteral("x.qss")}
            << QStringList{QStringLiteral("/work/dir/-platform"), QStringLiteral("/work/dir/-stylesheet"),
                           QStringLiteral("/work/dir/x.qss")}
            << false;
    }

    // What Qt's own parser gets to see of a command line.
    void qtSeesOnlyItsDisplayOptions_data()
    {
        // Only display options reach Qt, each with its value. Withheld from Qt: files, everything
        // after "--", options that would load plugins, code or style sheets, and an option missing
        // its value.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("qt");
        QTest::newRow("display options") << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                                                        QStringLiteral("a.jpg"), QStringLiteral("--reverse")}
                                         << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                                                        QStringLiteral("--reverse")};
        QTest::newRow("nothing after --")
            << QStringList{QStringLiteral("--"), QStringLiteral("-platform"), QStringLiteral("vnc"),
                           QStringLiteral("-stylesheet"), QStringLiteral("x.qss")}
            << QStringList{};
        QTest::newRow("never options that load code or style sheets")
            << QStringList{QStringLiteral("-stylesheet"),
                           QStringLiteral("x.qss"),
                           QStringLiteral("-plugin"),
                           QStringLiteral("evdevmouse"),
                           QStringLiteral("-platformpluginpath"),
                           QStringLiteral("/tmp"),
                           QStringLiteral("-qmljsdebugger=port:1234")}
            << QStringList{};
        QTest::newRow("an option without its value") << QStringList{QStringLiteral("-platform")} << QStringList{};
    }

    void qtSeesOnlyItsDisplayOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, qt);
        QCOMPARE(LaunchRequest::qtArguments(arguments), qt);
    }

    // parse is given a fixed working folder, so the expected paths need no real folder on disk.
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, files);
        QFETCH(bool, contextMenu);
        const LaunchRequest request = LaunchRequest::parse(arguments, QStringLiteral("/work/dir"));
        QCOMPARE(request.files, files);
        QCOMPARE(request.fromContextMenu, contextMenu);
    }

    // Each windowless flag maps to its own Command value only when spelled out in full.
    void windowlessCommands()
    {
        using C = LaunchRequest::Command;
        const QString cwd = QStringLiteral("/work/dir");
        QCOMPARE(LaunchRequest::parse({QStringLiteral("--install-user")}, cwd).command, C::InstallUser);
        QCOMPARE(LaunchRequest::parse({QStringLiteral("--uninstall-user")}, cwd).command, C::UninstallUser);
        QCOMPARE(LaunchRequest::parse({QStringLiteral("--update")}, cwd).command, C::Update);
        QCOMPARE(LaunchRequest::parse({QStringLiteral("--version")}, cwd).command, C::Version);
        // After "--" a command's name is a file, and no prefix of a name counts.
        const LaunchRequest file = LaunchRequest::parse({QStringLiteral("--"), QStringLiteral("--version")}, cwd);
        QCOMPARE(file.command, C::None);
        QCOMPARE(file.files, QStringList{QStringLiteral("/work/dir/--version")});
        QCOMPARE(LaunchRequest::parse({QStringLiteral("--install")}, cwd).command, C::None);
    }

    // A message counts only as a JSON object whose files are an array of absolute paths. A
    // relative path, or a string in place of the array, yields no request at all.
    void malformedOrRelativeRequestsAreDropped()
    {
        QVERIFY(!LaunchRequest::fromMessage("not json"));
        QVERIFY(!LaunchRequest::fromMessage(R"({"files":["relative.jpg"],"contextMenu":false})"));
        QVERIFY(!LaunchRequest::fromMessage(R"({"files":"/a.jpg","contextMenu":false})"));
        const auto good = LaunchRequest::fromMessage(R"({"files":["/a.jpg"],"contextMenu":true})");
        QVERIFY(good && good->fromContextMenu && good->files == QStringList{QStringLiteral("/a.jpg")});
    }

    // The flat listing gives the folder's direct entries, files and subfolders alike, as a.jpg,
    // sub, sub2. The recursive one gives only files, hidden ones included, with shallower files
    // before deeper ones. The loop link back to root is neither listed nor walked.
    void folderWalk()
    {
        const QString root = m_home.path(QStringLiteral("walk"));
        makeFile(root + QStringLiteral("/a.jpg"));
        makeFile(root + QStringLiteral("/sub/b.png"));
        makeFile(root + QStringLiteral("/sub/deeper/c.tif"));
        makeFile(root + QStringLiteral("/sub2/.hidden.jpg"));
        // A link back up the tree must not make the walk endless.
        QVERIFY(QFile::link(root, root + QStringLiteral("/sub/loop")));

        const auto flat = RSOpenPanel::contents(root, false);
        QVERIFY(flat);
        QCOMPARE(paths(*flat),
                 (QStringList{root + QStringLiteral("/a.jpg"), root + QStringLiteral("/sub"),
                              root + QStringLiteral("/sub2")}));
        const auto deep = RSOpenPanel::contents(root, true);
        QVERIFY(deep);
        QCOMPARE(paths(*deep),
                 (QStringList{root + QStringLiteral("/a.jpg"), root + QStringLiteral("/sub/b.png"),
                              root + QStringLiteral("/sub2/.hidden.jpg"), root + QStringLiteral("/sub/deeper/c.tif")}));
        // A missing folder yields no result in both modes, not an empty list.
        QVERIFY(!RSOpenPanel::contents(root + QStringLiteral("/missing"), false));
        QVERIFY(!RSOpenPanel::contents(root + QStringLiteral("/missing"), true));
    }

    void folderPanelStartsRecursiveAndFeedsTheMainWindow_data()
    {
        QTest::addColumn<bool>("recursive");
        QTest::newRow("recursive") << true;
        QTest::newRow("flat") << false;
    }

    // The panel opens with Recursive ticked. For the flat row, a click 4 pixels from the box's
    // left edge, halfway down, unticks it. Accepting the root then hands over sub/b.png when
    // recursive, or the subfolder sub when flat.
    void folderPanelStartsRecursiveAndFeedsTheMainWindow()
    {
        QFETCH(bool, recursive);
        const QString root = m_home.path(QStringLiteral("panel"));
        makeFile(root + QStringLiteral("/sub/b.png"));
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

        // openFolder's result is not used; the panel is caught from folderPanelOpened instead.
        RSOpenPanel* panel = nullptr;
        connect(m_delegate.get(), &AppDelegate::folderPanelOpened, this,
                [&panel](RSOpenPanel* shown) { panel = shown; });
        m_delegate->openFolder();
        QVERIFY(panel);
        QVERIFY(panel->recursiveCheckBox()->isChecked());
        if (!recursive)
            QTest::mouseClick(panel->recursiveCheckBox(), Qt::LeftButton, {},
                              QPoint(4, panel->recursiveCheckBox()->height() / 2));
        QCOMPARE(panel->addFilesRecursively(), recursive);
        panel->setDirectory(root);
        panel->selectFile(root);
        static_cast<QDialog*>(panel)->accept();
        QTRY_COMPARE(m_calls.size(), 1);
        QCOMPARE(paths(m_calls.constFirst().files),
                 QStringList{root + (recursive ? QStringLiteral("/sub/b.png") : QStringLiteral("/sub"))});
    }

    // A second Open Files while the first panel is up reuses it, so exactly one visible file
    // dialog exists. Rejecting it hands nothing to the window.
    void openFilesPanelExistsOnce()
    {
        m_window->show();
        m_delegate->openFilesAction();
        QFileDialog* first = m_delegate->openFilesPanel();
        QVERIFY(first);
        m_delegate->openFilesAction();
        QCOMPARE(m_delegate->openFilesPanel(), first);
        qsizetype dialogs = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            dialogs += qobject_cast<QFileDialog*>(widget) && widget->isVisible() ? 1 : 0;
        QCOMPARE(dialogs, 1);
        first->reject();
        // The panel is cleared only after the rejection is processed, hence the polling check.
        QTRY_VERIFY(!m_delegate->openFilesPanel());
        QVERIFY(m_calls.isEmpty());
    }

    // Chosen files reach the main window whichever window is in front when
    // the dialog returns; they used to be dropped without a word.
    void chosenFilesReachTheMainWindowWhateverWindowIsActive_data()
    {
        QTest::addColumn<QString>("front");
        QTest::addColumn<bool>("folder");
        QTest::newRow("Open Files, log window") << QStringLiteral("log") << false;
        QTest::newRow("Open Files, settings window") << QStringLiteral("settings") << false;
        QTest::newRow("Open Folder, log window") << QStringLiteral("log") << true;
    }

    // Each row uses its own folder, named after the front window and the dialog kind, so files
    // made by one row never show up in another.
    void chosenFilesReachTheMainWindowWhateverWindowIsActive()
    {
        QFETCH(QString, front);
        QFETCH(bool, folder);
        const QString root = m_home.path(QStringLiteral("chosen-") + front
                                         + (folder ? QStringLiteral("-folder") : QString()));
        const QString photo = root + QStringLiteral("/a.jpg");
        makeFile(photo);
        m_window->show();
        // Both windows are shared instances shown through showShared; the one picked is closed at
        // the end so later tests do not find it in front.
        QWidget* other = front == QLatin1String("log") ? static_cast<QWidget*>(LoggingWindowController::showShared())
                                                       : static_cast<QWidget*>(SettingsWindow::showShared());
        // The other window is active before the dialog opens, so the main window is not in front
        // at any point.
        other->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(other));
        QCOMPARE(QApplication::activeWindow(), other);

        QFileDialog* panel = nullptr;
        if (folder) {
            connect(m_delegate.get(), &AppDelegate::folderPanelOpened, this,
                    [&panel](RSOpenPanel* shown) { panel = shown; });
            m_delegate->openFolder();
            QVERIFY(panel);
            panel->setDirectory(root);
            panel->selectFile(root);
        } else {
            m_delegate->openFilesAction();
            panel = m_delegate->openFilesPanel();
            QVERIFY(panel);
            panel->setDirectory(root);
            panel->selectFile(photo);
        }
        // The other window is in front when the dialog returns.
        other->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(other));
        static_cast<QDialog*>(panel)->accept();
        QTRY_COMPARE(m_calls.size(), 1);
        QCOMPARE(paths(m_calls.constFirst().files), QStringList{photo});
        // Files chosen in a dialog arrive with autoStart set, like those of a second start.
        QVERIFY(m_calls.constFirst().autoStart);
        QVERIFY(m_window->isVisible());
        other->close();
    }

    // showPreferences while another window is active opens nothing. Ctrl+Comma on the active main
    // window then opens settings exactly once through the opener.
    void preferencesOnlyFromTheMainWindow()
    {
        int shown = 0;
        m_delegate->setSettingsOpener([&shown] { ++shown; });
        QWidget settings;
        settings.show();
        settings.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&settings));
        m_delegate->showPreferences();
        QCOMPARE(shown, 0);

        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::keyClick(m_window.get(), Qt::Key_Comma, Qt::ControlModifier);
        QCOMPARE(shown, 1);
    }

    void quittingOpensBetaFeedbackOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("betaFeedback");
        QTest::newRow("BetaFeedback set") << true;
        QTest::newRow("BetaFeedback missing") << false;
    }

    // The flag is written to the app's defaults and synchronised before the delegate reads it.
    // With it set, quitting opens exactly one URL. That URL's Custom11 must hold "v", the app
    // version, a dash and the build tag with its dashes dropped.
    void quittingOpensBetaFeedbackOnlyWhenAsked()
    {
        QFETCH(bool, betaFeedback);
        UserDefaults defaults(Settings::domain());
        if (betaFeedback)
            defaults.setBool(UpdateManager::betaFeedbackKey, true);
        else
            defaults.remove(UpdateManager::betaFeedbackKey);
        QVERIFY(defaults.synchronize());
        UpdateManager manager;
        m_delegate->setUpdateManager(&manager);
        m_delegate->setBuildTag(QStringLiteral("2026-12-beta"));
        QList<QUrl> opened;
        m_delegate->setUrlOpener([&opened](const QUrl& url) { opened.append(url); });

        // Closing the last window is the way out.
        QVERIFY(qApp->quitOnLastWindowClosed());
        // The URL opener records each URL instead of opening it, so the count shows whether
        // feedback would appear.
        m_delegate->applicationShouldTerminate();
        QCOMPARE(opened.size(), betaFeedback ? 1 : 0);
        if (betaFeedback) {
            QCOMPARE(QUrlQuery(opened.constFirst()).queryItemValue(QStringLiteral("Custom11")),
                     QStringLiteral("v") + Settings::appVersion() + QStringLiteral("-202612beta"));
        }
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every private slot of the
// class.
QTEST_MAIN(AppDelegateTest)
#include "AppDelegateTest.moc"
