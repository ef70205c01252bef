#include "updates/UpdateCheck.h"

#include "updates/VersionComparator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

UpdateCheck::Result UpdateCheck::evaluate(const QByteArray& body, const QString& runningVersion)
{
    Result result;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        result.outcome = Outcome::NotAnObject;
        return result;
    }
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QStringLiteral("version"));
    if (!version.isString() || !VersionComparator::isNewer(version.toString(), runningVersion)) {
        result.outcome = Outcome::UpToDate;
        return result;
    }
    result.outcome = Outcome::Newer;
    result.version = version.toString();
    const QJsonValue url = object.value(QStringLiteral("url"));
    if (url.isString())
        result.url = QUrl(url.toString());
    const QJsonValue signature = object.value(QStringLiteral("signature"));
    if (signature.isString()) {
        const auto decoded = QByteArray::fromBase64Encoding(signature.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            result.signature = *decoded;
    }
    return result;
}

UpdateCheck::UpdateCheck(QNetworkAccessManager* network, QObject* parent)
    : QObject(parent)
    , m_network(network)
{
}

void UpdateCheck::start(const QUrl& feed, const QString& runningVersion)
{
    QNetworkRequest request(feed);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(timeoutMs);
    m_reply = m_network->get(request);
    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maximumAnswerSize)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, runningVersion] {
        reply->deleteLater();
        Result result;
        const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        if (reply->error() != QNetworkReply::NoError || body.isEmpty())
            result.outcome = Outcome::Failed;
        else
            result = evaluate(body, runningVersion);
        Q_EMIT finished(result);
    });
}

void UpdateCheck::abort()
{
    if (m_reply)
        m_reply->abort();
}
