#include "engine/PrivateFolder.h"

#include "diagnostics/Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Logger& logger()
{
    static Logger instance(QStringLiteral("PrivateFolder"));
    return instance;
}

// Owned by us, and nobody else may enter it.
bool isRuntimeFolderUsable(const QString& path)
{
    struct stat info;
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 0077) == 0;
}

// Creates `path` and the missing folders above it, each with mode 0700;
// true when a folder (or a link to one) is there afterwards.
bool makeMissingFolders(const QString& path)
{
    QStringList missing;
    QString current = QDir::cleanPath(path);
    while (!QFileInfo::exists(current)) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            break;
        current = parent;
    }
    for (const QString& folder : missing) {
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
            logger().warning(QStringLiteral("Cannot create the folder ") + folder);
            return false;
        }
    }
    return QFileInfo(path).isDir();
}

} // namespace

std::optional<QString> PrivateFolder::ensureWithParents(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    const QString parent = QFileInfo(QDir::cleanPath(path)).path();
    if (!makeMissingFolders(parent))
        return std::nullopt;
    return ensure(path);
}

std::optional<QString> PrivateFolder::ensure(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        logger().warning(QStringLiteral("Cannot create the private folder ") + path);
        return std::nullopt;
    }
    // Check and tighten through one descriptor so the folder cannot be
    // swapped between the check and the change of mode.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        logger().error(QStringLiteral("Refusing the private folder (not a real folder): ") + path);
        return std::nullopt;
    }
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    if (ok && info.st_uid != ::geteuid()) {
        logger().error(QStringLiteral("Refusing the private folder (owned by another user): ") + path);
        ok = false;
    }
    if (ok && (info.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
        logger().error(QStringLiteral("Cannot restrict the private folder to its owner: ") + path);
        ok = false;
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return path;
}

std::optional<QString> PrivateFolder::userTemporaryDirectory(Location* location)
{
    if (location)
        *location = Location::None;

    // The cache folder first: staged copies and backups can be as large as
    // the user's files, and the runtime folder is usually a small tmpfs that
    // may be cleaned while the program runs.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty() && QDir::isAbsolutePath(cache) && makeMissingFolders(cache)) {
        if (const auto base = ensure(cache + QStringLiteral("/nixora"))) {
            if (auto folder = ensure(*base + QStringLiteral("/tmp"))) {
                if (location)
                    *location = Location::Cache;
                return folder;
            }
        }
    }

    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!isRuntimeFolderUsable(runtime))
        return std::nullopt;
    auto folder = ensure(runtime + QStringLiteral("/nixora"));
    if (folder && location)
        *location = Location::Runtime;
    return folder;
}
