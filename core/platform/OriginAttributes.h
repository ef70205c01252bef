#pragma once

#include <QByteArrayList>
#include <QString>
#include <QStringList>

// Extended attributes that record where a file came from (the download URL
// and referrer that browsers, wget and curl write, the publisher, mail
// origin, macOS "where from" and quarantine records) and the copying of a
// file's other attributes (access-control lists, security labels, user
// attributes) onto its replacement.
class OriginAttributes
{
public:
    static bool isOrigin(const QByteArray& name);
    // The origin attributes of the file at `path` (links followed).
    static QByteArrayList present(const QString& path);
    // The same of the open file `fd`.
    static QByteArrayList present(int fd);
    // "Origin URL", "Referrer URL", ...: how an attribute is listed among cleared names.
    static QString displayName(const QByteArray& name);

    // Copies every attribute of the open file `fromFd` but those in `skipped`
    // onto the open file `fd`; attributes the process may not set are left out.
    static void copyTo(int fromFd, int fd, const QByteArrayList& skipped);
    // Removes the named attributes from the open file `fd`; false if one stays.
    static bool remove(int fd, const QByteArrayList& names);
};
