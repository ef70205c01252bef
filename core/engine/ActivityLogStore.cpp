/*
 * Empties a folder by listing every entry, hidden and system ones too, and passing each to
 * FolderPruner::removeEntry, counting the successes.
 */
#include "engine/ActivityLogStore.h"

#include "engine/FolderPruner.h"

#include <QDir>

int ActivityLogStore::removeAll(const QString& folder)
{
    // QDir treats an empty path as the current folder, so an empty path is refused.
    if (folder.isEmpty())
        return 0;
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                    | QDir::System);
    int removed = 0;
    for (const QFileInfo& entry : entries) {
        if (FolderPruner::removeEntry(entry))
            ++removed;
    }
    return removed;
}
