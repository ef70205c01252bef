#include "platform/TemporaryFileSweeper.h"

#include <QFile>
#include <QSet>

#include <cstring>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kMarker[] = ".nixora-";
constexpr size_t kSuffixLength = 6;

bool looksTemporary(const char* name)
{
    const size_t length = std::strlen(name);
    const size_t marker = sizeof(kMarker) - 1;
    if (name[0] != '.' || length < 1 + marker + kSuffixLength + 1)
        return false;
    return std::strncmp(name + length - kSuffixLength - marker, kMarker, marker) == 0;
}

} // namespace

QByteArray TemporaryFileSweeper::temporaryPattern(const QByteArray& folder, const QByteArray& fileName)
{
    return folder + "/." + fileName + kMarker + "XXXXXX";
}

void TemporaryFileSweeper::hold(int fd)
{
    (void)::flock(fd, LOCK_EX | LOCK_NB);
}

int TemporaryFileSweeper::sweep(const QString& folder, int folderFd)
{
    static std::mutex mutex;
    static QSet<QString> swept;
    // Held for the whole sweep: another thread of this process must not make
    // its temporary there before the sweep is over, or the sweep could take
    // it for stale before that thread holds it.
    std::lock_guard lock(mutex);
    if (swept.contains(folder))
        return 0;
    swept.insert(folder);
    return folderFd >= 0 ? sweepNow(folderFd) : sweepNow(folder);
}

int TemporaryFileSweeper::sweepNow(const QString& folder)
{
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return 0;
    const int removed = sweepNow(folderFd);
    ::close(folderFd);
    return removed;
}

int TemporaryFileSweeper::sweepNow(int folderFd)
{
    // A descriptor of its own: the listing closes it.
    const int dirFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!looksTemporary(entry->d_name))
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held
        {
        };
        struct stat named
        {
        };
        // Only our own regular files, only unheld, and only the very file the
        // name still points to.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && (held.st_uid == ::geteuid() || ::geteuid() == 0)
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_ino == held.st_ino && named.st_dev == held.st_dev && ::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}
