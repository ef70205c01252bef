#pragma once

#include "updates/UpdateManifest.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// One request to the version-check endpoint and what its answer means for
// the running version. The answer is a JSON object: "manifest" (base64 of the
// signed UpdateManifest's bytes), "signature" (base64 of its Ed25519
// signature) and "url" (where the archive can be fetched; the manifest pins
// its content, so a mirror may serve it). A "version" beside them is a hint
// for people and is not used: only the signed manifest's version counts.
class UpdateCheck : public QObject
{
    Q_OBJECT

public:
    static constexpr int timeoutMs = 60000;
    static constexpr qint64 maximumAnswerSize = 1024 * 1024;

    enum class Outcome
    {
        Failed, // no answer, or a network error
        NotAnObject, // the body is no JSON object
        UpToDate, // no usable "version", or one that is not newer
        Newer,
        Refused, // a manifest that is unsigned, forged, malformed or expired
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QString version;
        // Empty when "url" is missing or not a text.
        QUrl url;
        // Valid (with a version) only for Newer.
        UpdateManifest manifest;
        // Why a signed version is not taken (Refused; UpToDate for an older one).
        QString reason;
    };

    static Result evaluate(const QByteArray& body, const QString& runningVersion, const QByteArray& publicKey,
                           const QDateTime& now = QDateTime::currentDateTimeUtc());

    UpdateCheck(QNetworkAccessManager* network, QObject* parent = nullptr);
    void start(const QUrl& feed, const QString& runningVersion, const QByteArray& publicKey);
    void abort();

Q_SIGNALS:
    void finished(const UpdateCheck::Result& result);

private:
    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_reply;
};
