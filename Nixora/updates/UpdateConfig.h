#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// Where updates come from and who must have signed them: the one place for
// the feed address and the release key. The setting "UpdateFeedURL" (in the
// application's settings store) overrides the built-in feed address.
struct UpdateConfig
{
    static inline const QString feedUrlKey = QStringLiteral("UpdateFeedURL");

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
