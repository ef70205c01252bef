/*
 * Exercises the self-updater end to end against a LocalHttpServer on loopback. That server serves
 * a signed feed at /latest.json and an archive built with the system tar at /nixora.tar.gz. Most
 * tests build a fake user install (versions/<v>/bin/nixora with a relative current link) inside
 * IsolatedHome. They then run an UpdatingViewController until it deletes itself and collect each
 * alert through the alert presenter. Last, they check the link target, the versions folder and how
 * many requests the server counted. The data-driven tests check VersionComparator and
 * UpdateCheck::evaluate directly, and the UpdateManager tests drive SoftwareUpdater through
 * Settings::shared().updateOption. The server and its request counter live across all tests, so
 * each test compares counts against a value it reads just before acting.
 */
#include "GuiTestSupport.h"

#include "engine/Settings.h"
#include "engine/UserDefaults.h"
#include "platform/SignatureVerifier.h"
#include "updates/SoftwareUpdater.h"
#include "updates/UpdateCheck.h"
#include "updates/UpdateInstaller.h"
#include "updates/UpdateManager.h"
#include "updates/UpdatingViewController.h"
#include "updates/VersionComparator.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <map>

using guitest::readFile;

namespace {

// A small HTTP/1.1 server on 127.0.0.1: one answer per path, each optionally
// cut short after announcing its full length.
class LocalHttpServer : public QObject
{
public:
    // One canned reply. With truncate set, the head still announces the full body length but only
    // half of the body is sent.
    struct Answer
    {
        QByteArray body;
        bool truncate = false;
    };

    // Listens on a free loopback port chosen by the system. Every accepted connection has its
    // readyRead routed to serve().
    LocalHttpServer()
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // A single newConnection signal can stand for several queued connections, so the loop
            // takes them until none is left.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        });
    }

    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    void set(const QString& path, const Answer& answer) { m_answers[path] = answer; }
    // Counts every complete request head that got a reply, 404s included. Tests use it to prove
    // that only the feed was fetched.
    int requests = 0;

private:
    void serve(QTcpSocket* socket)
    {
        // Reads may arrive in pieces, so bytes are gathered per socket until the blank line that
        // ends the headers. Any request body is ignored.
        m_pending[socket] += socket->readAll();
        if (!m_pending[socket].contains("\r\n\r\n"))
            return;
        ++requests;
        // The request line "GET /latest.json HTTP/1.1" splits on spaces into three parts, and the
        // path is the second. A query string stays part of the path, so such a request matches no
        // answer.
        const QList<QByteArray> requestLine = m_pending[socket].left(m_pending[socket].indexOf("\r\n")).split(' ');
        // The buffer is dropped as soon as the head is parsed, so a stale entry never builds up
        // for a socket that is about to close.
        m_pending.erase(socket);
        const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString();
        const auto found = m_answers.find(path);
        QByteArray head;
        QByteArray body;
        if (found == m_answers.end()) {
            head = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else {
            body = found->second.body;
            // Content-Length is computed from the full body before any truncation. With a
            // 1000-byte archive, the head promises 1000 bytes and only 500 follow, so the client
            // sees the connection end early.
            head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
            if (found->second.truncate)
                body = body.left(body.size() / 2);
        }
        socket->write(head + body);
        socket->flush();
        // Each connection serves one reply, matching the "Connection: close" header. The socket
        // deletes itself once the peer has gone.
        socket->disconnectFromHost();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer m_server;
    std::map<QString, Answer> m_answers;
    std::map<QTcpSocket*, QByteArray> m_pending;
};

// A fixed 32-byte signing key. m_publicKey is derived from it in initTestCase, so every feed
// signed here verifies against the configuration the tests build.
const QByteArray kPrivateKey = QByteArray(32, '\x07');

// Shadows guitest::writeFile inside this file so that a failed write is recorded as a test failure
// instead of returning false.
void writeFile(const QString& path, const QByteArray& content, bool executable = false)
{
    QVERIFY(guitest::writeFile(path, content, executable));
}

// One alert the window asked the presenter to show, with the text it passed along.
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
    // Declared first, so the home and XDG variables are redirected while the test object is built,
    // before any slot or the settings code runs.
    guitest::IsolatedHome m_home;
    // Made once in initTestCase and shared by every test. Each serveFeed call replaces the answers
    // the previous test set.
    std::unique_ptr<LocalHttpServer> m_http;
    // Root of the fake install made by the latest makeUserInstall call.
    QString m_base;
    QByteArray m_publicKey;

    // <base>/versions/1.0.0/bin/nixora with <base>/current pointing at it.
    void makeUserInstall()
    {
        // The counter gives each call a new root (install-1, install-2, …), so no test sees the
        // versions or link left by an earlier one.
        static int made = 0;
        m_base = m_home.path(QStringLiteral("install-%1").arg(++made));
        QDir(m_base).removeRecursively();
        writeFile(m_base + QStringLiteral("/versions/1.0.0/bin/nixora"), "running", true);
        // The link target is relative, so it resolves inside this root. currentTarget() reports it
        // as the absolute m_base/versions/1.0.0.
        QVERIFY(QFile::link(QStringLiteral("versions/1.0.0"), m_base + QStringLiteral("/current")));
    }

    // A .tar.gz of a prefix holding bin/nixora, the version file naming
    // `version` (and `extra`, made by the callback).
    QByteArray makeArchive(const QString& version, const QByteArray& program,
                           const std::function<void(const QString&)>& extra = {},
                           const QString& absoluteMember = QString())
    {
        // The staging folder and the archive written into it are removed when this function
        // returns. Only the bytes read back survive.
        QTemporaryDir staging;
        writeFile(staging.filePath(QStringLiteral("bin/nixora")), program, true);
        writeFile(staging.filePath(QStringLiteral("share/nixora/Tags/t.json")), "{}");
        // The archive records its own version here. It may disagree with the version a feed
        // announces, as the otherVersion case in refusedUpdatesLeaveTheRunningVersion relies on.
        writeFile(staging.filePath(QStringLiteral("share/nixora/Info.plist")),
                  "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>CFBundleShortVersionString</key>"
                  "<string>"
                      + version.toUtf8() + "</string></dict></plist>\n");
        QStringList members{QStringLiteral("bin"), QStringLiteral("share")};
        // The callback runs after the standard files exist, so it can add entries such as a link
        // or remove ones such as bin.
        if (extra)
            extra(staging.path());
        const QString archive = staging.filePath(QStringLiteral("update.tar.gz"));
        QStringList arguments{QStringLiteral("-czf"), archive, QStringLiteral("-C"), staging.path()};
        // The top-level entries are listed after the callback ran, so whatever it added or removed
        // is what gets packed.
        for (const QString& name :
             QDir(staging.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
            // The archive being written sits in the same folder and must not be packed into
            // itself.
            if (name != QLatin1String("update.tar.gz"))
                arguments << name;
        }
        if (!absoluteMember.isEmpty())
            arguments << QStringLiteral("-P") << absoluteMember;
        QProcess tar;
        tar.start(QStringLiteral("tar"), arguments);
        // tar's exit status is not read. If tar made no archive, readFile gives an empty array.
        tar.waitForFinished();
        return readFile(archive);
    }

    // The default expiry is computed at each call, one day after the current UTC time.
    static QByteArray manifestFor(const QString& version, const QByteArray& archive,
                                  const QDateTime& expires = QDateTime::currentDateTimeUtc().addDays(1))
    {
        // For the 13-byte "archive bytes" used in feedAnswers_data, this yields "size":13, which
        // the absurd-size row later rewrites by plain text replacement.
        const QJsonObject manifest{
            {QStringLiteral("version"), version},
            {QStringLiteral("sha256"),
             QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex())},
            {QStringLiteral("size"), archive.size()},
            {QStringLiteral("expires"), expires.toString(Qt::ISODate)}};
        // Compact output has no spaces, so the text replacements in feedAnswers_data find their
        // targets. These exact bytes are what gets signed.
        return QJsonDocument(manifest).toJson(QJsonDocument::Compact);
    }

    // The manifest and signature travel as base64 inside the JSON, so the signed bytes reach the
    // checker unchanged.
    static QByteArray feedFor(const QByteArray& manifest, const QByteArray& signature, const QUrl& url)
    {
        const QJsonObject feed{{QStringLiteral("url"), url.toString()},
                               {QStringLiteral("manifest"), QString::fromLatin1(manifest.toBase64())},
                               {QStringLiteral("signature"), QString::fromLatin1(signature.toBase64())}};
        return QJsonDocument(feed).toJson();
    }

    // Serves `archive` under a manifest signed with the release key; the
    // manifest describes `announced` (default: the archive itself).
    void serveFeed(const QString& version, const QByteArray& archive, bool truncate = false,
                   const QByteArray& announced = QByteArray())
    {
        // Only a null array counts as "not given". For the swapped and sameSize cases, announced
        // holds a different archive, so the served bytes no longer match the signed size or
        // digest.
        const QByteArray manifest = manifestFor(version, announced.isNull() ? archive : announced);
        const QUrl url = m_http->url(QStringLiteral("/nixora.tar.gz"));
        m_http->set(QStringLiteral("/latest.json"),
                    {feedFor(manifest, *SignatureVerifier::sign(kPrivateKey, manifest), url), false});
        // The archive path is fixed, and the feed points its url at it.
        m_http->set(QStringLiteral("/nixora.tar.gz"), {archive, truncate});
    }

    UpdateConfig config(const QString& running) const
    {
        UpdateConfig result;
        result.feedUrl = m_http->url(QStringLiteral("/latest.json"));
        result.publicKey = m_publicKey;
        result.runningVersion = running;
        // The program is reached through the current link, which marks this as a user install the
        // updater may replace. The package-managed tests swap in /usr/bin/true instead.
        result.executablePath = m_base + QStringLiteral("/current/bin/nixora");
        return result;
    }

    // Runs the updater window to its end; the alerts it showed.
    QList<Shown> runWindow(const UpdateConfig& updateConfig, bool chooseUpdate = true)
    {
        QList<Shown> shown;
        auto* window = new UpdatingViewController(updateConfig);
        // The window deletes itself when it closes, so its destroyed signal marks the end of the
        // update session.
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Every alert gets the same answer, so with chooseUpdate set an Offer is accepted and a
        // download follows.
        window->setAlertPresenter([&shown, chooseUpdate](UpdatingViewController::Alert alert, const QString& detail) {
            shown.append({alert, detail});
            return chooseUpdate;
        });
        QSignalSpy destroyed(window, &QObject::destroyed);
        window->show();
        // On failure, QTRY_COMPARE_WITH_TIMEOUT returns with no value, which cannot compile in a
        // function returning a list. The void lambda holds that return. Events are processed for
        // up to 20 seconds while the macro waits.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(destroyed.size(), 1, 20000); }();
        return shown;
    }

    QString currentTarget() const { return QFileInfo(m_base + QStringLiteral("/current")).symLinkTarget(); }
    QStringList versions() const
    {
        // Hidden entries are listed too, so a dot-folder left in versions would make the list
        // comparisons fail.
        return QDir(m_base + QStringLiteral("/versions"))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_http = std::make_unique<LocalHttpServer>();
        // Derived from kPrivateKey, so config() trusts exactly the signatures that serveFeed
        // makes.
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
        // A 20-digit field is larger than any 64-bit integer. It must still compare greater than 3
        // rather than overflow.
        QTest::newRow("huge run") << QStringLiteral("1.99999999999999999999") << QStringLiteral("1.3") << 1;
        QTest::newRow("letters one by one") << QStringLiteral("1.0b") << QStringLiteral("1.0a") << 1;
        // Pre-release rows follow semantic-versioning order: a release outranks its own
        // pre-releases, and numeric identifiers compare as numbers and rank below text ones.
        QTest::newRow("rc before its release") << QStringLiteral("1.2.0-rc1") << QStringLiteral("1.2.0") << -1;
        QTest::newRow("rc after the last release") << QStringLiteral("1.2.0-rc1") << QStringLiteral("1.1.9") << 1;
        QTest::newRow("rc2 after rc1") << QStringLiteral("1.2.0-rc2") << QStringLiteral("1.2.0-rc1") << 1;
        QTest::newRow("numeric fields as numbers")
            << QStringLiteral("1.0.0-beta.11") << QStringLiteral("1.0.0-beta.2") << 1;
        QTest::newRow("numeric before text")
            << QStringLiteral("1.0.0-alpha.1") << QStringLiteral("1.0.0-alpha.beta") << -1;
        QTest::newRow("longer pre-release after")
            << QStringLiteral("1.0.0-alpha.1") << QStringLiteral("1.0.0-alpha") << 1;
        QTest::newRow("build metadata ignored") << QStringLiteral("1.0.0+linux.7") << QStringLiteral("1.0.0") << 0;
    }

    void versionComparison()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        // Checking both argument orders requires compare() to be antisymmetric and to return
        // exactly -1, 0 or 1.
        QCOMPARE(VersionComparator::compare(a, b), order);
        QCOMPARE(VersionComparator::compare(b, a), -order);
    }

    void feedAddressSettingOverridesTheBuiltInOne_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("used");
        // Only http and https addresses replace the built-in feed. A file URL or text that is no
        // URL leaves the built-in address in force.
        QTest::newRow("local server") << QStringLiteral("http://127.0.0.1:8123/latest.json") << true;
        QTest::newRow("https") << QStringLiteral("https://mirror.example/latest.json") << true;
        QTest::newRow("local file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("no address") << QStringLiteral("not a url at all") << false;
    }

    void feedAddressSettingOverridesTheBuiltInOne()
    {
        QFETCH(QString, stored);
        QFETCH(bool, used);
        // The setting is written into the redirected config folder set up by m_home, so the user's
        // real settings are never touched.
        UserDefaults defaults(Settings::domain());
        defaults.setString(UpdateConfig::feedUrlKey, stored);
        QVERIFY(defaults.synchronize());
        const UpdateConfig config = UpdateConfig::standard();
        QCOMPARE(config.feedUrl, used ? QUrl(stored) : UpdateConfig::builtInFeedUrl());
        // The trusted key stays the built-in one whatever feed address is stored, so a changed
        // address cannot change who may sign.
        QCOMPARE(config.publicKey, UpdateConfig::builtInPublicKey());
        // The key is removed afterwards, so later tests that call UpdateConfig::standard() see the
        // built-in address.
        defaults.remove(UpdateConfig::feedUrlKey);
        QVERIFY(defaults.synchronize());
    }

    void feedAnswers_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("reason");
        using O = UpdateCheck::Outcome;
        // 13 bytes, which gives the "size":13 field the absurd-size row rewrites.
        const QByteArray archive("archive bytes");
        const QUrl url(QStringLiteral("http://127.0.0.1/a.tar.gz"));
        const auto signedFeed = [&](const QString& version, const QDateTime& expires) {
            const QByteArray manifest = manifestFor(version, archive, expires);
            return feedFor(manifest, *SignatureVerifier::sign(kPrivateKey, manifest), url);
        };
        const QDateTime tomorrow = QDateTime::currentDateTimeUtc().addDays(1);
        const QString notSigned = QStringLiteral("not signed with the Nixora release key");
        const QString notNewer = QStringLiteral("not newer than the running");

        QTest::newRow("newer") << QStringLiteral("1.2.0") << signedFeed(QStringLiteral("1.3.0"), tomorrow)
                               << int(O::Newer) << QString();
        QTest::newRow("rolled back") << QStringLiteral("1.2.0") << signedFeed(QStringLiteral("1.1.0"), tomorrow)
                                     << int(O::UpToDate) << notNewer;
        QTest::newRow("equal") << QStringLiteral("1.2.0") << signedFeed(QStringLiteral("1.2.0"), tomorrow)
                               << int(O::UpToDate) << notNewer;
        QTest::newRow("rc of the running release")
            << QStringLiteral("1.2.0") << signedFeed(QStringLiteral("1.2.0-rc1"), tomorrow) << int(O::UpToDate)
            << notNewer;
        QTest::newRow("release after its rc")
            << QStringLiteral("1.2.0-rc1") << signedFeed(QStringLiteral("1.2.0"), tomorrow) << int(O::Newer)
            << QString();
        // Signed correctly, but its expiry is 60 seconds in the past.
        QTest::newRow("expired") << QStringLiteral("1.2.0")
                                 << signedFeed(QStringLiteral("1.3.0"), QDateTime::currentDateTimeUtc().addSecs(-60))
                                 << int(O::Refused) << QStringLiteral("expired");

        const QByteArray manifest = manifestFor(QStringLiteral("99.0"), archive, tomorrow);
        QByteArray forged = *SignatureVerifier::sign(kPrivateKey, manifest);
        // Flips the lowest bit of one signature byte. The manifest is untouched, so only the
        // signature check can catch it.
        forged[5] = char(forged[5] ^ 0x01);
        QTest::newRow("forged signature")
            << QStringLiteral("1.2.0") << feedFor(manifest, forged, url) << int(O::Refused) << notSigned;
        QTest::newRow("another key") << QStringLiteral(
            "1.2.0") << feedFor(manifest, *SignatureVerifier::sign(QByteArray(32, '\x09'), manifest), url)
                                     << int(O::Refused) << notSigned;
        QByteArray swapped = manifest;
        swapped.replace("99.0", "98.0");
        // The signature was made over the manifest before the edit, so it no longer matches the
        // bytes sent.
        QTest::newRow("manifest changed after signing")
            << QStringLiteral("1.2.0") << feedFor(swapped, *SignatureVerifier::sign(kPrivateKey, manifest), url)
            << int(O::Refused) << notSigned;
        // A feed with no manifest or signature fields at all.
        QTest::newRow("unsigned version")
            << QStringLiteral("1.2") << QByteArray(R"({"version":"99.0","url":"x"})") << int(O::Refused) << notSigned;
        // Correctly signed, but the manifest has no digest, url or expiry.
        const QByteArray incomplete = R"({"version":"2.0","size":1})";
        QTest::newRow("signed but incomplete")
            << QStringLiteral("1.2") << feedFor(incomplete, *SignatureVerifier::sign(kPrivateKey, incomplete), url)
            << int(O::Refused) << QStringLiteral("incomplete");
        QByteArray huge = manifestFor(QStringLiteral("2.0"), archive, tomorrow);
        // The signature is made after the edit, so refusal must come from the size check, not the
        // signature.
        huge.replace("\"size\":13", "\"size\":1e300");
        QTest::newRow("absurd size") << QStringLiteral("1.2")
                                     << feedFor(huge, *SignatureVerifier::sign(kPrivateKey, huge), url)
                                     << int(O::Refused) << QStringLiteral("incomplete");
        // A version with markup characters cannot serve as a versions folder name, so a correctly
        // signed manifest is still refused.
        const QByteArray markup = manifestFor(QStringLiteral("<b>2</b>"), archive, tomorrow);
        QTest::newRow("version that is no folder name")
            << QStringLiteral("1.2") << feedFor(markup, *SignatureVerifier::sign(kPrivateKey, markup), url)
            << int(O::Refused) << QStringLiteral("incomplete");
        QTest::newRow("version is a number")
            << QStringLiteral("1.2") << QByteArray(R"({"version":2})") << int(O::UpToDate) << notSigned;
        // Text that is not a JSON object gets NotAnObject. The empty reason matches any text
        // below.
        QTest::newRow("not JSON") << QStringLiteral("1.2") << QByteArray("<html>") << int(O::NotAnObject) << QString();
    }

    void feedAnswers()
    {
        QFETCH(QString, running);
        QFETCH(QByteArray, feed);
        QFETCH(int, outcome);
        QFETCH(QString, reason);
        const UpdateCheck::Result result = UpdateCheck::evaluate(feed, running, m_publicKey);
        QCOMPARE(int(result.outcome), outcome);
        // An empty expected reason is contained in every string, so such rows only check the
        // outcome.
        QVERIFY2(result.reason.contains(reason), qPrintable(result.reason));
        if (result.outcome == UpdateCheck::Outcome::Newer)
            QCOMPARE(result.version, result.manifest.version);
    }

    void checkAnswers_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QList<int>>("alerts");
        using A = UpdatingViewController::Alert;
        QTest::newRow("rolled back") << QStringLiteral("1.2") << QStringLiteral("1.1.9")
                                     << QList<int>{int(A::UpToDate)};
        QTest::newRow("rc of the running version")
            << QStringLiteral("1.2.0") << QStringLiteral("1.2.0-rc1") << QList<int>{int(A::UpToDate)};
        QTest::newRow("unsigned") << QStringLiteral("1.2") << QString() << QList<int>{int(A::Failed)};
    }

    void checkAnswers()
    {
        QFETCH(QString, running);
        QFETCH(QString, version);
        QFETCH(QList<int>, alerts);
        makeUserInstall();
        if (version.isEmpty())
            m_http->set(QStringLiteral("/latest.json"), {R"({"version":"9.0","url":"/x"})", false});
        else
            serveFeed(version, makeArchive(version, "older"));
        const int before = m_http->requests;
        const QList<Shown> shown = runWindow(config(running));
        QList<int> kinds;
        for (const Shown& s : shown)
            kinds << int(s.alert);
        QCOMPARE(kinds, alerts);
        if (version.isEmpty())
            QVERIFY(shown.constFirst().detail.contains(QStringLiteral("not signed")));
        // The feed only: no archive is fetched.
        QCOMPARE(m_http->requests, before + 1);
        QCOMPARE(currentTarget(), m_base + QStringLiteral("/versions/1.0.0"));
    }

    void feedTextIsShownAsPlainText()
    {
        // Feed-controlled text holding a link and an image tag.
        const QString hostile = QStringLiteral("<a href=\"https://evil.example\">click</a><img src=x>");
        for (const auto kind :
             {UpdatingViewController::Alert::Failed, UpdatingViewController::Alert::Offer,
              UpdatingViewController::Alert::OfferPackageManager, UpdatingViewController::Alert::InstallFailed}) {
            // Each of the four alerts that carry feed text is checked. Every label showing the
            // text must render it as plain text and must not open links.
            std::unique_ptr<QMessageBox> box(UpdatingViewController::makeAlert(kind, hostile, nullptr));
            bool shown = false;
            for (QLabel* label : box->findChildren<QLabel*>()) {
                if (!label->text().contains(hostile))
                    continue;
                shown = true;
                QCOMPARE(label->textFormat(), Qt::PlainText);
                QVERIFY(!label->openExternalLinks());
            }
            // Guards against the loop passing because no label showed the text at all.
            QVERIFY(shown);
        }
    }

    void networkFailureShowsTheFailedAlert()
    {
        makeUserInstall();
        UpdateConfig unreachable = config(QStringLiteral("1.0.0"));
        QTcpServer closed;
        // The port was free a moment ago and is closed before the window runs, so connecting to it
        // is refused.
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
        // An older version folder. The expected list below shows it is removed, while the folder
        // of the version that was running stays.
        writeFile(m_base + QStringLiteral("/versions/0.9/bin/nixora"), "long gone", true);
        QString restartInto;
        // "1.10" against a running "1.9" also checks that fields compare as numbers, not as text.
        const QByteArray archive = makeArchive(QStringLiteral("1.10"), "new program");
        serveFeed(QStringLiteral("1.10"), archive);
        QList<Shown> shown;
        {
            auto* window = new UpdatingViewController(config(QStringLiteral("1.9")));
            window->setAttribute(Qt::WA_DeleteOnClose);
            QList<int> progress;
            connect(window->progressView(), &QProgressBar::valueChanged, this, [&progress](int v) { progress << v; });
            connect(window, &UpdatingViewController::restartRequested, this,
                    [&restartInto](const UpdateInstaller::UserInstall& install) { restartInto = install.currentLink; });
            window->setAlertPresenter([&shown](UpdatingViewController::Alert alert, const QString& detail) {
                shown.append({alert, detail});
                return true;
            });
            QSignalSpy destroyed(window, &QObject::destroyed);
            window->show();
            QTRY_COMPARE_WITH_TIMEOUT(destroyed.size(), 1, 20000);
            QVERIFY(!progress.isEmpty());
            // The last progress value reported must be 1000.
            QCOMPARE(progress.constLast(), 1000);
        }
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).alert, UpdatingViewController::Alert::Offer);
        QCOMPARE(shown.at(0).detail, QStringLiteral("1.10"));
        QCOMPARE(shown.at(1).alert, UpdatingViewController::Alert::Installed);
        QCOMPARE(currentTarget(), m_base + QStringLiteral("/versions/1.10"));
        QCOMPARE(readFile(m_base + QStringLiteral("/current/bin/nixora")), QByteArray("new program"));
        // The version that was running stays in place beside the new one.
        QCOMPARE(readFile(m_base + QStringLiteral("/versions/1.0.0/bin/nixora")), QByteArray("running"));
        QCOMPARE(versions(), (QStringList{QStringLiteral("1.0.0"), QStringLiteral("1.10")}));
        // "Restart Now" (the presenter's yes) asks for the program behind the switched link.
        QCOMPARE(restartInto, m_base + QStringLiteral("/current"));
    }

    void refusedUpdatesLeaveTheRunningVersion_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("truncated download") << QStringLiteral("truncated") << QStringLiteral("download");
        QTest::newRow("archive other than announced") << QStringLiteral("swapped") << QStringLiteral("size differs");
        QTest::newRow("same size, other bytes") << QStringLiteral("sameSize") << QStringLiteral("digest differs");
        QTest::newRow("archive of another version")
            << QStringLiteral("otherVersion") << QStringLiteral("holds version 1.5, not the announced 2.0");
        QTest::newRow("link member") << QStringLiteral("link") << QStringLiteral("link");
        QTest::newRow("absolute member") << QStringLiteral("absolute") << QStringLiteral("unsafe path");
        QTest::newRow("no program") << QStringLiteral("empty") << QStringLiteral("no program");
    }

    void refusedUpdatesLeaveTheRunningVersion()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        makeUserInstall();
        const QString version = QStringLiteral("2.0");
        QByteArray archive;
        QByteArray announced;
        if (kind == QLatin1String("link")) {
            // Adds a top-level symbolic link to /etc in the archive.
            archive = makeArchive(version, "new", [](const QString& root) {
                QFile::link(QStringLiteral("/etc"), root + QStringLiteral("/escape"));
            });
        } else if (kind == QLatin1String("absolute")) {
            // The marker is created only so tar can pack it under its absolute path. It is removed
            // before the update runs, so finding it again at the end would mean the installer
            // extracted outside its folder.
            const QString outside = m_home.path(QStringLiteral("outside-marker"));
            writeFile(outside, "x");
            archive = makeArchive(version, "new", {}, outside);
            QVERIFY(QFile::remove(outside));
        } else if (kind == QLatin1String("empty")) {
            // Removes bin/nixora, leaving an archive with no program in it.
            archive = makeArchive(version, "new",
                                  [](const QString& root) { QDir(root + QStringLiteral("/bin")).removeRecursively(); });
        } else if (kind == QLatin1String("otherVersion")) {
            // A genuine archive of an older release, announced as a newer one.
            archive = makeArchive(QStringLiteral("1.5"), "old");
        } else {
            archive = makeArchive(version, "new");
        }
        if (kind == QLatin1String("swapped")) {
            announced = archive;
            archive = makeArchive(QStringLiteral("1.5"), "older program");
        } else if (kind == QLatin1String("sameSize")) {
            announced = archive;
            // Flips one bit near the end of the archive. The size stays the same but the digest
            // changes.
            archive[archive.size() - 10] = char(archive[archive.size() - 10] ^ 0x20);
        }
        // Only the truncated kind gets a half-sent download.
        serveFeed(version, archive, kind == QLatin1String("truncated"), announced);

        const QList<Shown> shown = runWindow(config(QStringLiteral("1.0.0")));
        // The first alert is the accepted Offer, and the second reports why installing stopped.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.constLast().alert, UpdatingViewController::Alert::InstallFailed);
        QVERIFY2(shown.constLast().detail.contains(reason), qPrintable(shown.constLast().detail));
        QCOMPARE(currentTarget(), m_base + QStringLiteral("/versions/1.0.0"));
        QCOMPARE(versions(), QStringList{QStringLiteral("1.0.0")});
        QCOMPARE(readFile(m_base + QStringLiteral("/current/bin/nixora")), QByteArray("running"));
        // Checked for every kind, not only the absolute one.
        QVERIFY(!QFileInfo::exists(m_home.path(QStringLiteral("outside-marker"))));
    }

    void tarRunsFromAFixedPath()
    {
        const QString tar = UpdateInstaller::tarProgram();
        QVERIFY(tar == QLatin1String("/usr/bin/tar") || tar == QLatin1String("/bin/tar"));
        // A tar earlier in PATH is never the one that runs.
        const QString fake = m_home.path(QStringLiteral("fakebin"));
        // A fake tar that leaves a marker in the redirected home and fails. Finding that marker
        // would show that the updater took tar from PATH.
        writeFile(fake + QStringLiteral("/tar"), "#!/bin/sh\ntouch \"$HOME/fake-tar-ran\"\nexit 1\n", true);
        makeUserInstall();
        serveFeed(QStringLiteral("4.0"), makeArchive(QStringLiteral("4.0"), "new"));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(fake) + ':' + path);
        const QList<Shown> shown = runWindow(config(QStringLiteral("1.0.0")));
        // PATH is restored before any check, so a failure here does not leave the fake tar in
        // place for later tests.
        qputenv("PATH", path);
        QCOMPARE(shown.constLast().alert, UpdatingViewController::Alert::Installed);
        QVERIFY(!QFileInfo::exists(m_home.path(QStringLiteral("fake-tar-ran"))));
    }

    void packageManagedInstallIsOnlyTold()
    {
        makeUserInstall();
        serveFeed(QStringLiteral("9.0"), makeArchive(QStringLiteral("9.0"), "new"));
        const int before = m_http->requests;
        UpdateConfig system = config(QStringLiteral("1.0.0"));
        // A program outside the versions/current layout, which the updater treats as an install it
        // must not replace.
        system.executablePath = QStringLiteral("/usr/bin/true");
        const QList<Shown> shown = runWindow(system);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.constFirst().alert, UpdatingViewController::Alert::OfferPackageManager);
        QCOMPARE(shown.constFirst().detail, QStringLiteral("9.0"));
        // The feed only: no archive is fetched.
        QCOMPARE(m_http->requests, before + 1);
    }

    void packageManagedInstallIsToldOncePerVersion_data()
    {
        QTest::addColumn<int>("option");
        QTest::newRow("CheckAndNotify") << int(SoftwareUpdateOption::CheckAndNotify);
        QTest::newRow("AutoDownloadAndInstall") << int(SoftwareUpdateOption::AutoDownloadAndInstall);
    }

    void packageManagedInstallIsToldOncePerVersion()
    {
        QFETCH(int, option);
        {
            UserDefaults defaults(Settings::domain());
            // The stored notified version is cleared first, so the previous data row does not
            // silence the first notice of this one.
            defaults.remove(UpdateManager::notifiedVersionKey);
            QVERIFY(defaults.synchronize());
        }
        Settings::shared().updateOption = SoftwareUpdateOption(option);
        UpdateManager manager;
        manager.setUp();
        SoftwareUpdater* updater = manager.updaterController();
        // Every background check builds its configuration through this provider, which always
        // reports a package-managed program.
        updater->setConfigProvider([this] {
            UpdateConfig system = config(QStringLiteral("1.0.0"));
            system.executablePath = QStringLiteral("/usr/bin/true");
            return system;
        });
        // Serves the given version, runs one background check, then waits up to 10 × 50 ms for a
        // modal message box. It returns the box's informative text, or an empty string when none
        // appeared, and "no end" or "downloaded" when the check misbehaves.
        const auto check = [&](const QString& version) -> QString {
            serveFeed(version, makeArchive(version, "new"));
            const int before = m_http->requests;
            QSignalSpy ended(updater, &SoftwareUpdater::backgroundCheckEnded);
            updater->checkForUpdatesInBackground();
            if (!ended.wait(10000))
                return QStringLiteral("no end");
            // The feed only: nothing is downloaded for an install the package manager owns.
            if (m_http->requests != before + 1)
                return QStringLiteral("downloaded");
            QMessageBox* told = nullptr;
            for (int wait = 0; wait < 10 && !told; ++wait) {
                QTest::qWait(50);
                told = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            }
            if (!told)
                return QString();
            const QString text = told->informativeText();
            // Accepting the box, then waiting briefly, lets the session end before the next check
            // starts.
            told->accept();
            QTest::qWait(50);
            return text;
        };
        const QString first = check(QStringLiteral("7.0"));
        QVERIFY2(first.contains(QStringLiteral("Nixora v7.0 is available")), qPrintable(first));
        QVERIFY(first.contains(QStringLiteral("package manager")));
        QCOMPARE(UserDefaults(Settings::domain()).stringValue(UpdateManager::notifiedVersionKey),
                 std::optional<QString>(QStringLiteral("7.0")));
        // The same version a second time produces no box, because 7.0 is already stored as
        // notified.
        QCOMPARE(check(QStringLiteral("7.0")), QString());
        // A newer version is announced again.
        QVERIFY(check(QStringLiteral("7.1")).contains(QStringLiteral("Nixora v7.1 is available")));
        // A package-managed install never gets the updating window.
        QVERIFY(!updater->window());
    }

    void updateOptionDrivesTheUpdater_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("checks");
        QTest::addColumn<bool>("downloads");
        // Each option maps to two flags: CheckAndNotify gives (true, false),
        // AutoDownloadAndInstall gives (true, true) and DontCheck gives (false, false).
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
        // The option is first overwritten with DontCheck. Getting the row's option back proves it
        // is recomputed from the two updater flags.
        manager.readBackUpdateOption();
        QCOMPARE(int(Settings::shared().updateOption), option);
    }

    void foundUpdateOpensTheWindowASecondLater()
    {
        makeUserInstall();
        serveFeed(QStringLiteral("5.0"), makeArchive(QStringLiteral("5.0"), "new"));
        Settings::shared().updateOption = SoftwareUpdateOption::CheckAndNotify;
        UpdateManager manager;
        manager.setUp();
        SoftwareUpdater* updater = manager.updaterController();
        updater->setConfigProvider([this] { return config(QStringLiteral("1.0.0")); });
        QList<UpdatingViewController::Alert> shown;
        // The presenter is installed on whatever window the updater creates later, and it declines
        // every offer.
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
        // validUpdateFound has fired, but the window does not exist yet. It opens later, within
        // the wait below.
        QVERIFY(!updater->window());
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 1, 10000);
        // With the offer declined, the session ends after a single Offer alert.
        QCOMPARE(shown, QList<UpdatingViewController::Alert>{UpdatingViewController::Alert::Offer});
    }

    void automaticDownloadInstallsAndAsksForARestart()
    {
        makeUserInstall();
        serveFeed(QStringLiteral("3.0"), makeArchive(QStringLiteral("3.0"), "background program"));
        Settings::shared().updateOption = SoftwareUpdateOption::AutoDownloadAndInstall;
        UpdateManager manager;
        manager.setUp();
        SoftwareUpdater* updater = manager.updaterController();
        updater->setConfigProvider([this] { return config(QStringLiteral("1.0.0")); });
        QSignalSpy downloaded(updater, &SoftwareUpdater::updateDownloaded);
        QSignalSpy finished(updater, &SoftwareUpdater::willFinishUpdateSession);
        updater->checkForUpdatesInBackground();
        QVERIFY(downloaded.wait(20000));
        // The background download has already switched the link before updateDownloaded is
        // observed.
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
        // Reading the flags back during the session must not change the stored option.
        QCOMPARE(Settings::shared().updateOption, SoftwareUpdateOption::AutoDownloadAndInstall);
    }
};

// QTEST_MAIN creates the application object and runs the private slots in declaration order. The
// .moc include is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(UpdaterTest)
#include "UpdaterTest.moc"
