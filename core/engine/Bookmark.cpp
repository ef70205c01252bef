#include "engine/Bookmark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

const QString kFormat = QStringLiteral("nixora-bookmark-1");

struct Identity
{
    QString device;
    QString inode;
    // Empty when the file system does not report a creation time; inode
    // numbers alone are reused quickly on some file systems.
    QString birth;
};

std::optional<Identity> identify(const QString& path)
{
    struct statx info;
    const QByteArray native = QFile::encodeName(path);
    if (::statx(AT_FDCWD, native.constData(), AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_INO | STATX_BTIME, &info) != 0
        || !(info.stx_mask & STATX_TYPE) || !S_ISDIR(info.stx_mode))
        return std::nullopt;
    Identity identity;
    identity.device = QString::number(quint64(makedev(info.stx_dev_major, info.stx_dev_minor)));
    identity.inode = QString::number(quint64(info.stx_ino));
    if (info.stx_mask & STATX_BTIME)
        identity.birth = QString::number(qint64(info.stx_btime.tv_sec)) + QLatin1Char('.')
            + QString::number(info.stx_btime.tv_nsec);
    return identity;
}

} // namespace

QByteArray Bookmark::create(const QString& folder)
{
    const QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty())
        return {};
    const auto identity = identify(path);
    if (!identity)
        return {};
    const QJsonObject object{
        {QStringLiteral("format"), kFormat},          {QStringLiteral("path"), path},
        {QStringLiteral("device"), identity->device}, {QStringLiteral("inode"), identity->inode},
        {QStringLiteral("birth"), identity->birth},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QString> Bookmark::resolve(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QString path = object.value(QStringLiteral("path")).toString();
    if (object.value(QStringLiteral("format")).toString() != kFormat || path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    const auto identity = identify(path);
    if (!identity || identity->device != object.value(QStringLiteral("device")).toString()
        || identity->inode != object.value(QStringLiteral("inode")).toString()
        || identity->birth != object.value(QStringLiteral("birth")).toString())
        return std::nullopt;
    return path;
}
