#pragma once

#include <QStringList>

// The entries of the activity-log folder, newest first, read with one statx
// call per entry (birth time; where the file system keeps none, the
// modification time, as the pruning of old logs does). Equal times keep
// name order. Hidden entries are skipped.
class LogFolderListing
{
public:
    static QStringList newestFirst(const QString& folder);
};
