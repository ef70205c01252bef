/*
 * Tests edge cases of UserInstaller: how an installed path is quoted for a desktop Exec line,
 * refusal when a foreign file holds the command name, reinstalling in place, an uninstall that
 * keeps the user's own files, and refusal of a folder that is not a release. Each test works only
 * under the IsolatedHome folder. makeRelease builds a fake unpacked release whose desktop entry
 * and Nautilus extension call the bare program name. The install tests then check that install
 * rewrote those calls to the installed program's absolute path.
 */
#include "GuiTestSupport.h"

#include "updates/UserInstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using guitest::readFile;

namespace {

// Turns a failed write into a test failure. QVERIFY returns only from this helper, so the calling
// test keeps running after the failure is recorded.
void writeFile(const QString& path, const QByteArray& content, bool executable = false)
{
    QVERIFY(guitest::writeFile(path, content, executable));
}

} // namespace

// The edges of the user install that the end-to-end test does not reach.
class UserInstallerTest : public QObject
{
    Q_OBJECT

private:
    // Every path the tests create comes from this, so nothing touches the real home folder.
    guitest::IsolatedHome m_home;

    // An unpacked release of `version` with the libvips module, a desktop entry and an action.
    QString makeRelease(const QString& version)
    {
        // The version goes into both the folder name and the Info.plist string. A tree without
        // that plist is refused in notAReleaseIsRefused, so the plist is what makes this tree
        // count as a release.
        const QString prefix = m_home.path(QStringLiteral("release-") + version);
        writeFile(prefix + QStringLiteral("/bin/nixora"), "program", true);
        writeFile(prefix + QStringLiteral("/lib/nixora/libnixora-vips.so"), "module");
        writeFile(prefix + QStringLiteral("/share/nixora/Info.plist"),
                  "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleShortVersionString</key><string>"
                      + version.toUtf8() + "</string></dict></plist>");
        // Exec and TryExec name the bare program, so the reinstall test can see them rewritten to
        // the path under current/bin.
        writeFile(prefix + QStringLiteral("/share/applications/app.nixora.Nixora.desktop"),
                  "[Desktop Entry]\nExec=nixora %F\nTryExec=nixora\n");
        // The extension also calls the bare name, which install must replace with the installed
        // program's path.
        writeFile(prefix + QStringLiteral("/share/nautilus-python/extensions/nixora-nautilus.py"),
                  "subprocess.Popen([\"nixora\", \"--context-menu\", \"--\", *paths])\n");
        return prefix;
    }

private Q_SLOTS:
    // A path without blanks stays as it is, while a path with a space is wrapped in double quotes
    // as a whole.
    void execArgumentQuoting_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("argument");
        QTest::newRow("plain") << QStringLiteral("/home/ann/.local/opt/nixora/current/bin/nixora")
                               << QStringLiteral("/home/ann/.local/opt/nixora/current/bin/nixora");
        QTest::newRow("blank") << QStringLiteral("/home/Ann Lee/bin/nixora")
                               << QStringLiteral("\"/home/Ann Lee/bin/nixora\"");
        // Exec escapes " ` $ \ with a backslash, then the string rules double every backslash; % doubles.
        QTest::newRow("reserved") << QStringLiteral("/h/a\"b$c`d\\e%f")
                                  << QStringLiteral("\"/h/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e%%f\"");
    }

    void execArgumentQuoting()
    {
        QFETCH(QString, path);
        QFETCH(QString, argument);
        QCOMPARE(UserInstaller::desktopExecArgument(path), argument);
    }

    // A regular file at the command's place that the install did not make stops install. The
    // user's file is kept as it was, and layout.base is never created, so the check runs before
    // anything is written.
    void anotherFileOfTheSameNameStops()
    {
        const QString home = m_home.path(QStringLiteral("taken"));
        const auto layout = UserInstaller::layoutFor(home);
        writeFile(layout.binFolder + QStringLiteral("/nixora"), "the user's own script", true);
        QString reason;
        QVERIFY(!UserInstaller::install(makeRelease(QStringLiteral("2.0")), layout, &reason));
        QVERIFY2(reason.contains(QStringLiteral("does not belong to this Nixora install")), qPrintable(reason));
        QCOMPARE(readFile(layout.binFolder + QStringLiteral("/nixora")), QByteArray("the user's own script"));
        QVERIFY(!QFileInfo::exists(layout.base));
    }

    // The home folder name holds a space, which forces the quoted Exec form checked below. The
    // data folder is passed in explicitly as home/data.
    void reinstallAndUninstallKeepWhatIsNotOurs()
    {
        const QString home = m_home.path(QStringLiteral("Ann Lee"));
        QVERIFY(QDir().mkpath(home));
        const auto layout = UserInstaller::layoutFor(home, home + QStringLiteral("/data"));
        const QString release = makeRelease(QStringLiteral("2.0"));
        QVERIFY(UserInstaller::install(release, layout));
        // Installing the same release again replaces it in place.
        QCOMPARE(*UserInstaller::install(release, layout), layout.base + QStringLiteral("/versions/2.0"));

        const QString program = layout.base + QStringLiteral("/current/bin/nixora");
        // The program finds its libvips module at ../lib/nixora.
        QCOMPARE(readFile(layout.base + QStringLiteral("/current/lib/nixora/libnixora-vips.so")), QByteArray("module"));
        const QByteArray entry = readFile(home + QStringLiteral("/data/applications/app.nixora.Nixora.desktop"));
        // Exec gets the quoted path because of the space, while TryExec below takes the raw path
        // unquoted.
        QVERIFY(entry.contains("Exec=\"" + program.toUtf8() + "\" %F"));
        QVERIFY(entry.contains("TryExec=" + program.toUtf8() + "\n"));
        QVERIFY(readFile(home + QStringLiteral("/data/nautilus-python/extensions/nixora-nautilus.py"))
                    .contains("Popen([\"" + program.toUtf8() + "\", \"--context-menu\""));
        // The command is a symlink through current, not through versions/2.0.
        QCOMPARE(QFileInfo(layout.binFolder + QStringLiteral("/nixora")).symLinkTarget(), program);

        // The user put a file of their own into a folder the install made.
        writeFile(home + QStringLiteral("/data/applications/mine.desktop"), "mine");
        // Uninstall removes the Nautilus folder tree it made entirely, but keeps the applications
        // folder because the user's mine.desktop is still in it.
        QVERIFY(UserInstaller::uninstall(layout));
        QVERIFY(!QFileInfo::exists(layout.base));
        QVERIFY(!QFileInfo(layout.binFolder + QStringLiteral("/nixora")).isSymLink());
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/data/applications/app.nixora.Nixora.desktop")));
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/data/nautilus-python")));
        QCOMPARE(readFile(home + QStringLiteral("/data/applications/mine.desktop")), QByteArray("mine"));
        QVERIFY(!UserInstaller::isInstalled(layout));
    }

    void notAReleaseIsRefused()
    {
        const QString prefix = m_home.path(QStringLiteral("no-version"));
        writeFile(prefix + QStringLiteral("/bin/nixora"), "program", true);
        QString reason;
        // The release prefix holds only bin/nixora, with no Info.plist.
        QVERIFY(!UserInstaller::install(prefix, UserInstaller::layoutFor(m_home.path(QStringLiteral("h3"))), &reason));
        QVERIFY(reason.contains(QStringLiteral("not an unpacked release archive")));
    }
};

QTEST_MAIN(UserInstallerTest)
#include "UserInstallerTest.moc"
