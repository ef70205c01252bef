#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QString>

#include <functional>

// Keeps the newest entries of a folder (activity logs, diagnostic log files).
class FolderPruner
{
public:
    using Filter = std::function<bool(const QFileInfo&)>;
    using RemovedCallback = std::function<void(const QString& fileName)>;

    // The folder's entries (hidden ones skipped, none of them filtered out),
    // newest first; undated entries last, in name order.
    static QFileInfoList entriesNewestFirst(const QString& folder, const Filter& keep = {});

    // Removes every entry at position `keepCount` or later; the first removal
    // that fails ends the walk. Calls `removed` for each entry removed.
    static void removeFrom(const QFileInfoList& entries, int keepCount, const RemovedCallback& removed = {});

    // Removes one entry: a folder with what it holds, a link as a link (never
    // what it points to).
    static bool removeEntry(const QFileInfo& info);

    // The birth time; file systems without one answer the modification time,
    // so that the order still follows the age of the files.
    static QDateTime creationDate(const QFileInfo& info);
};
