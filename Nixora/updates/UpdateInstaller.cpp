/*
 * Installs a checked update archive into the user's own versions folder and switches the "current"
 * link to it. install checks the version, the archive against its manifest, the availability of
 * tar and the safety of each member, all before writing anything. It then unpacks into a hidden
 * staging folder inside versions, checks the unpacked program and its version file, renames the
 * staging folder into place, and replaces "current" by renaming a new link over it. Finally it
 * removes the other version folders. Every tar run goes through runTar at the path tarProgram
 * finds, and userInstallFor supplies the target layout from the executable's real path.
 */
#include "updates/UpdateInstaller.h"

#include "diagnostics/Logger.h"
#include "platform/VersionInfo.h"
#include "updates/VersionComparator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each tar run, whether listing or extracting, is killed after two minutes and treated as a
// failure.
constexpr int kTarTimeoutMs = 120000;

Logger& logger()
{
    static Logger instance(QStringLiteral("UpdateInstaller"));
    return instance;
}

// Lets every reason parameter be optional: a null pointer means the caller wants no message.
void setReason(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
}

// Runs tar directly with the given arguments and no shell. Returns none when tar is missing, times
// out, crashes or exits nonzero; otherwise returns its standard output. Standard error is kept on
// a separate channel so it never mixes into a listing.
std::optional<QByteArray> runTar(const QStringList& arguments)
{
    const QString program = UpdateInstaller::tarProgram();
    if (program.isEmpty())
        return std::nullopt;
    QProcess tar;
    tar.setProgram(program);
    tar.setArguments(arguments);
    tar.setProcessChannelMode(QProcess::SeparateChannels);
    tar.start();
    if (!tar.waitForFinished(kTarTimeoutMs) || tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0) {
        tar.kill();
        return std::nullopt;
    }
    return tar.readAllStandardOutput();
}

// Rejects empty names, absolute names and any name with a whole ".." segment. For example,
// "a/../b" fails, while "a/..b" passes because only whole segments count.
bool isSafeName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return !parts.contains(QStringLiteral(".."));
}

bool ownedByUser(const QString& path)
{
    struct stat info
    {
    };
    // lstat does not follow a final link, so a link is judged by its own owner, not by its
    // target's.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && info.st_uid == ::getuid();
}

void removeTree(const QString& path)
{
    QDir(path).removeRecursively();
}

} // namespace

QString UpdateInstaller::tarProgram()
{
    for (const char* candidate : {"/usr/bin/tar", "/bin/tar"}) {
        struct stat info
        {
        };
        // A candidate must be a regular file owned by root, not writable by group or others, and
        // executable by this process. The first candidate that passes is used.
        if (::stat(candidate, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == 0
            && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 && ::access(candidate, X_OK) == 0)
            return QString::fromLatin1(candidate);
    }
    return QString();
}

std::optional<UpdateInstaller::UserInstall> UpdateInstaller::userInstallFor(const QString& executablePath)
{
    // The executable's real path: <base>/versions/<version>/bin/nixora.
    const QFileInfo executable(QFileInfo(executablePath).canonicalFilePath());
    if (!executable.exists())
        return std::nullopt;
    // Example: /home/u/app/versions/2.1/bin/nixora gives prefix /home/u/app/versions/2.1, versions
    // /home/u/app/versions, base /home/u/app and currentLink /home/u/app/current.
    QDir prefix = executable.dir();
    if (prefix.dirName() != QLatin1String("bin") || !prefix.cdUp())
        return std::nullopt;
    QDir versions = prefix;
    if (!versions.cdUp() || versions.dirName() != QLatin1String("versions"))
        return std::nullopt;
    QDir base = versions;
    if (!base.cdUp())
        return std::nullopt;
    UserInstall install{base.absolutePath(), versions.absolutePath(), base.absoluteFilePath(QStringLiteral("current"))};
    const QFileInfo current(install.currentLink);
    // "current" must be a link that resolves to the very version folder the program runs from; an
    // install whose link points elsewhere is not updated.
    if (!current.isSymLink() || current.canonicalFilePath() != prefix.canonicalPath())
        return std::nullopt;
    // Never an install someone else owns, even where we could write.
    if (!ownedByUser(install.base) || !ownedByUser(install.versionsFolder) || !QFileInfo(install.base).isWritable()
        || !QFileInfo(install.versionsFolder).isWritable())
        return std::nullopt;
    return install;
}

std::optional<QStringList> UpdateInstaller::safeMembers(const QString& archivePath, QString* reason)
{
    // tar runs twice. The verbose listing gives each member's type in the first column, and the
    // plain listing gives clean names. The two lists must have equal length so that their lines
    // pair up.
    const auto listing = runTar({QStringLiteral("--list"), QStringLiteral("--verbose"), QStringLiteral("--gzip"),
                                 QStringLiteral("--numeric-owner"), QStringLiteral("--file"), archivePath});
    const auto names = runTar(
        {QStringLiteral("--list"), QStringLiteral("--gzip"), QStringLiteral("--file"), archivePath});
    if (!listing || !names) {
        setReason(reason, QCoreApplication::translate("UpdateInstaller", "The update archive cannot be read."));
        return std::nullopt;
    }
    const QStringList lines = QString::fromUtf8(*listing).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList members = QString::fromUtf8(*names).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A count mismatch means the two listings cannot be paired, so the archive is refused like an
    // empty one.
    if (members.isEmpty() || lines.size() != members.size()) {
        setReason(reason, QCoreApplication::translate("UpdateInstaller", "The update archive is empty or unreadable."));
        return std::nullopt;
    }
    for (const QString& line : lines) {
        // Only regular files and folders: a link could point the next member outside.
        const QChar type = line.at(0);
        if (type != QLatin1Char('-') && type != QLatin1Char('d')) {
            setReason(reason,
                      QCoreApplication::translate("UpdateInstaller",
                                                  "The update archive holds a link or special file."));
            return std::nullopt;
        }
    }
    for (const QString& member : members) {
        if (!isSafeName(member)) {
            setReason(reason,
                      QCoreApplication::translate("UpdateInstaller", "The update archive holds an unsafe path: %1")
                          .arg(member));
            return std::nullopt;
        }
    }
    return members;
}

// Each failure returns none with reason set. Once the staging folder exists, every failure path
// removes what was created, so the running version stays current.
std::optional<QString> UpdateInstaller::install(const QString& archivePath, const UpdateManifest& manifest,
                                                const UserInstall& target, const QString& runningVersion,
                                                QString* reason)
{
    const QString version = manifest.version;
    if (!UpdateManifest::isUsableVersion(version)) {
        setReason(reason, QCoreApplication::translate("UpdateInstaller", "The update names no usable version."));
        return std::nullopt;
    }
    // The version is checked here against the running one as well, independently of the feed
    // check, because install receives the manifest directly.
    if (!VersionComparator::isNewer(version, runningVersion)) {
        setReason(reason,
                  QCoreApplication::translate("UpdateInstaller", "Nixora v%1 is not newer than the running v%2.")
                      .arg(version, runningVersion));
        return std::nullopt;
    }
    // matchesArchive writes the reason itself; only the log line is added here.
    if (!manifest.matchesArchive(archivePath, reason)) {
        logger().error(QStringLiteral("-> Update refused: the archive does not match its manifest."));
        return std::nullopt;
    }
    if (tarProgram().isEmpty()) {
        setReason(reason,
                  QCoreApplication::translate("UpdateInstaller", "tar was not found at /usr/bin/tar or /bin/tar."));
        return std::nullopt;
    }
    const auto members = safeMembers(archivePath, reason);
    if (!members)
        return std::nullopt;

    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Staging inside versionsFolder keeps the later rename on one filesystem, where rename moves
    // the folder in one step. The random id keeps separate attempts from colliding.
    const QString staging = target.versionsFolder + QStringLiteral("/.incoming-") + id;
    if (!QDir().mkdir(staging)) {
        setReason(reason, QCoreApplication::translate("UpdateInstaller", "The install folder cannot be written."));
        return std::nullopt;
    }
    // --no-same-owner and --no-same-permissions make unpacked files belong to this user and follow
    // the umask, not the owners and modes recorded in the archive.
    const auto unpacked = runTar({QStringLiteral("--extract"), QStringLiteral("--gzip"),
                                  QStringLiteral("--no-same-owner"), QStringLiteral("--no-same-permissions"),
                                  QStringLiteral("--directory"), staging, QStringLiteral("--file"), archivePath});
    // Tells a failed unpack apart from an archive that unpacked but has no executable bin/nixora.
    if (!unpacked || !QFileInfo(staging + QStringLiteral("/bin/nixora")).isExecutable()) {
        removeTree(staging);
        setReason(reason,
                  unpacked ? QCoreApplication::translate("UpdateInstaller", "The update archive holds no program.")
                           : QCoreApplication::translate("UpdateInstaller", "The update archive cannot be unpacked."));
        return std::nullopt;
    }
    // An archive of another release, signed once, must not pass for this one.
    const auto packed = VersionInfo::shortVersionString(staging + QStringLiteral("/share/nixora/Info.plist"));
    // A missing version file gives none, which also fails this comparison.
    if (packed != version) {
        removeTree(staging);
        setReason(reason,
                  QCoreApplication::translate("UpdateInstaller",
                                              "The update archive holds version %1, not the announced %2.")
                      .arg(packed.value_or(QStringLiteral("(none)")), version));
        logger().error(QStringLiteral("-> Update refused: the archive's version differs from its manifest."));
        return std::nullopt;
    }

    QString folder = target.versionsFolder + QLatin1Char('/') + version;
    // QFileInfo::exists is false for a dangling link, so isSymLink catches that case. A name that
    // is already taken gets the id appended, as in versions/2.1-<id>, so nothing existing is
    // overwritten.
    if (QFileInfo::exists(folder) || QFileInfo(folder).isSymLink())
        folder += QLatin1Char('-') + id;
    if (::rename(QFile::encodeName(staging).constData(), QFile::encodeName(folder).constData()) != 0) {
        removeTree(staging);
        setReason(reason, QCoreApplication::translate("UpdateInstaller", "The new version cannot be put in place."));
        return std::nullopt;
    }

    // Read before the switch, so that pruning below keeps the version that was running.
    const QString previous = QFileInfo(target.currentLink).canonicalFilePath();
    const QString newLink = target.base + QStringLiteral("/.current-") + id;
    // A relative target keeps the link valid when the whole base folder is moved.
    const QString relative = QStringLiteral("versions/") + QFileInfo(folder).fileName();
    // The new link is made under a temporary name and renamed over "current". rename replaces the
    // old link in one step, so "current" always names either the old or the new version. On
    // failure, both the temporary link and the new folder are removed.
    if (::symlink(QFile::encodeName(relative).constData(), QFile::encodeName(newLink).constData()) != 0
        || ::rename(QFile::encodeName(newLink).constData(), QFile::encodeName(target.currentLink).constData()) != 0) {
        QFile::remove(newLink);
        removeTree(folder);
        setReason(reason, QCoreApplication::translate("UpdateInstaller", "The new version cannot be switched to."));
        return std::nullopt;
    }
    logger().info(QStringLiteral("-> Update installed: ") + folder);

    // Keep the new version and the one still running; older ones only take room.
    const QDir versions(target.versionsFolder);
    // Links are skipped, and folders are compared by canonical path. Without QDir::Hidden,
    // dot-named staging folders are not listed and are left alone.
    for (const QFileInfo& entry : versions.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString path = entry.canonicalFilePath();
        if (entry.isSymLink() || path == QFileInfo(folder).canonicalFilePath() || path == previous)
            continue;
        removeTree(entry.absoluteFilePath());
    }
    return folder;
}
