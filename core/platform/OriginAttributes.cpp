/*
 * Lists a file's extended attributes by path or by descriptor, picks out the names that record
 * where the file came from, gives them readable labels, and copies or removes attributes between
 * open descriptors. The listing helper first asks for the size the names need, then fetches them
 * into a slightly larger buffer and splits the NUL-separated list; present() passes that list
 * through isOrigin. Failures on single attributes are skipped silently, and only remove() reports
 * whether any named attribute stayed.
 */
#include "platform/OriginAttributes.h"

#include <QFile>

#include <cerrno>
#include <vector>

#include <sys/xattr.h>

namespace {

// `list` is listxattr or flistxattr bound to one file.
template <typename List> QByteArrayList listOf(List list)
{
    QByteArrayList names;
    ssize_t size = list(nullptr, 0);
    if (size <= 0)
        return names;
    // The extra 256 bytes leave room for names added between the size query and the fetch; if the
    // list outgrows even that, the second call fails with a negative size and no names are
    // returned.
    std::vector<char> buffer(static_cast<size_t>(size) + 256);
    size = list(buffer.data(), buffer.size());
    if (size <= 0)
        return names;
    // Each name ends in a NUL, so splitting leaves an empty piece after the last one, which is
    // dropped: "user.a\0user.b\0" gives three pieces, two kept.
    for (const QByteArray& name : QByteArray(buffer.data(), size).split('\0')) {
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QByteArrayList listOf(const QByteArray& path)
{
    return listOf([&](char* buffer, size_t size) { return ::listxattr(path.constData(), buffer, size); });
}

QByteArrayList listOf(int fd)
{
    return listOf([&](char* buffer, size_t size) { return ::flistxattr(fd, buffer, size); });
}

QByteArrayList originOf(const QByteArrayList& names)
{
    QByteArrayList origin;
    for (const QByteArray& name : names) {
        if (OriginAttributes::isOrigin(name))
            origin.append(name);
    }
    return origin;
}

} // namespace

bool OriginAttributes::isOrigin(const QByteArray& name)
{
    // The Apple names are matched anywhere in the name, so prefixed forms such as
    // "com.apple.metadata:kMDItemWhereFroms" count as well.
    return name.startsWith("user.xdg.origin.") || name == "user.xdg.referrer.url" || name == "user.xdg.publisher"
        || name.contains("kMDItemWhereFroms") || name.contains("com.apple.quarantine");
}

QByteArrayList OriginAttributes::present(const QString& path)
{
    return originOf(listOf(QFile::encodeName(path)));
}

QByteArrayList OriginAttributes::present(int fd)
{
    return originOf(listOf(fd));
}

QString OriginAttributes::displayName(const QByteArray& name)
{
    if (name == "user.xdg.origin.url")
        return QStringLiteral("Origin URL");
    if (name == "user.xdg.referrer.url")
        return QStringLiteral("Referrer URL");
    if (name == "user.xdg.publisher")
        return QStringLiteral("Publisher");
    if (name == "user.xdg.origin.email.subject")
        return QStringLiteral("Origin E-mail Subject");
    if (name == "user.xdg.origin.email.from")
        return QStringLiteral("Origin E-mail Sender");
    if (name == "user.xdg.origin.email.message-id")
        return QStringLiteral("Origin E-mail Message ID");
    if (name.contains("kMDItemWhereFroms"))
        return QStringLiteral("Where From");
    if (name.contains("com.apple.quarantine"))
        return QStringLiteral("Quarantine Record");
    // Any other origin attribute, such as another user.xdg.origin.* name, is shown with its raw
    // name.
    return QStringLiteral("Origin Attribute ") + QString::fromUtf8(name);
}

void OriginAttributes::copyTo(int fromFd, int fd, const QByteArrayList& skipped)
{
    for (const QByteArray& name : listOf(fromFd)) {
        if (skipped.contains(name))
            continue;
        ssize_t size = ::fgetxattr(fromFd, name.constData(), nullptr, 0);
        if (size < 0)
            continue;
        // A value that cannot be read, or that grew beyond this buffer between the two calls, is
        // skipped; a failing fsetxattr is ignored, so attributes the process may not set are
        // simply absent on `fd`.
        std::vector<char> value(static_cast<size_t>(size) + 1);
        size = ::fgetxattr(fromFd, name.constData(), value.data(), value.size());
        if (size >= 0)
            (void)::fsetxattr(fd, name.constData(), value.data(), static_cast<size_t>(size), 0);
    }
}

bool OriginAttributes::remove(int fd, const QByteArrayList& names)
{
    bool all = true;
    for (const QByteArray& name : names) {
        // A name that is already absent (ENODATA) counts as removed; any other error clears `all`,
        // but the loop still tries the remaining names.
        if (::fremovexattr(fd, name.constData()) != 0 && errno != ENODATA)
            all = false;
    }
    return all;
}
