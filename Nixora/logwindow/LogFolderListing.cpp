/*
 * Lists a folder's entries newest first, reading each entry's time with one statx call relative to
 * the open directory: birth time where the file system reports it, modification time otherwise.
 * Entries with equal times fall back to ascending name, and each result is a full path made by
 * joining the folder and the entry name.
 */
#include "logwindow/LogFolderListing.h"

#include <QFile>

#include <algorithm>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

struct Entry
{
    QString name;
    qint64 seconds;
    qint64 nanoseconds;
};

} // namespace

QStringList LogFolderListing::newestFirst(const QString& folder)
{
    const QByteArray encoded = QFile::encodeName(folder);
    DIR* dir = opendir(encoded.constData());
    // A missing or unreadable folder gives an empty list.
    if (!dir)
        return {};
    const int dirFd = dirfd(dir);
    std::vector<Entry> entries;
    while (const dirent* entry = readdir(dir)) {
        // Skips ".", ".." and every other hidden name.
        if (entry->d_name[0] == '.')
            continue;
        struct statx info = {};
        // A link is statted itself, not its target; an entry that cannot be statted is left out.
        if (statx(dirFd, entry->d_name, AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &info) != 0)
            continue;
        const bool born = (info.stx_mask & STATX_BTIME) != 0;
        const statx_timestamp& time = born ? info.stx_btime : info.stx_mtime;
        entries.push_back({QFile::decodeName(entry->d_name), time.tv_sec, time.tv_nsec});
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
        if (x.seconds != y.seconds)
            return x.seconds > y.seconds;
        if (x.nanoseconds != y.nanoseconds)
            return x.nanoseconds > y.nanoseconds;
        return x.name < y.name;
    });
    QStringList paths;
    paths.reserve(static_cast<qsizetype>(entries.size()));
    // Both "/logs" and "/logs/" give "/logs/a.log" for the entry "a.log", never a doubled slash.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (const Entry& entry : entries)
        paths << prefix + entry.name;
    return paths;
}
