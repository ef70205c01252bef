#pragma once

#include <QString>

// Temporary files that a write leaves next to its destination
// (".<name>.nixora-XXXXXX") are held with an exclusive lock for as long as
// the writing process has them open. A run that was killed leaves them
// behind, unlocked; the next write into the same folder removes them. One
// still held by a live process (another run on the same folder) stays.
class TemporaryFileSweeper
{
public:
    // The name pattern for mkstemp-style creation next to `fileName`.
    static QByteArray temporaryPattern(const QByteArray& folder, const QByteArray& fileName);
    // Marks the temporary open as `fd` as live (an advisory lock the kernel
    // drops when the process ends, however it ends).
    static void hold(int fd);
    // Removes the stale temporaries of `folder`, once per folder and process;
    // answers how many were removed. With `folderFd`, the folder is the one
    // open there and `folder` only names it.
    static int sweep(const QString& folder, int folderFd = -1);
    // The same, every time it is called.
    static int sweepNow(const QString& folder);
    static int sweepNow(int folderFd);
};
