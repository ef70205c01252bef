#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// One request to the version-check endpoint and what its answer means for
// the running version. The answer is a JSON object: "version" (text), "url"
// (the archive) and "signature" (base64 of the archive's Ed25519 signature).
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
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QString version;
        // Empty when "url" is missing or not a text.
        QUrl url;
        // Empty when "signature" is missing or no base64.
        QByteArray signature;
    };

    static Result evaluate(const QByteArray& body, const QString& runningVersion);

    UpdateCheck(QNetworkAccessManager* network, QObject* parent = nullptr);
    void start(const QUrl& feed, const QString& runningVersion);
    void abort();

Q_SIGNALS:
    void finished(const UpdateCheck::Result& result);

private:
    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_reply;
};
