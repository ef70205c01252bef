#include "GuiTestSupport.h"

#include "engine/Settings.h"
#include "engine/UserDefaults.h"
#include "platform/SignatureVerifier.h"
#include "updates/SoftwareUpdater.h"
#include "updates/UpdateInstaller.h"
#include "updates/UpdateManager.h"
#include "updates/UpdatingViewController.h"
#include "updates/VersionComparator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <map>

namespace {

// A small HTTP/1.1 server on 127.0.0.1: one answer per path, each optionally
// cut short after announcing its full length.
class LocalHttpServer : public QObject
{
public:
    struct Answer
    {
        QByteArray body;
        bool truncate = false;
    };

    LocalHttpServer()
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        });
    }

    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    void set(const QString& path, const Answer& answer) { m_answers[path] = answer; }
    int requests = 0;

private:
    void serve(QTcpSocket* socket)
    {
        m_pending[socket] += socket->readAll();
        if (!m_pending[socket].contains("\r\n\r\n"))
            return;
        ++requests;
        const QList<QByteArray> requestLine = m_pending[socket].left(m_pending[socket].indexOf("\r\n")).split(' ');
        m_pending.erase(socket);
        const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString();
        const auto found = m_answers.find(path);
        QByteArray head;
        QByteArray body;
        if (found == m_answers.end()) {
            head = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else {
            body = found->second.body;
            head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
            if (found->second.truncate)
                body = body.left(body.size() / 2);
        }
        socket->write(head + body);
        socket->flush();
        socket->disconnectFromHost();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer m_server;
    std::map<QString, Answer> m_answers;
    std::map<QTcpSocket*, QByteArray> m_pending;
};

const QByteArray kPrivateKey = QByteArray(32, '\x07');

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
}

struct Shown
{
    UpdatingViewController::Alert alert;
    QString detail;
};

} // namespace

class UpdaterTest : public QObject
{
    Q_OBJECT

private:
    guitest::IsolatedHome m_home;
    std::unique_ptr<LocalHttpServer> m_http;
    QString m_base;
    QByteArray m_publicKey;

    // <base>/versions/1.0.0/bin/nixora with <base>/current pointing at it.
    void makeUserInstall()
    {
        static int made = 0;
        m_base = m_home.path(QStringLiteral("install-%1").arg(++made));
        QDir(m_base).removeRecursively();
        writeFile(m_base + QStringLiteral("/versions/1.0.0/bin/nixora"), "running", true);
        QVERIFY(QFile::link(QStringLiteral("versions/1.0.0"), m_base + QStringLiteral("/current")));
    }

    // A .tar.gz of a prefix holding bin/nixora (and `extra`, made by the callback).
    QByteArray makeArchive(const QByteArray& program, const std::function<void(const QString&)>& extra = {},
                           const QString& absoluteMember = QString())
    {
        QTemporaryDir staging;
        writeFile(staging.filePath(QStringLiteral("bin/nixora")), program, true);
        writeFile(staging.filePath(QStringLiteral("share/nixora/Tags/t.json")), "{}");
        QStringList members{QStringLiteral("bin"), QStringLiteral("share")};
        if (extra)
            extra(staging.path());
        const QString archive = staging.filePath(QStringLiteral("update.tar.gz"));
        QStringList arguments{QStringLiteral("-czf"), archive, QStringLiteral("-C"), staging.path()};
        for (const QString& name :
             QDir(staging.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
            if (name != QLatin1String("update.tar.gz"))
                arguments << name;
        }
        if (!absoluteMember.isEmpty())
            arguments << QStringLiteral("-P") << absoluteMember;
        QProcess tar;
        tar.start(QStringLiteral("tar"), arguments);
        tar.waitForFinished();
        return readFile(archive);
    }

    void serveFeed(const QString& version, const QByteArray& archive, const QByteArray& signature,
                   bool truncate = false)
    {
        QJsonObject feed{{QStringLiteral("version"), version},
                         {QStringLiteral("url"), m_http->url(QStringLiteral("/nixora.tar.gz")).toString()},
                         {QStringLiteral("signature"), QString::fromLatin1(signature.toBase64())}};
        m_http->set(QStringLiteral("/latest.json"), {QJsonDocument(feed).toJson(), false});
        m_http->set(QStringLiteral("/nixora.tar.gz"), {archive, truncate});
    }

    UpdateConfig config(const QString& running) const
    {
        UpdateConfig result;
        result.feedUrl = m_http->url(QStringLiteral("/latest.json"));
        result.publicKey = m_publicKey;
        result.runningVersion = running;
        result.executablePath = m_base + QStringLiteral("/current/bin/nixora");
        return result;
    }

    // Runs the updater window to its end; the alerts it showed.
    QList<Shown> runWindow(const UpdateConfig& updateConfig, bool chooseUpdate = true)
    {
        QList<Shown> shown;
        auto* window = new UpdatingViewController(updateConfig);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setAlertPresenter([&shown, chooseUpdate](UpdatingViewController::Alert alert, const QString& detail) {
            shown.append({alert, detail});
            return chooseUpdate;
        });
        QSignalSpy destroyed(window, &QObject::destroyed);
        window->show();
        [&] { QTRY_COMPARE_WITH_TIMEOUT(destroyed.size(), 1, 20000); }();
        return shown;
    }

    QString currentTarget() const { return QFileInfo(m_base + QStringLiteral("/current")).symLinkTarget(); }
    QStringList versions() const
    {
        return QDir(m_base + QStringLiteral("/versions"))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_http = std::make_unique<LocalHttpServer>();
        m_publicKey = *SignatureVerifier::publicKeyFor(kPrivateKey);
    }

    void versionComparison_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("1.10 > 1.9") << QStringLiteral("1.10") << QStringLiteral("1.9") << 1;
        QTest::newRow("1.2.0 > 1.2") << QStringLiteral("1.2.0") << QStringLiteral("1.2") << 1;
        QTest::newRow("equal") << QStringLiteral("1.2") << QStringLiteral("1.2") << 0;
        QTest::newRow("leading zeros") << QStringLiteral("1.02") << QStringLiteral("1.2") << 0;
        QTest::newRow("older") << QStringLiteral("0.9.9") << QStringLiteral("1.0") << -1;
        QTest::newRow("huge run") << QStringLiteral("1.99999999999999999999") << QStringLiteral("1.3") << 1;
        QTest::newRow("letters one by one") << QStringLiteral("1.0b") << QStringLiteral("1.0a") << 1;
    }

    void versionComparison()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(VersionComparator::compare(a, b), order);
        QCOMPARE(VersionComparator::compare(b, a), -order);
    }

    void feedAddressSettingOverridesTheBuiltInOne_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("used");
        QTest::newRow("local server") << QStringLiteral("http://127.0.0.1:8123/latest.json") << true;
        QTest::newRow("https") << QStringLiteral("https://mirror.example/latest.json") << true;
        QTest::newRow("local file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("no address") << QStringLiteral("not a url at all") << false;
    }

    void feedAddressSettingOverridesTheBuiltInOne()
    {
        QFETCH(QString, stored);
        QFETCH(bool, used);
        UserDefaults defaults(Settings::domain());
        defaults.setString(UpdateConfig::feedUrlKey, stored);
        QVERIFY(defaults.synchronize());
        const UpdateConfig config = UpdateConfig::standard();
        QCOMPARE(config.feedUrl, used ? QUrl(stored) : UpdateConfig::builtInFeedUrl());
        QCOMPARE(config.publicKey, UpdateConfig::builtInPublicKey());
        defaults.remove(UpdateConfig::feedUrlKey);
        QVERIFY(defaults.synchronize());
    }

    void checkAnswers_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QList<int>>("alerts");
        using A = UpdatingViewController::Alert;
        QTest::newRow("equal version") << QStringLiteral("1.2") << QByteArray(R"({"version":"1.2"})")
                                       << QList<int>{int(A::UpToDate)};
        QTest::newRow("older version") << QStringLiteral("1.2") << QByteArray(R"({"version":"1.1.9"})")
                                       << QList<int>{int(A::UpToDate)};
        QTest::newRow("version is a number")
            << QStringLiteral("1.2") << QByteArray(R"({"version":2})") << QList<int>{int(A::UpToDate)};
        QTest::newRow("no version") << QStringLiteral("1.2") << QByteArray(R"({"url":"x"})")
                                    << QList<int>{int(A::UpToDate)};
        QTest::newRow("not JSON") << QStringLiteral("1.2") << QByteArray("<html>") << QList<int>{};
        QTest::newRow("JSON array") << QStringLiteral("1.2") << QByteArray(R"(["1.3"])") << QList<int>{};
        QTest::newRow("newer, no url") << QStringLiteral("1.2") << QByteArray(R"({"version":"1.2.0"})")
                                       << QList<int>{int(A::Offer), int(A::InstallFailed)};
    }

    void checkAnswers()
    {
        QFETCH(QString, running);
        QFETCH(QByteArray, feed);
        QFETCH(QList<int>, alerts);
        makeUserInstall();
        m_http->set(QStringLiteral("/latest.json"), {feed, false});
        const QList<Shown> shown = runWindow(config(running));
        QList<int> kinds;
        for (const Shown& s : shown)
            kinds << int(s.alert);
        QCOMPARE(kinds, alerts);
        QCOMPARE(currentTarget(), m_base + QStringLiteral("/versions/1.0.0"));
    }

    void networkFailureShowsTheFailedAlert()
    {
        makeUserInstall();
        UpdateConfig unreachable = config(QStringLiteral("1.0.0"));
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        unreachable.feedUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/latest.json").arg(closed.serverPort()));
        closed.close();
        const QList<Shown> shown = runWindow(unreachable);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.constFirst().alert, UpdatingViewController::Alert::Failed);
    }

    void newerSignedVersionIsInstalledBesideTheRunningOne()
    {
        makeUserInstall();
        writeFile(m_base + QStringLiteral("/versions/0.9/bin/nixora"), "long gone", true);
        const QByteArray archive = makeArchive("new program");
        serveFeed(QStringLiteral("1.10"), archive, *SignatureVerifier::sign(kPrivateKey, archive));
        QList<Shown> shown;
        {
            auto* window = new UpdatingViewController(config(QStringLiteral("1.9")));
            window->setAttribute(Qt::WA_DeleteOnClose);
            QList<int> progress;
            connect(window->progressView(), &QProgressBar::valueChanged, this, [&progress](int v) { progress << v; });
            window->setAlertPresenter([&shown](UpdatingViewController::Alert alert, const QString& detail) {
                shown.append({alert, detail});
                return true;
            });
            QSignalSpy destroyed(window, &QObject::destroyed);
            window->show();
            QTRY_COMPARE_WITH_TIMEOUT(destroyed.size(), 1, 20000);
            QVERIFY(!progress.isEmpty());
            QCOMPARE(progress.constLast(), 1000);
        }
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).alert, UpdatingViewController::Alert::Offer);
        QCOMPARE(shown.at(0).detail, QStringLiteral("1.10"));
        QCOMPARE(shown.at(1).alert, UpdatingViewController::Alert::Installed);
        QCOMPARE(currentTarget(), m_base + QStringLiteral("/versions/1.10"));
        QCOMPARE(readFile(m_base + QStringLiteral("/current/bin/nixora")), QByteArray("new program"));
        QCOMPARE(readFile(m_base + QStringLiteral("/versions/1.0.0/bin/nixora")), QByteArray("running"));
        QCOMPARE(versions(), (QStringList{QStringLiteral("1.0.0"), QStringLiteral("1.10")}));
    }

    void refusedUpdatesLeaveTheRunningVersion_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("truncated download") << QStringLiteral("truncated");
        QTest::newRow("bad signature") << QStringLiteral("badSignature");
        QTest::newRow("signed by another key") << QStringLiteral("otherKey");
        QTest::newRow("link member") << QStringLiteral("link");
        QTest::newRow("absolute member") << QStringLiteral("absolute");
        QTest::newRow("no program") << QStringLiteral("empty");
    }

    void refusedUpdatesLeaveTheRunningVersion()
    {
        QFETCH(QString, kind);
        makeUserInstall();
        QByteArray archive;
        if (kind == QLatin1String("link")) {
            archive = makeArchive("new", [](const QString& root) {
                QFile::link(QStringLiteral("/etc"), root + QStringLiteral("/escape"));
            });
        } else if (kind == QLatin1String("absolute")) {
            const QString outside = m_home.path(QStringLiteral("outside-marker"));
            writeFile(outside, "x");
            archive = makeArchive("new", {}, outside);
            QVERIFY(QFile::remove(outside));
        } else if (kind == QLatin1String("empty")) {
            archive = makeArchive("new",
                                  [](const QString& root) { QDir(root + QStringLiteral("/bin")).removeRecursively(); });
        } else {
            archive = makeArchive("new");
        }
        QByteArray signature = *SignatureVerifier::sign(kPrivateKey, archive);
        if (kind == QLatin1String("badSignature"))
            signature[3] = char(signature[3] ^ 0x40);
        if (kind == QLatin1String("otherKey"))
            signature = *SignatureVerifier::sign(QByteArray(32, '\x09'), archive);
        serveFeed(QStringLiteral("2.0"), archive, signature, kind == QLatin1String("truncated"));

        const QList<Shown> shown = runWindow(config(QStringLiteral("1.0.0")));
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.constLast().alert, UpdatingViewController::Alert::InstallFailed);
        QCOMPARE(currentTarget(), m_base + QStringLiteral("/versions/1.0.0"));
        QCOMPARE(versions(), QStringList{QStringLiteral("1.0.0")});
        QCOMPARE(readFile(m_base + QStringLiteral("/current/bin/nixora")), QByteArray("running"));
        QVERIFY(!QFileInfo::exists(m_home.path(QStringLiteral("outside-marker"))));
    }

    void packageManagedInstallIsOnlyTold()
    {
        makeUserInstall();
        const QByteArray archive = makeArchive("new");
        serveFeed(QStringLiteral("9.0"), archive, *SignatureVerifier::sign(kPrivateKey, archive));
        const int before = m_http->requests;
        UpdateConfig system = config(QStringLiteral("1.0.0"));
        system.executablePath = QStringLiteral("/usr/bin/true");
        const QList<Shown> shown = runWindow(system);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.constFirst().alert, UpdatingViewController::Alert::OfferPackageManager);
        QCOMPARE(shown.constFirst().detail, QStringLiteral("9.0"));
        // The feed only: no archive is fetched.
        QCOMPARE(m_http->requests, before + 1);
    }

    void updateOptionDrivesTheUpdater_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("checks");
        QTest::addColumn<bool>("downloads");
        QTest::newRow("CheckAndNotify") << int(SoftwareUpdateOption::CheckAndNotify) << true << false;
        QTest::newRow("AutoDownloadAndInstall") << int(SoftwareUpdateOption::AutoDownloadAndInstall) << true << true;
        QTest::newRow("DontCheck") << int(SoftwareUpdateOption::DontCheck) << false << false;
    }

    void updateOptionDrivesTheUpdater()
    {
        QFETCH(int, option);
        QFETCH(bool, checks);
        QFETCH(bool, downloads);
        Settings::shared().updateOption = SoftwareUpdateOption(option);
        UpdateManager manager;
        manager.setUp();
        QCOMPARE(manager.updaterController()->automaticallyChecksForUpdates(), checks);
        QCOMPARE(manager.updaterController()->automaticallyDownloadsUpdates(), downloads);

        // Reading back from the updater's flags, without storing.
        Settings::shared().updateOption = SoftwareUpdateOption::DontCheck;
        manager.readBackUpdateOption();
        QCOMPARE(int(Settings::shared().updateOption), option);
    }

    void foundUpdateOpensTheWindowASecondLater()
    {
        makeUserInstall();
        m_http->set(QStringLiteral("/latest.json"), {R"({"version":"5.0"})", false});
        Settings::shared().updateOption = SoftwareUpdateOption::CheckAndNotify;
        UpdateManager manager;
        manager.setUp();
        SoftwareUpdater* updater = manager.updaterController();
        updater->setConfigProvider([this] { return config(QStringLiteral("1.0.0")); });
        QList<UpdatingViewController::Alert> shown;
        updater->setWindowSetup([&shown](UpdatingViewController* window) {
            window->setAlertPresenter([&shown](UpdatingViewController::Alert alert, const QString&) {
                shown.append(alert);
                return false;
            });
        });
        QSignalSpy found(updater, &SoftwareUpdater::validUpdateFound);
        QSignalSpy finished(updater, &SoftwareUpdater::willFinishUpdateSession);
        updater->checkForUpdatesInBackground();
        QVERIFY(found.wait(10000));
        QVERIFY(!updater->window());
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 1, 10000);
        QCOMPARE(shown, QList<UpdatingViewController::Alert>{UpdatingViewController::Alert::Offer});
    }

    void automaticDownloadInstallsAndAsksForARestart()
    {
        makeUserInstall();
        const QByteArray archive = makeArchive("background program");
        serveFeed(QStringLiteral("3.0"), archive, *SignatureVerifier::sign(kPrivateKey, archive));
        Settings::shared().updateOption = SoftwareUpdateOption::AutoDownloadAndInstall;
        UpdateManager manager;
        manager.setUp();
        SoftwareUpdater* updater = manager.updaterController();
        updater->setConfigProvider([this] { return config(QStringLiteral("1.0.0")); });
        QSignalSpy downloaded(updater, &SoftwareUpdater::updateDownloaded);
        QSignalSpy finished(updater, &SoftwareUpdater::willFinishUpdateSession);
        updater->checkForUpdatesInBackground();
        QVERIFY(downloaded.wait(20000));
        QCOMPARE(currentTarget(), m_base + QStringLiteral("/versions/3.0"));
        QCOMPARE(readFile(m_base + QStringLiteral("/current/bin/nixora")), QByteArray("background program"));

        // A second later the user is told, instead of being offered the same version again.
        QMessageBox* told = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((told = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) != nullptr,
                                 5000);
        QVERIFY(told->informativeText().contains(QStringLiteral("successfully updated")));
        QVERIFY(!updater->window());
        told->accept();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(Settings::shared().updateOption, SoftwareUpdateOption::AutoDownloadAndInstall);
    }
};

QTEST_MAIN(UpdaterTest)
#include "UpdaterTest.moc"
