#include "platform/SafeFileReplacer.h"

#include "platform/FaultInjection.h"
#include "platform/TemporaryFileSweeper.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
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
        const ssize_t n
            = FaultInjection::fail(FaultInjection::Point::Write) ? -1 : ::write(fd, data, static_cast<size_t>(size));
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

SafeFileReplacer::Prepared::Prepared(Prepared&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_temporary(std::exchange(other.m_temporary, QByteArray()))
    , m_target(std::move(other.m_target))
    , m_flush(other.m_flush)
    , m_error(std::move(other.m_error))
{
}

SafeFileReplacer::Prepared& SafeFileReplacer::Prepared::operator=(Prepared&& other) noexcept
{
    if (this != &other) {
        discard();
        m_fd = std::exchange(other.m_fd, -1);
        m_temporary = std::exchange(other.m_temporary, QByteArray());
        m_target = std::move(other.m_target);
        m_flush = other.m_flush;
        m_error = std::move(other.m_error);
    }
    return *this;
}

SafeFileReplacer::Prepared::~Prepared()
{
    discard();
}

void SafeFileReplacer::Prepared::discard()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temporary.isEmpty())
        ::unlink(std::exchange(m_temporary, QByteArray()).constData());
}

SafeFileReplacer::Prepared SafeFileReplacer::prepare(const QString& destination, const QByteArray& bytes,
                                                     const QString& modeSource, bool flush)
{
    Prepared prepared;
    prepared.m_flush = flush;
    const QFileInfo info(destination);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    prepared.m_target = QFile::encodeName(info.absoluteFilePath());
    QByteArray pattern = TemporaryFileSweeper::temporaryPattern(folder, QFile::encodeName(info.fileName()));
    TemporaryFileSweeper::sweep(info.absolutePath());

    struct stat original
    {
    };
    const QByteArray statPath = modeSource.isEmpty() ? prepared.m_target : QFile::encodeName(modeSource);
    const bool haveOriginal = ::stat(statPath.constData(), &original) == 0;

    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        prepared.m_error = errnoText("cannot create a temporary file next to the destination");
        return prepared;
    }
    prepared.m_fd = fd;
    prepared.m_temporary = pattern;
    TemporaryFileSweeper::hold(fd);
    auto fail = [&](const char* what) {
        prepared.m_error = errnoText(what);
        prepared.discard();
        return std::move(prepared);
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
    // Only a head start: commit() flushes and checks.
    if (flush)
        (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    return prepared;
}

bool SafeFileReplacer::Prepared::commit(QString* error)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        discard();
        return false;
    };
    if (m_fd < 0)
        return fail(m_error.isEmpty() ? QStringLiteral("nothing prepared") : m_error);
    if (m_flush && (FaultInjection::fail(FaultInjection::Point::Fsync) || ::fsync(m_fd) != 0))
        return fail(errnoText("cannot flush the new content"));
    // Keeps the temporary's lock (see TemporaryFileSweeper) until it is renamed.
    const int lockHolder = ::dup(m_fd);
    if (::close(std::exchange(m_fd, -1)) != 0) {
        ::close(lockHolder);
        return fail(errnoText("cannot close the new content"));
    }
    const bool renamed = !FaultInjection::fail(FaultInjection::Point::Rename)
        && ::rename(m_temporary.constData(), m_target.constData()) == 0;
    const int renameError = errno;
    if (lockHolder >= 0)
        ::close(lockHolder);
    errno = renameError;
    if (!renamed)
        return fail(errnoText("cannot rename the new content over the destination"));
    m_temporary.clear();
    // The folder is not flushed: until the rename reaches the disk, a crash
    // leaves the old file, which is whole.
    return true;
}

bool SafeFileReplacer::replace(const QString& destination, const QByteArray& bytes, QString* error,
                               const QString& modeSource, bool flush)
{
    return prepare(destination, bytes, modeSource, flush).commit(error);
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
