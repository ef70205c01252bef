/*
 * Builds the update configuration from the built-in feed address and release key, lets valid
 * stored settings replace either one, and adds the running version and executable path.
 */
#include "updates/UpdateConfig.h"

#include "engine/Settings.h"
#include "engine/UserDefaults.h"
#include "platform/SignatureVerifier.h"

#include <QCoreApplication>

QUrl UpdateConfig::builtInFeedUrl()
{
    return QUrl(QStringLiteral("https://nixora.app/updates/linux/latest.json"));
}

QByteArray UpdateConfig::builtInPublicKey()
{
    // The release signing key's public half (base64 of the raw 32 bytes).
    return QByteArray::fromBase64(QByteArrayLiteral("uX3Jm0MZzSYGgbvxmdIBvwt8XQ/R0Ng6S7bo1xLXmTM="));
}

UpdateConfig UpdateConfig::standard()
{
    UpdateConfig config;
    config.feedUrl = builtInFeedUrl();
    const UserDefaults defaults(Settings::domain());
    if (const auto stored = defaults.stringValue(feedUrlKey)) {
        const QUrl url(*stored);
        // Only a valid http or https address replaces the built-in feed; any other stored value is
        // ignored without a message.
        if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
            config.feedUrl = url;
    }
    config.publicKey = builtInPublicKey();
    if (const auto stored = defaults.stringValue(publicKeyKey)) {
        const auto key = QByteArray::fromBase64Encoding(stored->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // The stored key must be strict base64 that decodes to exactly
        // SignatureVerifier::publicKeySize bytes. Any other value leaves the built-in key in
        // place.
        if (key && key.decoded.size() == SignatureVerifier::publicKeySize)
            config.publicKey = key.decoded;
    }
    config.runningVersion = Settings::appVersion();
    config.executablePath = QCoreApplication::applicationFilePath();
    return config;
}
