/*
 * Streams an update archive into update.tar.gz inside a fresh QTemporaryDir and reports the end
 * through finished, with an empty string on success and a message otherwise. start prepares the
 * folder and file and sends an uncached GET. Each readyRead appends a chunk to the file. complete
 * writes the remainder, closes the file and then checks, in this order, write failure, network
 * error or HTTP status, and Content-Length. The folder and file stay until this object is
 * destroyed.
 */
#include "updates/UpdateDownload.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>

UpdateDownload::UpdateDownload(QNetworkAccessManager* network, QObject* parent)
    : QObject(parent)
    , m_network(network)
{
}

UpdateDownload::~UpdateDownload()
{
    if (m_reply) {
        // Disconnecting first keeps the finished signal that abort causes from reaching complete
        // while this object is being torn down.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

QString UpdateDownload::filePath() const
{
    return m_file ? m_file->fileName() : QString();
}

void UpdateDownload::start(const QUrl& url)
{
    // QTemporaryDir makes its folder owner-only.
    m_folder = std::make_unique<QTemporaryDir>();
    // Local-file and scheme-less URLs are rejected along with invalid ones, so only a network
    // address is fetched.
    if (!m_folder->isValid() || !url.isValid() || url.isLocalFile() || url.scheme().isEmpty()) {
        Q_EMIT finished(tr("The update cannot be downloaded."));
        return;
    }
    m_file = std::make_unique<QFile>(m_folder->filePath(QStringLiteral("update.tar.gz")));
    if (!m_file->open(QIODevice::WriteOnly)) {
        Q_EMIT finished(tr("The update cannot be saved."));
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(timeoutMs);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        const QByteArray chunk = m_reply->readAll();
        // The cap is checked before writing, so the file never grows past maximumSize. Either the
        // cap or a short write sets m_writeFailed and aborts, and complete then reports a save
        // error instead of the abort.
        if (m_file->size() + chunk.size() > maximumSize || m_file->write(chunk) != chunk.size()) {
            m_writeFailed = true;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // With an unknown total (-1) or a zero total, no progress is emitted.
        if (total > 0)
            Q_EMIT progress(float(received) / float(total));
    });
    connect(m_reply, &QNetworkReply::finished, this, &UpdateDownload::complete);
}

void UpdateDownload::complete()
{
    QNetworkReply* reply = m_reply;
    reply->deleteLater();
    const QByteArray rest = reply->readAll();
    if (!m_writeFailed && m_file->write(rest) != rest.size())
        m_writeFailed = true;
    m_file->close();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_writeFailed) {
        Q_EMIT finished(tr("The update cannot be saved."));
    } else if (reply->error() != QNetworkReply::NoError || (status != 0 && status != 200)) {
        Q_EMIT finished(tr("The update download failed: %1").arg(reply->errorString()));
    } else if (length.isValid() && length.toLongLong() != m_file->size()) {
        Q_EMIT finished(tr("The update download was cut short."));
    } else {
        Q_EMIT finished(QString());
    }
}

void UpdateDownload::abort()
{
    // The aborted reply still finishes through complete, which reports the network error.
    if (m_reply)
        m_reply->abort();
}
