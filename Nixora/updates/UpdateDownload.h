#pragma once

#include "updates/UpdateManifest.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryDir;
class QFile;

// Downloads an update archive into a private temporary folder. A download
// counts only when the transfer ended without error and, where the server
// named a length, all of it arrived.
class UpdateDownload : public QObject
{
    Q_OBJECT

public:
    static constexpr int timeoutMs = 60000;
    static constexpr qint64 maximumSize = UpdateManifest::maximumSize;

    UpdateDownload(QNetworkAccessManager* network, QObject* parent = nullptr);
    ~UpdateDownload() override;

    void start(const QUrl& url);
    void abort();
    // The downloaded file; lives as long as this object.
    QString filePath() const;

Q_SIGNALS:
    void progress(float fraction);
    // `error` is empty on success.
    void finished(const QString& error);

private:
    void complete();

    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QFile> m_file;
    bool m_writeFailed = false;
};
