/*
 * Turns the paths a user named into a list of files. A queue of items is worked breadth first: a
 * non-folder is added to `found`, and a listable folder's entries are added or queued as folders,
 * depending on `folders`. The walk stops at `maxFiles`; deeper folders are dropped at `maxDepth`.
 * Only after the walk is `accepted` filtered from `found`, so it can be shorter than the limit.
 */
#include "engine/FileIntake.h"

#include "diagnostics/Logger.h"
#include "engine/Settings.h"
#include "handlers/CleanableTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <deque>

#include <dirent.h>

namespace {

const Logger& logger()
{
    static const Logger instance(QStringLiteral("FileIntake"));
    return instance;
}

// QDir answers an empty list for an unreadable folder; the walk must tell
// that apart from an empty one.
bool canList(const QString& folder)
{
    // A failed `opendir` is what marks the folder unreadable.
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    ::closedir(dir);
    return true;
}

// Bundles of the platform the application came from: never files to clean.
bool isBundleName(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("app") || suffix == QLatin1String("bundle") || suffix == QLatin1String("appex");
}

struct Item
{
    QString path;
    // 0 for what the user named.
    int depth = 0;
};

} // namespace

bool FileIntake::isCleanable(const QString& path)
{
    return CleanableTypes::accepts(path) && !QFileInfo(path).isDir();
}

FileIntake::Result FileIntake::takeForMainWindow(const QStringList& paths)
{
    return take(paths, Settings::shared().allowDragDrop ? Folders::Walk : Folders::Skip);
}

FileIntake::Result FileIntake::take(const QStringList& paths, Folders folders)
{
    return take(paths, folders, Limits());
}

FileIntake::Result FileIntake::take(const QStringList& paths, Folders folders, const Limits& limits)
{
    Result result;
    std::deque<Item> work;
    for (const QString& path : paths)
        work.push_back({path, 0});
    // False once the limit is reached: nothing more is taken.
    bool full = false;
    // Refuses the path and sets both `full` and `limited` once `maxFiles` paths are held. For
    // example, with `maxFiles` 2 the third path is refused.
    const auto add = [&](const QString& path) {
        if (result.found.size() >= limits.maxFiles) {
            full = result.limited = true;
            return false;
        }
        result.found << path;
        return true;
    };
    while (!work.empty() && !full) {
        const Item item = work.front();
        work.pop_front();
        // A named link is followed: isDir() answers for its target.
        if (!QFileInfo(item.path).isDir()) {
            // Only named items reach this point as non-folders, since queued children are always
            // folders. So under Walk, a named bundle name is skipped.
            if (!(item.depth == 0 && folders == Folders::Walk && isBundleName(item.path)))
                add(item.path);
            continue;
        }
        if (folders == Folders::Skip)
            continue;
        if (!canList(item.path)) {
            result.unreadable << item.path;
            continue;
        }
        const QFileInfoList entries = QDir(item.path).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            // Links inside folders are skipped, so the walk cannot loop or leave the named tree.
            if (entry.isSymLink())
                continue;
            const QString path = entry.absoluteFilePath();
            // Under Entries, a subfolder falls through to `add` and lands in `found`.
            // `isCleanable` keeps it out of `accepted`.
            if (entry.isDir() && folders == Folders::Walk) {
                // For example, with `maxDepth` 64 a folder at depth 64 lists its files but queues
                // no subfolder. The walk itself goes on.
                if (item.depth < limits.maxDepth)
                    work.push_back({path, item.depth + 1});
                else
                    result.limited = true;
            } else if (!add(path)) {
                // Stops this listing; `full` then ends the outer loop.
                break;
            }
        }
    }
    if (result.limited)
        logger().warning(QStringLiteral("-> Only the first ") + QString::number(result.found.size())
                         + QStringLiteral(" files were taken: a limit on the number of files or the folder depth "
                                          "was reached."));
    for (const QString& path : result.found) {
        if (isCleanable(path))
            result.accepted << path;
    }
    return result;
}
