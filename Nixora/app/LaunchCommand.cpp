/*
 * Carries out the command-line commands that run without a window: printing the version, updating
 * in the background, and installing or removing a per-user copy. Each returns a process exit
 * status, 0 on success and 1 on failure, and reports on stdout or stderr. Install and uninstall
 * first need the standard layout, which requires HOME to name a folder.
 */
#include "app/LaunchCommand.h"

#include "engine/Settings.h"
#include "updates/SoftwareUpdater.h"
#include "updates/UserInstaller.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <cstdio>

namespace {

void say(FILE* stream, const QString& line)
{
    // Flushed at once, so lines keep their order across stdout and stderr even when output is
    // piped.
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

int installUser(const UserInstaller::Layout& layout)
{
    // The release this program was unpacked from: the folder above its bin/.
    const QString prefix = QFileInfo(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())
                               .dir()
                               .absoluteFilePath(QStringLiteral(".."));
    QString reason;
    const auto folder = UserInstaller::install(prefix, layout, &reason);
    if (!folder) {
        say(stderr, QCoreApplication::translate("LaunchCommand", "nixora: the install failed: %1").arg(reason));
        return 1;
    }
    say(stdout,
        QCoreApplication::translate("LaunchCommand", "Nixora %1 is installed in %2.")
            .arg(QFileInfo(*folder).fileName(), *folder));
    const QStringList path = qEnvironmentVariable("PATH").split(QLatin1Char(':'));
    // PATH entries are compared as exact strings with the layout's bin folder.
    if (!path.contains(layout.binFolder))
        say(stdout,
            QCoreApplication::translate("LaunchCommand", "Add %1 to your PATH to start nixora and nixora-cli by name.")
                .arg(layout.binFolder));
    return 0;
}

int uninstallUser(const UserInstaller::Layout& layout)
{
    // Nothing installed is not an error, so the exit status is 0.
    if (!UserInstaller::isInstalled(layout)) {
        say(stdout,
            QCoreApplication::translate("LaunchCommand", "Nixora is not installed for this user; nothing to remove."));
        return 0;
    }
    QString reason;
    if (!UserInstaller::uninstall(layout, &reason)) {
        say(stderr, QCoreApplication::translate("LaunchCommand", "nixora: the removal is incomplete: %1").arg(reason));
        return 1;
    }
    say(stdout, QCoreApplication::translate("LaunchCommand", "Nixora has been removed from %1.").arg(layout.base));
    return 0;
}

int update()
{
    SoftwareUpdater updater;
    updater.setAutomaticallyDownloadsUpdates(true);
    QEventLoop loop;
    // Stays 1 unless the backgroundCheckEnded handler sets it.
    int status = 1;
    QObject::connect(&updater, &SoftwareUpdater::backgroundCheckEnded, &loop,
                     [&loop, &status](const QString& message, bool failed) {
                         say(failed ? stderr : stdout, failed ? QStringLiteral("nixora: ") + message : message);
                         status = failed ? 1 : 0;
                         loop.quit();
                     });
    updater.checkForUpdatesInBackground();
    // Blocks until backgroundCheckEnded quits the loop; nothing else ends it.
    loop.exec();
    return status;
}

} // namespace

int LaunchCommand::run(LaunchRequest::Command command)
{
    if (command == LaunchRequest::Command::Version) {
        say(stdout, QStringLiteral("Nixora ") + Settings::appVersion());
        return 0;
    }
    if (command == LaunchRequest::Command::Update)
        return update();
    const auto layout = UserInstaller::standardLayout();
    if (!layout) {
        say(stderr, QCoreApplication::translate("LaunchCommand", "nixora: HOME does not name a folder."));
        return 1;
    }
    // Any command other than InstallUser that reaches this point uninstalls.
    return command == LaunchRequest::Command::InstallUser ? installUser(*layout) : uninstallUser(*layout);
}
