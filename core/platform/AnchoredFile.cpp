/*
 * Opens an input file so that every later access goes through descriptors and not through its
 * name. The path is resolved once with realpath, its folder is opened without following links, and
 * the file is opened relative to that folder, then checked to be a regular file within the
 * caller's size limit. The device, inode and size kept at that point let readAll and stillNamed
 * work on that very file. Failures come back as null or -1, with a reason when the caller asked
 * for one.
 */
#include "platform/AnchoredFile.h"

#include "platform/FaultInjection.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

void setProblem(QString* problem, const QString& text)
{
    if (problem)
        *problem = text;
}

// `path` has no symbolic link in it (realpath made it): opened so that one
// put into it meanwhile makes the open fail instead of leading elsewhere.
int openResolvedFolder(const QByteArray& path)
{
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, path.constData(), &how, sizeof how);
    // Any answer other than ENOSYS or EPERM is final, failures such as ENOENT or ELOOP included,
    // so the fallback runs only where openat2 itself is missing or refused.
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM))
        return static_cast<int>(fd);
    // Kernels (or sandboxes) without openat2: the last component at least
    // must not be a link.
    return ::open(path.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The path with every link resolved; none (errno set) when nothing is there.
std::optional<QByteArray> resolved(const QString& path)
{
    if (path.isEmpty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    char* real = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!real)
        return std::nullopt;
    QByteArray result(real);
    std::free(real);
    return result;
}

} // namespace

std::unique_ptr<AnchoredFile> AnchoredFile::open(const QString& path, QString* problem, SizeCheck sizeCheck)
{
    const std::optional<QByteArray> real = resolved(path);
    if (!real) {
        setProblem(problem, errnoText());
        return nullptr;
    }
    const qsizetype slash = real->lastIndexOf('/');
    std::unique_ptr<AnchoredFile> file(new AnchoredFile);
    // Split at the last slash: "/data/a.jpg" gives folder "/data" and name "a.jpg", "/a.jpg" gives
    // folder "/", and the root "/" itself leaves an empty name and is refused.
    file->m_folder = slash == 0 ? QByteArray("/") : real->left(slash);
    file->m_name = real->mid(slash + 1);
    if (file->m_name.isEmpty()) {
        setProblem(problem, QStringLiteral("a folder, not a file"));
        return nullptr;
    }
    // Test hook between resolving and opening, where a test can swap the path for a link.
    FaultInjection::perform(FaultInjection::Point::Resolve);
    file->m_folderFd = openResolvedFolder(file->m_folder);
    if (file->m_folderFd < 0) {
        setProblem(problem, QStringLiteral("its folder cannot be opened: ") + errnoText());
        return nullptr;
    }
    // Without blocking: a FIFO or a device would otherwise hold the open (or
    // the first read) for ever.
    file->m_fd = ::openat(file->m_folderFd, file->m_name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file->m_fd < 0) {
        setProblem(problem,
                   errno == ELOOP ? QStringLiteral("the name was changed into a link while it was opened")
                                  : errnoText());
        return nullptr;
    }
    struct stat st
    {
    };
    if (::fstat(file->m_fd, &st) != 0) {
        setProblem(problem, errnoText());
        return nullptr;
    }
    if (S_ISDIR(st.st_mode)) {
        setProblem(problem, QStringLiteral("a folder, not a file"));
        return nullptr;
    }
    // Sockets, FIFOs and devices are refused here; the non-blocking open is what lets them reach
    // this check.
    if (!S_ISREG(st.st_mode)) {
        setProblem(problem, QStringLiteral("not a regular file"));
        return nullptr;
    }
    // Blocking mode is restored for the reads that follow; if F_GETFL fails, the descriptor simply
    // stays non-blocking.
    const int flags = ::fcntl(file->m_fd, F_GETFL);
    if (flags >= 0)
        (void)::fcntl(file->m_fd, F_SETFL, flags & ~O_NONBLOCK);
    file->m_device = quint64(st.st_dev);
    file->m_inode = quint64(st.st_ino);
    file->m_size = qint64(st.st_size);
    // The limit is given the size fstat reported for the opened descriptor, so it judges the file
    // actually kept.
    if (sizeCheck) {
        if (const auto tooLarge = sizeCheck(file->m_size)) {
            setProblem(problem, *tooLarge);
            return nullptr;
        }
    }
    return file;
}

int AnchoredFile::openFolder(const QString& path, QString* problem)
{
    const std::optional<QByteArray> real = resolved(path);
    const int fd = real ? openResolvedFolder(*real) : -1;
    if (fd < 0)
        setProblem(problem, errnoText());
    return fd;
}

AnchoredFile::~AnchoredFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

QString AnchoredFile::path() const
{
    // Avoids a doubled slash for files in the root: "/" and "a" give "/a".
    return QFile::decodeName(m_folder == "/" ? m_folder + m_name : m_folder + '/' + m_name);
}

QString AnchoredFile::folderPath() const
{
    return QFile::decodeName(m_folder);
}

std::optional<QByteArray> AnchoredFile::readAll() const
{
    struct stat st
    {
    };
    if (FaultInjection::fail(FaultInjection::Point::Read) || ::fstat(m_fd, &st) != 0)
        return std::nullopt;
    // The buffer is sized from a fresh fstat, not from the size stored at open time.
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(m_fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        // Interrupted reads are retried; a zero read before the expected size means the file
        // shrank, and the answer is none.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        done += n;
    }
    // More than the size said: the file grew while it was read.
    char extra = 0;
    // One more byte at the end must read as end of file; a byte found there, or an error, gives
    // none.
    if (::pread(m_fd, &extra, 1, off_t(done)) != 0)
        return std::nullopt;
    return bytes;
}

bool AnchoredFile::stillNamed() const
{
    struct stat st
    {
    };
    // Compared by the device and inode taken at open, so a replacement under the same name, or a
    // link put in its place, answers false.
    return ::fstatat(m_folderFd, m_name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && quint64(st.st_dev) == m_device
        && quint64(st.st_ino) == m_inode;
}

QString AnchoredFile::descriptorPath(int fd)
{
    return QStringLiteral("/proc/self/fd/") + QString::number(fd);
}
