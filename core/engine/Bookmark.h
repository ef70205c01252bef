#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Data that identifies a folder the user chose: its canonical absolute path,
// device, inode and (where the file system keeps one) creation time. A folder
// that was deleted, moved away or replaced by another at the same path makes
// the bookmark stale. Opening access to the folder needs no step here.
class Bookmark
{
public:
    // Empty when `folder` is not an existing folder.
    static QByteArray create(const QString& folder);
    // The folder's path; none when the data is not a bookmark or is stale.
    static std::optional<QString> resolve(const QByteArray& data);
};
