#include "platform/SafeFileReplacer.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errnoText(const char* what)
{
    return QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

bool writeFully(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

bool SafeFileReplacer::replace(const QString& destination, const QByteArray& bytes, QString* error,
                               const QString& modeSource, bool flush)
{
    const QFileInfo info(destination);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    QByteArray pattern = folder + "/." + QFile::encodeName(info.fileName()) + ".nixora-XXXXXX";

    struct stat original
    {
    };
    const QByteArray statPath = modeSource.isEmpty() ? target : QFile::encodeName(modeSource);
    const bool haveOriginal = ::stat(statPath.constData(), &original) == 0;

    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errnoText("cannot create a temporary file next to the destination");
        return false;
    }
    auto fail = [&](const char* what) {
        if (error)
            *error = errnoText(what);
        ::close(fd);
        ::unlink(pattern.constData());
        return false;
    };
    if (haveOriginal) {
        // Ownership first: changing the owner may clear set-id bits, which the
        // mode set afterwards restores.
        if (original.st_uid != ::geteuid() || original.st_gid != ::getegid())
            (void)::fchown(fd, original.st_uid, original.st_gid);
        if (::fchmod(fd, original.st_mode & 07777) != 0)
            return fail("cannot set the file mode");
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        (void)::fchmod(fd, 0666 & ~mask);
    }
    if (!writeFully(fd, bytes.constData(), bytes.size()))
        return fail("cannot write the new content");
    if (flush && ::fsync(fd) != 0)
        return fail("cannot flush the new content");
    if (::close(fd) != 0) {
        if (error)
            *error = errnoText("cannot close the new content");
        ::unlink(pattern.constData());
        return false;
    }
    if (::rename(pattern.constData(), target.constData()) != 0) {
        if (error)
            *error = errnoText("cannot rename the new content over the destination");
        ::unlink(pattern.constData());
        return false;
    }
    // The folder is not flushed: until the rename reaches the disk, a crash
    // leaves the old file, which is whole.
    return true;
}

bool SafeFileReplacer::move(const QString& source, const QString& destination, QString* error,
                            const QString& modeSource)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read ") + source + QStringLiteral(": ") + file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("cannot read ") + source + QStringLiteral(": ") + file.errorString();
        return false;
    }
    file.close();
    if (!replace(destination, bytes, error, modeSource))
        return false;
    QFile::remove(source);
    return true;
}
