/*
 * Checks a release manifest in two stages. verify() accepts the signed JSON bytes only once the
 * release key's signature over exactly those bytes holds, and then requires every field in its
 * form and an expiry still ahead of `now`. matchesArchive() later compares a downloaded file
 * against the accepted size and SHA-256. Both report a failure through an optional reason pointer,
 * which setReason() fills only when one is given.
 */
#include "updates/UpdateManifest.h"

#include "platform/SignatureVerifier.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

void setReason(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
}

} // namespace

bool UpdateManifest::isUsableVersion(const QString& version)
{
    // The first character must be a letter or digit and at most 63 more may follow, so "1.4.2"
    // passes while ".." or anything holding "/" fails; an empty string never matches.
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Za-z][0-9A-Za-z._+~-]{0,63}$"));
    return pattern.match(version).hasMatch();
}

std::optional<UpdateManifest> UpdateManifest::verify(const QByteArray& bytes, const QByteArray& signature,
                                                     const QByteArray& publicKey, const QDateTime& now, QString* reason)
{
    // The signature covers the raw bytes, so it is checked before any parsing, and nothing from an
    // unsigned document reaches the fields below.
    if (!SignatureVerifier::verify(publicKey, bytes, signature)) {
        setReason(reason,
                  QCoreApplication::translate("UpdateManifest",
                                              "The update information is not signed with the Nixora release key."));
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QStringLiteral("version"));
    const QJsonValue sha256 = object.value(QStringLiteral("sha256"));
    const QJsonValue size = object.value(QStringLiteral("size"));
    const QJsonValue expires = object.value(QStringLiteral("expires"));
    static const QRegularExpression digest(QStringLiteral("^[0-9a-f]{64}$"));
    // The fields keep their defaults unless every check in the next condition holds. The test
    // after it then rejects such a manifest, because an empty version fails isUsableVersion.
    UpdateManifest manifest;
    if (error.error == QJsonParseError::NoError && document.isObject() && version.isString() && sha256.isString()
        && size.isDouble() && size.toDouble() > 0 && size.toDouble() <= double(maximumSize) && expires.isString()) {
        manifest.version = version.toString();
        manifest.sha256 = sha256.toString();
        manifest.size = qint64(size.toDouble());
        manifest.expires = QDateTime::fromString(expires.toString(), Qt::ISODate);
    }
    // The round trip through qint64 rejects a fractional size: 1.5 becomes 1, and 1.0 differs from
    // 1.5. The digest must be 64 lower-case hex digits, the same form toHex() produces in
    // matchesArchive.
    if (!isUsableVersion(manifest.version) || !digest.match(manifest.sha256).hasMatch() || manifest.size <= 0
        || double(manifest.size) != size.toDouble() || !manifest.expires.isValid()) {
        setReason(reason, QCoreApplication::translate("UpdateManifest", "The update information is incomplete."));
        return std::nullopt;
    }
    // An expiry equal to `now` already counts as expired.
    if (now >= manifest.expires) {
        setReason(reason,
                  QCoreApplication::translate(
                      "UpdateManifest",
                      "The update information expired on %1; the update server may be serving an old copy.")
                      .arg(manifest.expires.toUTC().toString(Qt::ISODate)));
        return std::nullopt;
    }
    return manifest;
}

bool UpdateManifest::matchesArchive(const QString& archivePath, QString* reason) const
{
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly)) {
        setReason(reason, QCoreApplication::translate("UpdateManifest", "The update archive cannot be read."));
        return false;
    }
    // Comparing the size first avoids hashing a file that cannot match; verify() has already
    // bounded the size by maximumSize.
    if (file.size() != size) {
        setReason(reason,
                  QCoreApplication::translate(
                      "UpdateManifest",
                      "The update archive is not the one the update information names (its size differs)."));
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Checking the file's error as well as addData's result makes a read that stopped early count
    // as unreadable rather than as a digest mismatch.
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError) {
        setReason(reason, QCoreApplication::translate("UpdateManifest", "The update archive cannot be read."));
        return false;
    }
    // toHex() gives lower-case digits, which is the only form verify() lets into sha256, so a
    // plain string comparison is enough.
    if (QString::fromLatin1(hash.result().toHex()) != sha256) {
        setReason(reason,
                  QCoreApplication::translate(
                      "UpdateManifest",
                      "The update archive is not the one the update information names (its digest differs)."));
        return false;
    }
    return true;
}
