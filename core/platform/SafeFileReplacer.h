#pragma once

#include <QByteArray>
#include <QString>

// Puts new content at a path without ever leaving a half-written file there:
// the bytes go to a temporary file in the destination's folder, are flushed,
// and are renamed over the destination in one step. A file already at the
// destination keeps its mode and, where permitted, its owner and group.
// On failure the destination is exactly as it was and `error` says why.
class SafeFileReplacer
{
public:
    // Writes `bytes` to `destination`. `modeSource` names the file whose mode
    // and ownership the result takes (the destination itself when empty and
    // present; otherwise the process defaults).
    // `flush` false skips the flush to disk, for scratch files in private folders.
    static bool replace(const QString& destination, const QByteArray& bytes, QString* error = nullptr,
                        const QString& modeSource = QString(), bool flush = true);
    // Moves the file `source` to `destination` the same way; `source` is removed
    // only after the destination holds its content.
    static bool move(const QString& source, const QString& destination, QString* error = nullptr,
                     const QString& modeSource = QString());
};
