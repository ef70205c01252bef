#include "updates/SoftwareUpdater.h"

#include "updates/UpdateDownload.h"
#include "updates/UpdateInstaller.h"
#include "updates/UpdatingViewController.h"

#include <QMessageBox>
#include <QNetworkAccessManager>

SoftwareUpdater::SoftwareUpdater(QObject* parent)
    : QObject(parent)
    , m_config(&UpdateConfig::standard)
    , m_network(new QNetworkAccessManager(this))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_checkedOnce = true;
        checkForUpdatesInBackground();
        scheduleChecks();
    });
}

SoftwareUpdater::~SoftwareUpdater()
{
    if (m_window)
        delete m_window.data();
}

void SoftwareUpdater::setAutomaticallyChecksForUpdates(bool on)
{
    m_automaticChecks = on;
    scheduleChecks();
}

void SoftwareUpdater::startUpdater()
{
    m_started = true;
    scheduleChecks();
}

void SoftwareUpdater::scheduleChecks()
{
    if (!m_started || !m_automaticChecks) {
        m_timer.stop();
        return;
    }
    if (!m_timer.isActive())
        m_timer.start(m_checkedOnce ? checkIntervalMs : firstCheckDelayMs);
}

void SoftwareUpdater::checkForUpdates()
{
    if (m_window) {
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    if (!m_installedFolder.isEmpty()) {
        // Already in place: checking again would only offer the same version once more.
        QMessageBox* done = UpdatingViewController::makeAlert(UpdatingViewController::Alert::Installed, QString(),
                                                              nullptr);
        done->setAttribute(Qt::WA_DeleteOnClose);
        connect(done, &QObject::destroyed, this, &SoftwareUpdater::willFinishUpdateSession);
        done->open();
        return;
    }
    auto* window = new UpdatingViewController(m_config());
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_window = window;
    connect(window, &QObject::destroyed, this, &SoftwareUpdater::willFinishUpdateSession);
    if (m_windowSetup)
        m_windowSetup(window);
    window->show();
}

void SoftwareUpdater::checkForUpdatesInBackground()
{
    if (m_backgroundCheck || m_backgroundDownload || !m_installedFolder.isEmpty())
        return;
    const UpdateConfig config = m_config();
    auto* check = new UpdateCheck(m_network, this);
    m_backgroundCheck = check;
    connect(check, &UpdateCheck::finished, this, [this, check, config](const UpdateCheck::Result& result) {
        check->deleteLater();
        backgroundResult(result, config);
    });
    check->start(config.feedUrl, config.runningVersion);
}

void SoftwareUpdater::backgroundResult(const UpdateCheck::Result& result, const UpdateConfig& config)
{
    if (result.outcome != UpdateCheck::Outcome::Newer)
        return;
    Q_EMIT validUpdateFound(result.version);
    const auto target = UpdateInstaller::userInstallFor(config.executablePath);
    if (!m_automaticDownloads || !target || !result.url.isValid())
        return;
    auto* download = new UpdateDownload(m_network, this);
    m_backgroundDownload = download;
    connect(download, &UpdateDownload::finished, this, [this, download, result, config, target](const QString& error) {
        download->deleteLater();
        if (!error.isEmpty())
            return;
        const auto folder = UpdateInstaller::install(download->filePath(), result.signature, config.publicKey, *target,
                                                     result.version);
        if (folder) {
            m_installedFolder = *folder;
            Q_EMIT updateDownloaded(*folder);
        }
    });
    download->start(result.url);
}

UpdatingViewController* SoftwareUpdater::window() const
{
    return m_window;
}
