/*
 * Stores a folder's canonical path and FileIdentity data as compact JSON. resolve then checks that
 * the folder at that path still has the same device, inode and birth time. identify turns these
 * numbers into decimal text, so stored and fresh values compare as strings.
 */
#include "engine/Bookmark.h"

#include "platform/FileIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Written into every bookmark; resolve rejects data carrying any other format string.
const QString kFormat = QStringLiteral("nixora-bookmark-1");

struct Identity
{
    QString device;
    QString inode;
    // Empty when the file system does not report a creation time.
    QString birth;
};

std::optional<Identity> identify(const QString& path)
{
    const auto folder = FileIdentity::of(path);
    if (!folder || !folder->isDirectory())
        return std::nullopt;
    // Kept as decimal strings, because a QJsonValue number is a double and could lose digits of a
    // large value.
    Identity identity{QString::number(folder->device()), QString::number(folder->inode()), QString()};
    // The birth pair is joined as "first.second": 12 and 5 give "12.5".
    if (const auto& birth = folder->birth())
        identity.birth = QString::number(birth->first) + QLatin1Char('.') + QString::number(birth->second);
    return identity;
}

} // namespace

QByteArray Bookmark::create(const QString& folder)
{
    // canonicalFilePath resolves links and dot segments, and is empty when the path does not
    // exist, so a missing folder yields empty data.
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
    // Only an absolute path is accepted; a relative one would depend on the current folder.
    if (object.value(QStringLiteral("format")).toString() != kFormat || path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    const auto identity = identify(path);
    // Any difference means the path now names another folder. Birth compares as text, so a file
    // system without creation times stores and reads back empty text on both sides.
    if (!identity || identity->device != object.value(QStringLiteral("device")).toString()
        || identity->inode != object.value(QStringLiteral("inode")).toString()
        || identity->birth != object.value(QStringLiteral("birth")).toString())
        return std::nullopt;
    return path;
}
