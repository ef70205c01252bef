/*
 * Takes snapshots of a file's identity and state through statx and compares them. query fills in
 * device, inode, size, times in nanoseconds and file kind, plus the creation time where the file
 * system reports one; of, ofDescriptor and keyOf are thin entry points to it. settledBefore and
 * timesAreLocal decide whether two equal snapshots can be trusted to mean unchanged content.
 */
#include "platform/FileIdentity.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <time.h>

namespace {

qint64 nanoseconds(qint64 seconds, quint32 nanos)
{
    // Example: 3 s and 5 ns give 3000000005.
    return seconds * 1000000000 + nanos;
}

} // namespace

std::optional<FileIdentity> FileIdentity::query(int dirfd, const char* path, int flags)
{
    struct statx info
    {
    };
    constexpr unsigned int mask = STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_BTIME;
    // Fails when statx fails or does not report the file type, since the kind flags would then
    // mean nothing.
    if (::statx(dirfd, path, flags | AT_STATX_SYNC_AS_STAT, mask, &info) != 0 || !(info.stx_mask & STATX_TYPE))
        return std::nullopt;
    FileIdentity identity;
    // Major and minor are recombined into one dev_t so the device compares with st_dev values
    // taken from stat.
    identity.m_device = quint64(makedev(info.stx_dev_major, info.stx_dev_minor));
    identity.m_inode = quint64(info.stx_ino);
    identity.m_size = qint64(info.stx_size);
    identity.m_modifiedNs = nanoseconds(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
    identity.m_changedNs = nanoseconds(info.stx_ctime.tv_sec, info.stx_ctime.tv_nsec);
    identity.m_regular = S_ISREG(info.stx_mode);
    identity.m_directory = S_ISDIR(info.stx_mode);
    // Inode numbers alone are reused quickly on some file systems.
    if (info.stx_mask & STATX_BTIME)
        identity.m_birth = std::pair<qint64, quint32>(info.stx_btime.tv_sec, info.stx_btime.tv_nsec);
    return identity;
}

std::optional<FileIdentity> FileIdentity::of(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    return query(AT_FDCWD, QFile::encodeName(path).constData(), 0);
}

std::optional<FileIdentity> FileIdentity::ofDescriptor(int fd)
{
    // The empty path together with AT_EMPTY_PATH examines the descriptor itself.
    return query(fd, "", AT_EMPTY_PATH);
}

qint64 FileIdentity::now()
{
    timespec time{};
    ::clock_gettime(CLOCK_REALTIME, &time);
    // CLOCK_REALTIME is the clock file timestamps follow, so this value compares with modifiedNs.
    return nanoseconds(time.tv_sec, quint32(time.tv_nsec));
}

bool FileIdentity::timesAreLocal(int fd)
{
    struct statfs info
    {
    };
    // A failed query counts as not local, like any file system type not listed.
    if (::fstatfs(fd, &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53UL: // ext2, ext3, ext4
    case 0x58465342UL: // XFS
    case 0x9123683EUL: // Btrfs
    case 0x01021994UL: // tmpfs
    case 0xF2F52010UL: // F2FS
        return true;
    default:
        return false;
    }
}

QString FileIdentity::key() const
{
    return QString::number(m_device) + QLatin1Char(':') + QString::number(m_inode);
}

QString FileIdentity::keyOf(const QString& path)
{
    const auto identity = of(path);
    return identity ? identity->key() : path;
}

bool FileIdentity::settledBefore(qint64 startNs) const
{
    // Either time falling exactly on a whole second hints at a file system that keeps whole
    // seconds, so the wider margin applies: with mtime at 1000 s, startNs must exceed 1002.1 s;
    // otherwise 100 ms suffices.
    const bool wholeSeconds = m_modifiedNs % 1000000000 == 0 || m_changedNs % 1000000000 == 0;
    const qint64 margin = wholeSeconds ? qint64(2100) * 1000000 : qint64(100) * 1000000;
    return m_modifiedNs < startNs - margin && m_changedNs < startNs - margin;
}

bool FileIdentity::operator==(const FileIdentity& other) const
{
    // The creation time takes no part in the comparison.
    return sameFile(other) && m_size == other.m_size && m_modifiedNs == other.m_modifiedNs
        && m_changedNs == other.m_changedNs && m_regular == other.m_regular && m_directory == other.m_directory;
}
