#include "platform/SafeFileReplacer.h"

#include "platform/FaultInjection.h"
#include "platform/OriginAttributes.h"
#include "platform/TemporaryFileSweeper.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QString errnoText(const char* what)
{
    return QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

bool writeFully(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = FaultInjection::fail(FaultInjection::Point::Write)
            ? -1
            : ::write(fd, data, static_cast<size_t>(size));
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
    , m_bytes(std::move(other.m_bytes))
    , m_droppedAttributes(std::move(other.m_droppedAttributes))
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
        m_bytes = std::move(other.m_bytes);
        m_droppedAttributes = std::move(other.m_droppedAttributes);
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
                                                     const QString& modeSource, bool flush,
                                                     const QByteArrayList& droppedAttributes)
{
    Prepared prepared;
    prepared.m_flush = flush;
    prepared.m_bytes = bytes;
    prepared.m_droppedAttributes = droppedAttributes;
    QFileInfo info(destination);
    // Replacing a link would turn it into a plain file and leave the file it
    // points to as it was.
    if (info.isSymLink()) {
        char* resolved = ::realpath(QFile::encodeName(info.absoluteFilePath()).constData(), nullptr);
        if (!resolved) {
            prepared.m_error = errnoText("the destination is a symbolic link to nothing that can be replaced");
            return prepared;
        }
        info = QFileInfo(QFile::decodeName(resolved));
        std::free(resolved);
    }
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
        OriginAttributes::copyTo(QFile::decodeName(statPath), fd, droppedAttributes);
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
    struct stat target
    {
    };
    if (::stat(m_target.constData(), &target) == 0 && S_ISREG(target.st_mode) && target.st_nlink > 1) {
        if (lockHolder >= 0)
            ::close(lockHolder);
        return writeInPlace(error);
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

bool SafeFileReplacer::Prepared::writeInPlace(QString* error)
{
    // A rename would give this name a new file and leave the other names
    // with the old content. The whole new content is already flushed beside
    // the file; it stays there, named in the error, if the overwrite fails.
    const int fd = ::open(m_target.constData(), O_WRONLY | O_CLOEXEC);
    auto fail = [&](const QString& text, bool keepCopy) {
        if (error)
            *error = text;
        if (fd >= 0)
            ::close(fd);
        if (keepCopy)
            m_temporary.clear();
        else
            discard();
        return false;
    };
    if (fd < 0)
        return fail(errnoText("cannot open the hard-linked destination for writing"), false);
    // Space first, so that a full disk stops us before the first byte changes.
    const int reserved = ::posix_fallocate(fd, 0, static_cast<off_t>(m_bytes.size()));
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
        errno = reserved;
        return fail(errnoText("no room for the new content"), false);
    }
    const QString copy = QStringLiteral(" (the cleaned content is kept in ") + QFile::decodeName(m_temporary)
        + QLatin1Char(')');
    if (::lseek(fd, 0, SEEK_SET) != 0 || !writeFully(fd, m_bytes.constData(), m_bytes.size())
        || ::ftruncate(fd, static_cast<off_t>(m_bytes.size())) != 0 || ::fsync(fd) != 0)
        return fail(errnoText("cannot overwrite the hard-linked destination") + copy, true);
    OriginAttributes::remove(fd, m_droppedAttributes);
    ::close(fd);
    ::unlink(std::exchange(m_temporary, QByteArray()).constData());
    return true;
}

bool SafeFileReplacer::replace(const QString& destination, const QByteArray& bytes, QString* error,
                               const QString& modeSource, bool flush)
{
    return prepare(destination, bytes, modeSource, flush).commit(error);
}

bool SafeFileReplacer::move(const QString& source, const QString& destination, QString* error,
                            const QString& modeSource, const QByteArrayList& droppedAttributes)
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
    if (!prepare(destination, bytes, modeSource, true, droppedAttributes).commit(error))
        return false;
    QFile::remove(source);
    return true;
}
