/*
 * Fetches one answer from the update feed and turns it into an outcome for the running version.
 * evaluate needs no network: it parses the JSON body, decodes the base64 "manifest" and
 * "signature" fields, passes them to UpdateManifest::verify with the public key and clock, and
 * compares the signed version with the running one. Only a Newer result carries a version,
 * manifest and url. start sends an uncached GET, cuts off answers larger than maximumAnswerSize,
 * and when the reply finishes runs evaluate on the body and emits finished. abort cancels the
 * reply in flight, which then ends through the same handler as Failed.
 */
#include "updates/UpdateCheck.h"

#include "updates/VersionComparator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

std::optional<QByteArray> base64Field(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    // AbortOnBase64DecodingErrors makes a stray character fail the whole decode rather than be
    // skipped, so a corrupted field is treated as absent.
    const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

UpdateCheck::Result UpdateCheck::evaluate(const QByteArray& body, const QString& runningVersion,
                                          const QByteArray& publicKey, const QDateTime& now)
{
    Result result;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A parse error and valid JSON that is not an object, such as an array, both end here as
    // NotAnObject.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        result.outcome = Outcome::NotAnObject;
        return result;
    }
    const QJsonObject object = document.object();
    const auto manifestBytes = base64Field(object, QStringLiteral("manifest"));
    const auto signature = base64Field(object, QStringLiteral("signature"));
    // Both fields are required. An answer lacking either one is Refused when it still carries a
    // textual "version", so the caller can report it, and UpToDate otherwise; in both cases the
    // reason is set and no version is offered.
    if (!manifestBytes || !signature) {
        // The old unsigned answer: nothing in it can be trusted, so nothing is offered.
        result.outcome = object.value(QStringLiteral("version")).isString() ? Outcome::Refused : Outcome::UpToDate;
        result.reason = tr("The update information is not signed with the Nixora release key.");
        return result;
    }
    // verify writes result.reason itself on failure, so the Refused branch below sets none. The
    // clock comes from the caller and defaults to the current UTC time.
    const auto manifest = UpdateManifest::verify(*manifestBytes, *signature, publicKey, now, &result.reason);
    if (!manifest) {
        result.outcome = Outcome::Refused;
        return result;
    }
    // Equal versions are not newer, so a feed that announces the running release gives UpToDate
    // with a reason.
    if (!VersionComparator::isNewer(manifest->version, runningVersion)) {
        result.outcome = Outcome::UpToDate;
        result.reason = tr("The update server offers Nixora v%1, which is not newer than the running v%2.")
                            .arg(manifest->version, runningVersion);
        return result;
    }
    result.outcome = Outcome::Newer;
    result.version = manifest->version;
    result.manifest = *manifest;
    // The url sits outside the signed manifest. If it is missing or not a string, result.url stays
    // empty while the outcome is still Newer.
    const QJsonValue url = object.value(QStringLiteral("url"));
    if (url.isString())
        result.url = QUrl(url.toString());
    return result;
}

UpdateCheck::UpdateCheck(QNetworkAccessManager* network, QObject* parent)
    : QObject(parent)
    , m_network(network)
{
}

void UpdateCheck::start(const QUrl& feed, const QString& runningVersion, const QByteArray& publicKey)
{
    QNetworkRequest request(feed);
    // Always going to the network and never saving to the cache keeps each check from reusing or
    // storing an earlier answer.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // The transfer is aborted when no data moves for timeoutMs (60 s).
    request.setTransferTimeout(timeoutMs);
    m_reply = m_network->get(request);
    // m_reply is a QPointer that turns null once the reply is deleted, and abort relies on that.
    QNetworkReply* reply = m_reply;
    // The handler's context is the reply, so the connection goes away with it. Past 1 MiB the
    // transfer is aborted, which ends as a network error and so as Failed.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maximumAnswerSize)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, runningVersion, publicKey] {
        // deleteLater only takes effect back in the event loop, so reading the reply below is
        // still valid.
        reply->deleteLater();
        Result result;
        const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        // A network error or an empty body gives Failed before any parsing is attempted.
        if (reply->error() != QNetworkReply::NoError || body.isEmpty())
            result.outcome = Outcome::Failed;
        else
            result = evaluate(body, runningVersion, publicKey);
        Q_EMIT finished(result);
    });
}

// Does nothing when no request was started or the reply has already been deleted, because the
// QPointer is then null.
void UpdateCheck::abort()
{
    if (m_reply)
        m_reply->abort();
}
