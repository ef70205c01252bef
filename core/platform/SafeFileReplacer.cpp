/*
 * Puts new content in place of a file. It is written to a randomly named temporary created beside
 * the destination through a folder descriptor, which also receives the original's owner, mode and
 * attributes. On commit the temporary is flushed and renamed over the destination; a file with
 * several links instead has the content copied over it through its own descriptor. prepare() and
 * prepareIn() build a Prepared holding the temporary's descriptor, a duplicated folder descriptor
 * and both names, and commit() must follow. A Prepared destroyed, reassigned or failed closes and
 * unlinks its temporary. The one exception is a failed in-place overwrite, which keeps the
 * temporary and names it in the error.
 */
#include "platform/SafeFileReplacer.h"

#include "platform/AnchoredFile.h"
#include "platform/FaultInjection.h"
#include "platform/OriginAttributes.h"
#include "platform/TemporaryFileSweeper.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QString errnoText(const char* what)
{
    // Reads errno when called, so it must run right after the failing call, before anything that
    // could change errno.
    return QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// Loops over short writes and retries calls interrupted by a signal; zero bytes succeed at once.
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

// ".<name>.nixora-XXXXXX" beside `name`, created only if nothing is there.
int createTemporary(int folderFd, const QByteArray& name, QByteArray& temporary)
{
    // The sweeper's pattern for an empty folder, minus its first byte. Its last six bytes are then
    // replaced by random letters and digits, 62 choices each.
    const QByteArray pattern = TemporaryFileSweeper::temporaryPattern(QByteArray(), name).mid(1);
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = pattern;
        for (qsizetype i = temporary.size() - 6; i < temporary.size(); ++i)
            temporary[i] = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        // O_EXCL and O_NOFOLLOW: an existing entry or link is never opened, only a fresh file is
        // created.
        const int fd = ::openat(folderFd, temporary.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                0600);
        // Only a name clash retries, up to 100 times; any other error returns -1 with errno set.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Copies the whole content of `from` over `to` from the start.
bool copyContent(int from, int to, qint64 size)
{
    // Copies 1 MiB at a time. pread leaves the source's file position alone, and the target is
    // positioned explicitly each round.
    QByteArray buffer(qsizetype(1) << 20, Qt::Uninitialized);
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::pread(from, buffer.data(), size_t(std::min<qint64>(buffer.size(), size - done)),
                                  off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        // A source ending before `size` counts as a failure.
        if (n <= 0)
            return false;
        if (::lseek(to, off_t(done), SEEK_SET) != off_t(done) || !writeFully(to, buffer.constData(), n))
            return false;
        done += n;
    }
    return true;
}

} // namespace

// The source is left with -1 descriptors and no temporary name, so its destructor closes and
// unlinks nothing.
SafeFileReplacer::Prepared::Prepared(Prepared&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_folderFd(std::exchange(other.m_folderFd, -1))
    , m_name(std::move(other.m_name))
    , m_temporary(std::exchange(other.m_temporary, QByteArray()))
    , m_input(std::move(other.m_input))
    , m_inPlace(other.m_inPlace)
    , m_droppedAttributes(std::move(other.m_droppedAttributes))
    , m_flush(other.m_flush)
    , m_error(std::move(other.m_error))
    , m_written(std::move(other.m_written))
{
}

SafeFileReplacer::Prepared& SafeFileReplacer::Prepared::operator=(Prepared&& other) noexcept
{
    if (this != &other) {
        // Its own temporary and folder descriptor are released before taking over the other's.
        discard();
        if (m_folderFd >= 0)
            ::close(m_folderFd);
        m_fd = std::exchange(other.m_fd, -1);
        m_folderFd = std::exchange(other.m_folderFd, -1);
        m_name = std::move(other.m_name);
        m_temporary = std::exchange(other.m_temporary, QByteArray());
        m_input = std::move(other.m_input);
        m_inPlace = other.m_inPlace;
        m_droppedAttributes = std::move(other.m_droppedAttributes);
        m_flush = other.m_flush;
        m_error = std::move(other.m_error);
        m_written = std::move(other.m_written);
    }
    return *this;
}

SafeFileReplacer::Prepared::~Prepared()
{
    discard();
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

// Closes the temporary's descriptor and unlinks it relative to the folder. The folder descriptor
// stays open until destruction or reassignment.
void SafeFileReplacer::Prepared::discard()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temporary.isEmpty() && m_folderFd >= 0)
        ::unlinkat(m_folderFd, std::exchange(m_temporary, QByteArray()).constData(), 0);
}

// Reports `text` and removes the temporary; always false, so callers can return it.
bool SafeFileReplacer::Prepared::fail(const QString& text, QString* error)
{
    if (error)
        *error = text;
    discard();
    return false;
}

SafeFileReplacer::Prepared SafeFileReplacer::prepare(std::shared_ptr<const AnchoredFile> input, const QByteArray& bytes,
                                                     const QByteArrayList& droppedAttributes)
{
    // Without an input, only the error is set; fd() stays -1, and commit() reports this error.
    if (!input) {
        Prepared prepared;
        prepared.m_error = QStringLiteral("nothing was read to be replaced");
        return prepared;
    }
    const int folderFd = input->folderFd();
    const QString folderPath = input->folderPath();
    const QString name = QFile::decodeName(input->name());
    // The folder descriptor is duplicated inside, so `input` keeps its own.
    Prepared prepared = prepareIn(folderFd, folderPath, name, std::move(input), bytes, droppedAttributes);
    // Set only here, so prepareIn() used directly never takes the link and name checks in
    // commit().
    prepared.m_inPlace = true;
    return prepared;
}

SafeFileReplacer::Prepared SafeFileReplacer::prepareIn(int folderFd, const QString& folderPath, const QString& name,
                                                       std::shared_ptr<const AnchoredFile> input,
                                                       const QByteArray& bytes, const QByteArrayList& droppedAttributes)
{
    Prepared prepared;
    prepared.m_droppedAttributes = droppedAttributes;
    prepared.m_name = QFile::encodeName(name);
    prepared.m_input = std::move(input);
    // A duplicate with close-on-exec; the name must be a single path component.
    prepared.m_folderFd = folderFd >= 0 ? ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0) : -1;
    if (prepared.m_folderFd < 0 || prepared.m_name.isEmpty() || prepared.m_name.contains('/')) {
        prepared.m_error = errnoText("cannot open the destination's folder");
        return prepared;
    }
    TemporaryFileSweeper::sweep(folderPath, prepared.m_folderFd);

    struct stat original
    {
    };
    // The original's metadata comes from the descriptor that was read, never from the name.
    const bool haveOriginal = prepared.m_input && ::fstat(prepared.m_input->fd(), &original) == 0;

    const int fd = createTemporary(prepared.m_folderFd, prepared.m_name, prepared.m_temporary);
    if (fd < 0) {
        prepared.m_temporary.clear();
        prepared.m_error = errnoText("cannot create a temporary file next to the destination");
        return prepared;
    }
    prepared.m_fd = fd;
    TemporaryFileSweeper::hold(fd);
    // Records the error, removes the temporary and hands back the prepared object.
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
        // 07777 keeps the permission, set-id and sticky bits and drops the file type.
        if (::fchmod(fd, original.st_mode & 07777) != 0)
            return fail("cannot set the file mode");
        OriginAttributes::copyTo(prepared.m_input->fd(), fd, droppedAttributes);
    } else {
        // umask can only be read by setting it, so it is restored at once. With umask 022 the file
        // gets 0644, as a plain create would.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        (void)::fchmod(fd, 0666 & ~mask);
    }
    if (!writeFully(fd, bytes.constData(), bytes.size()))
        return fail("cannot write the new content");
    // Only a head start: commit() flushes and checks.
    if (!bytes.isEmpty())
        (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    return prepared;
}

bool SafeFileReplacer::Prepared::commit(QString* error)
{
    // A commit after a failed prepare reports the stored error.
    if (m_fd < 0)
        return fail(m_error.isEmpty() ? QStringLiteral("nothing prepared") : m_error, error);
    if (m_flush && (FaultInjection::fail(FaultInjection::Point::Fsync) || ::fsync(m_fd) != 0))
        return fail(errnoText("cannot flush the new content"), error);
    if (m_inPlace) {
        struct stat input
        {
        };
        if (::fstat(m_input->fd(), &input) != 0)
            return fail(errnoText("cannot examine the file that was read"), error);
        // A rename would give this name a new file and leave the other names
        // with the old content.
        if (input.st_nlink > 1)
            return writeInPlace(error);
        // Whatever the name leads to now was not read: it is neither replaced
        // nor written through.
        if (!m_input->stillNamed())
            return fail(QStringLiteral("the file's name was changed to lead elsewhere while it was cleaned"), error);
    }
    FaultInjection::perform(FaultInjection::Point::Replace);
    // The descriptor keeps the temporary's lock (see TemporaryFileSweeper) until it is renamed.
    const bool renamed = !FaultInjection::fail(FaultInjection::Point::Rename)
        && ::renameat(m_folderFd, m_temporary.constData(), m_folderFd, m_name.constData()) == 0;
    if (!renamed)
        return fail(errnoText("cannot rename the new content over the destination"), error);
    // The temporary's name is now the destination's, so discard() must no longer unlink it.
    m_temporary.clear();
    // Taken from the descriptor, so it describes the renamed file.
    m_written = FileIdentity::ofDescriptor(m_fd);
    if (::close(std::exchange(m_fd, -1)) != 0)
        return fail(errnoText("cannot close the new content"), error);
    // The folder is not flushed: until the rename reaches the disk, a crash
    // leaves the old file, which is whole.
    return true;
}

bool SafeFileReplacer::Prepared::writeInPlace(QString* error)
{
    // The very file that was read, opened for writing through its descriptor
    // (never by name); its name must still lead to it, like a rename's.
    const int fd = ::open(QFile::encodeName(AnchoredFile::descriptorPath(m_input->fd())).constData(),
                          O_WRONLY | O_CLOEXEC);
    // With `keepCopy`, the temporary's name is forgotten before closing, so nothing unlinks the
    // flushed copy that the error names.
    auto failed = [&](const QString& text, bool keepCopy) {
        if (fd >= 0)
            ::close(fd);
        if (keepCopy) {
            m_temporary.clear();
            if (error)
                *error = text;
            if (m_fd >= 0)
                ::close(std::exchange(m_fd, -1));
            return false;
        }
        return fail(text, error);
    };
    if (fd < 0)
        return failed(errnoText("cannot open the hard-linked destination for writing"), false);
    struct stat opened
    {
    };
    // The reopened file must have the device and inode of the one read.
    if (::fstat(fd, &opened) != 0 || quint64(opened.st_dev) != m_input->device()
        || quint64(opened.st_ino) != m_input->inode())
        return failed(QStringLiteral("the hard-linked destination could not be reopened as itself"), false);
    if (!m_input->stillNamed())
        return failed(QStringLiteral("the file's name was changed to lead elsewhere while it was cleaned"), false);
    struct stat content
    {
    };
    if (::fstat(m_fd, &content) != 0)
        return failed(errnoText("cannot examine the new content"), false);
    const qint64 size = content.st_size;
    // Space first, so that a full disk stops us before the first byte changes.
    const int reserved = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
    // EOPNOTSUPP and EINVAL mean the filesystem cannot reserve, so the copy goes ahead without a
    // reservation. posix_fallocate returns its error rather than setting errno, hence the copy
    // into errno.
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
        errno = reserved;
        return failed(errnoText("no room for the new content"), false);
    }
    FaultInjection::perform(FaultInjection::Point::Replace);
    // The whole new content is already flushed beside the file; it stays
    // there, named in the error, if the overwrite fails.
    const QString copy = QStringLiteral(" (the cleaned content is kept in ")
        + QDir(m_input->folderPath()).filePath(QFile::decodeName(m_temporary)) + QLatin1Char(')');
    // Truncating after the copy drops the tail of a longer old content; fsync makes the overwrite
    // durable before success is reported.
    if (!copyContent(m_fd, fd, size) || ::ftruncate(fd, static_cast<off_t>(size)) != 0 || ::fsync(fd) != 0)
        return failed(errnoText("cannot overwrite the hard-linked destination") + copy, true);
    // The original keeps its own attributes, so the dropped ones are removed from it directly.
    OriginAttributes::remove(fd, m_droppedAttributes);
    m_written = FileIdentity::ofDescriptor(fd);
    ::close(fd);
    // The content now lives in the original, so the temporary is removed.
    discard();
    return true;
}
