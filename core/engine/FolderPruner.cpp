/*
 * Lists a folder's entries, optionally filtered, newest first by birth time (modification time
 * where there is none). It then deletes every entry past a kept count: folders with their
 * contents, links as links.
 */
#include "engine/FolderPruner.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <vector>

QDateTime FolderPruner::creationDate(const QFileInfo& info)
{
    const QDateTime birth = info.birthTime();
    return birth.isValid() ? birth : info.lastModified();
}

QFileInfoList FolderPruner::entriesNewestFirst(const QString& folder, const Filter& keep)
{
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    // Listed in name order first; the stable sort below keeps that order among entries with equal
    // or missing dates.
    const QFileInfoList listed = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);

    std::vector<std::pair<QFileInfo, QDateTime>> dated;
    for (const QFileInfo& info : listed) {
        if (!keep || keep(info))
            dated.emplace_back(info, creationDate(info));
    }
    std::stable_sort(dated.begin(), dated.end(), [](const auto& x, const auto& y) {
        // An undated x never goes before anything, and a dated x goes before any undated y, so
        // undated entries end up last.
        if (!x.second.isValid())
            return false;
        return !y.second.isValid() || x.second > y.second;
    });
    QFileInfoList sorted;
    for (const auto& entry : dated)
        sorted << entry.first;
    return sorted;
}

void FolderPruner::removeFrom(const QFileInfoList& entries, int keepCount, const RemovedCallback& removed)
{
    // A negative count is treated as zero, so every entry is removed. For example, 5 entries with
    // keepCount 3 remove positions 3 and 4.
    for (qsizetype i = std::max(keepCount, 0); i < entries.size(); ++i) {
        const QFileInfo& info = entries[i];
        if (!removeEntry(info))
            return;
        if (removed)
            removed(info.fileName());
    }
}

bool FolderPruner::removeEntry(const QFileInfo& info)
{
    // removeRecursively deletes links inside as links too.
    return info.isDir() && !info.isSymLink() ? QDir(info.filePath()).removeRecursively()
                                             : QFile::remove(info.filePath());
}
