#include "engine/ActivityLogStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

int ActivityLogStore::removeAll(const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                    | QDir::System);
    int removed = 0;
    for (const QFileInfo& entry : entries) {
        // removeRecursively deletes links inside as links; a link named here
        // goes the same way.
        const bool done = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                              : QFile::remove(entry.filePath());
        if (done)
            ++removed;
    }
    return removed;
}
