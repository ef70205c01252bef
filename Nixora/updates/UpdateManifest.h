#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The signed statement of one release that the feed carries: which version,
// the archive's SHA-256 and size, and until when the statement holds. Its
// bytes (a JSON object) are signed with the release key; nothing in it, nor
// anything in the feed around it, is used before that signature is checked.
// The expiry bounds how long an old, genuinely signed feed can be replayed to
// hide a newer release.
struct UpdateManifest
{
    // The largest archive a manifest may name (as much as a download may bring).
    static constexpr qint64 maximumSize = qint64(1) << 30;

    QString version;
    // Lower-case hexadecimal, 64 digits.
    QString sha256;
    qint64 size = 0;
    QDateTime expires;

    // The manifest if `signature` over `bytes` is the release key's, the
    // object holds every field in its form and `now` is before its expiry;
    // otherwise none and the reason, fit to show the user.
    static std::optional<UpdateManifest> verify(const QByteArray& bytes, const QByteArray& signature,
                                                const QByteArray& publicKey, const QDateTime& now,
                                                QString* reason = nullptr);
    // True when the file has the manifest's size and SHA-256; otherwise the reason.
    bool matchesArchive(const QString& archivePath, QString* reason = nullptr) const;

    // Versions the updater accepts: letters, digits and . _ + ~ -, up to 64,
    // so that a version is always a safe folder name.
    static bool isUsableVersion(const QString& version);
};
