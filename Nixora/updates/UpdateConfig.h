#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// Where updates come from and who must have signed them: the one place for
// the feed address and the release key. The settings "UpdateFeedURL" and
// "UpdatePublicKey" (base64 of a raw Ed25519 key, in the application's
// settings store) override the built-in feed address and release key, for a
// private mirror with its own signing key and for tests. Whoever can write the
// settings can also replace the user's own install, so the override gives no
// one more than they have.
struct UpdateConfig
{
    static inline const QString feedUrlKey = QStringLiteral("UpdateFeedURL");
    static inline const QString publicKeyKey = QStringLiteral("UpdatePublicKey");

    QUrl feedUrl;
    // Raw Ed25519 public key (32 bytes) that every update archive must be signed with.
    QByteArray publicKey;
    QString runningVersion;
    // The running program, to find the install it belongs to.
    QString executablePath;

    static QUrl builtInFeedUrl();
    static QByteArray builtInPublicKey();
    static UpdateConfig standard();
};
