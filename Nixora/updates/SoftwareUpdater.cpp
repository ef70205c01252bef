/*
 * Runs software update checks. A single-shot timer fires the first check after firstCheckDelayMs
 * and the later ones after checkIntervalMs, but only while the updater is started and automatic
 * checks are on. A background check can go on to download and install into a user folder; once
 * that succeeds, m_installedFolder stops further checks, and a manual check instead shows an
 * "installed" alert that offers a restart. Manual checks open one UpdatingViewController at a
 * time, tracked by m_window. Results reach the rest of the app through signals such as
 * backgroundCheckEnded.
 */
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
    // Single-shot, and rearmed by scheduleChecks after each timeout, so the first wait and the
    // later interval can differ.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Set before rescheduling so the next wait is checkIntervalMs.
        m_checkedOnce = true;
        checkForUpdatesInBackground();
        scheduleChecks();
    });
}

SoftwareUpdater::~SoftwareUpdater()
{
    // Deletes the update window only if it is still open.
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
    // Turning off either condition cancels any pending check.
    if (!m_started || !m_automaticChecks) {
        m_timer.stop();
        return;
    }
    // A wait already running is left alone, so toggling settings does not push the next check
    // back.
    if (!m_timer.isActive())
        m_timer.start(m_checkedOnce ? checkIntervalMs : firstCheckDelayMs);
}

void SoftwareUpdater::checkForUpdates()
{
    // A second request brings the open window forward instead of opening another.
    if (m_window) {
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    if (!m_installedFolder.isEmpty()) {
        // Already in place: checking again would only offer the same version once more.
        QMessageBox* done = UpdatingViewController::makeAlert(UpdatingViewController::Alert::Installed, QString(),
                                                              nullptr);
        // The alert deletes itself when closed, and its destruction ends the session in the same
        // way as the update window's.
        done->setAttribute(Qt::WA_DeleteOnClose);
        connect(done, &QObject::destroyed, this, &SoftwareUpdater::willFinishUpdateSession);
        connect(done, &QMessageBox::finished, this, [this](int answer) {
            // Restart is requested only when the answer is OK and an install target was recorded.
            if (answer == QMessageBox::Ok && m_installedTarget)
                Q_EMIT restartRequested(*m_installedTarget);
        });
        done->open();
        return;
    }
    auto* window = new UpdatingViewController(m_config());
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_window = window;
    connect(window, &QObject::destroyed, this, &SoftwareUpdater::willFinishUpdateSession);
    connect(window, &UpdatingViewController::restartRequested, this, &SoftwareUpdater::restartRequested);
    // The optional setup hook can configure the window before it is shown.
    if (m_windowSetup)
        m_windowSetup(window);
    window->show();
}

void SoftwareUpdater::checkForUpdatesInBackground()
{
    // Only one background check or download runs at a time; a call made while one is running is
    // dropped.
    if (m_backgroundCheck || m_backgroundDownload)
        return;
    if (!m_installedFolder.isEmpty()) {
        Q_EMIT backgroundCheckEnded(tr("Nixora has already been updated; restart it to use the new version."), false);
        return;
    }
    // The config is copied once, so the check and its result handler both use the same values.
    const UpdateConfig config = m_config();
    auto* check = new UpdateCheck(m_network, this);
    m_backgroundCheck = check;
    connect(check, &UpdateCheck::finished, this, [this, check, config](const UpdateCheck::Result& result) {
        // The check emitted the signal itself, so deletion is deferred until control returns to
        // the event loop.
        check->deleteLater();
        backgroundResult(result, config);
    });
    check->start(config.feedUrl, config.runningVersion, config.publicKey);
}

bool SoftwareUpdater::canInstall() const
{
    // True only when userInstallFor finds a target for the running executable.
    return UpdateInstaller::userInstallFor(m_config().executablePath).has_value();
}

void SoftwareUpdater::backgroundResult(const UpdateCheck::Result& result, const UpdateConfig& config)
{
    switch (result.outcome) {
    case UpdateCheck::Outcome::Failed:
    // A reply that is not an object is reported the same way as a failed request.
    case UpdateCheck::Outcome::NotAnObject:
        Q_EMIT backgroundCheckEnded(tr("Failed to check Nixora version."), true);
        return;
    case UpdateCheck::Outcome::Refused:
        Q_EMIT backgroundCheckEnded(result.reason, true);
        return;
    case UpdateCheck::Outcome::UpToDate:
        Q_EMIT backgroundCheckEnded(tr("You already have the latest Nixora version."), false);
        return;
    case UpdateCheck::Outcome::Newer:
        break;
    }
    Q_EMIT validUpdateFound(result.version);
    // With no user install target, this updater cannot install, and the message points to the
    // package manager.
    const auto target = UpdateInstaller::userInstallFor(config.executablePath);
    if (!target) {
        Q_EMIT backgroundCheckEnded(tr("Nixora v%1 is available. Your system's package manager installed Nixora; "
                                       "please update it from there.")
                                        .arg(result.version),
                                    false);
        return;
    }
    // Downloads stop at a notice when automatic downloads are off or the URL is invalid or
    // relative. Only an invalid URL is flagged as an error.
    if (!m_automaticDownloads || !result.url.isValid() || result.url.isRelative()) {
        Q_EMIT backgroundCheckEnded(tr("Nixora v%1 is available for installation.").arg(result.version),
                                    !result.url.isValid());
        return;
    }
    auto* download = new UpdateDownload(m_network, this);
    m_backgroundDownload = download;
    connect(download, &UpdateDownload::finished, this, [this, download, result, config, target](const QString& error) {
        download->deleteLater();
        if (!error.isEmpty()) {
            Q_EMIT backgroundCheckEnded(error, true);
            return;
        }
        QString reason;
        // download is still alive here because deleteLater has only been queued.
        const auto folder = UpdateInstaller::install(download->filePath(), result.manifest, *target,
                                                     config.runningVersion, &reason);
        if (!folder) {
            Q_EMIT backgroundCheckEnded(reason, true);
            return;
        }
        // Recording the folder makes later checks, both background and manual, end early.
        m_installedFolder = *folder;
        m_installedTarget = target;
        Q_EMIT updateDownloaded(*folder);
        Q_EMIT backgroundCheckEnded(tr("Nixora v%1 has been installed.").arg(result.version), false);
    });
    download->start(result.url);
}

UpdatingViewController* SoftwareUpdater::window() const
{
    return m_window;
}
