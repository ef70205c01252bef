/*
 * Connects the stored update option to a SoftwareUpdater and acts on what the updater reports.
 * setUp creates and wires the updater once and starts it. applyUpdateOption maps the
 * SoftwareUpdateOption onto the updater's two automatic flags, and readBackUpdateOption maps the
 * flags back when an update session ends. A found update is either announced once per version as a
 * package-manager update or, under CheckAndNotify, opens the updater window after a delay. A
 * restart request records the program to run and quits; relaunchIfRequested then starts it.
 */
#include "updates/UpdateManager.h"

#include "diagnostics/Logger.h"
#include "engine/Settings.h"
#include "engine/UserDefaults.h"
#include "updates/SoftwareUpdater.h"
#include "updates/UpdatingViewController.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

namespace {

Logger& logger()
{
    static Logger instance(QStringLiteral("UpdateManager"));
    return instance;
}

} // namespace

UpdateManager& UpdateManager::shared()
{
    // Created on the first call with the application object as parent, so it is deleted together
    // with the application object.
    static UpdateManager* instance = new UpdateManager(QCoreApplication::instance());
    return *instance;
}

UpdateManager::UpdateManager(QObject* parent)
    : QObject(parent)
{
    const UserDefaults defaults(Settings::domain());
    m_betaFeedback = defaults.boolValue(betaFeedbackKey).value_or(false);
}

UpdateManager::~UpdateManager() = default;

void UpdateManager::setUp()
{
    // Later calls create nothing and only reapply the option.
    if (!m_updaterController) {
        auto* updater = new SoftwareUpdater(this);
        connect(updater, &SoftwareUpdater::validUpdateFound, this, &UpdateManager::didFindValidUpdate);
        connect(updater, &SoftwareUpdater::updateDownloaded, this, &UpdateManager::didDownloadUpdate);
        connect(updater, &SoftwareUpdater::willFinishUpdateSession, this, &UpdateManager::willFinishUpdateSession);
        connect(updater, &SoftwareUpdater::restartRequested, this, &UpdateManager::restart);
        m_updaterController = updater;
        updater->startUpdater();
    }
    applyUpdateOption();
}

void UpdateManager::applyUpdateOption()
{
    if (!m_updaterController)
        return;
    const SoftwareUpdateOption option = Settings::shared().updateOption;
    // AutoDownloadAndInstall sets both flags, CheckAndNotify sets only checking, and DontCheck
    // sets neither.
    m_updaterController->setAutomaticallyDownloadsUpdates(option == SoftwareUpdateOption::AutoDownloadAndInstall);
    m_updaterController->setAutomaticallyChecksForUpdates(option == SoftwareUpdateOption::CheckAndNotify
                                                          || option == SoftwareUpdateOption::AutoDownloadAndInstall);
}

void UpdateManager::didFindValidUpdate(const QString& version)
{
    logger().info(QStringLiteral("New update available."));
    const SoftwareUpdateOption option = Settings::shared().updateOption;
    // Under AutoDownloadAndInstall nothing further happens here; the download is left to the
    // updater.
    if (option == SoftwareUpdateOption::DontCheck || !m_updaterController)
        return;
    if (!m_updaterController->canInstall()) {
        tellPackageManagedUpdate(version);
        return;
    }
    if (option == SoftwareUpdateOption::CheckAndNotify)
        checkForUpdatesLater();
}

void UpdateManager::tellPackageManagedUpdate(const QString& version)
{
    // Once per version: a daily check must not nag about the same release.
    UserDefaults defaults(Settings::domain());
    // An absent stored value never equals the version, so the first announcement of a release
    // always shows.
    if (defaults.stringValue(notifiedVersionKey) == version)
        return;
    defaults.setString(notifiedVersionKey, version);
    // A failed save is only logged and the alert still shows, so the same version may be announced
    // again at a later check.
    if (!defaults.synchronize())
        logger().warning(QStringLiteral("-> The notified update version cannot be saved."));
    QMessageBox* box = UpdatingViewController::makeAlert(UpdatingViewController::Alert::OfferPackageManager, version,
                                                         nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void UpdateManager::restart(const UpdateInstaller::UserInstall& install)
{
    // The path goes through the "current" link, so it resolves to the version that link names at
    // launch time, which after an install is the new one.
    m_relaunchProgram = install.currentLink + QStringLiteral("/bin/nixora");
    logger().info(QStringLiteral("-> Restarting into the updated version."));
    // The zero-delay timer runs quit after the current signal handling has returned, not from
    // inside it.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
}

bool UpdateManager::relaunchIfRequested() const
{
    if (m_relaunchProgram.isEmpty())
        return false;
    // Started detached so it outlives this process; it gets no arguments.
    const bool started = QProcess::startDetached(m_relaunchProgram, {});
    if (!started)
        logger().error(QStringLiteral("-> The updated version cannot be started: ") + m_relaunchProgram);
    return started;
}

void UpdateManager::didDownloadUpdate()
{
    logger().info(QStringLiteral("Update downloaded."));
    checkForUpdatesLater();
}

void UpdateManager::willFinishUpdateSession()
{
    readBackUpdateOption();
}

void UpdateManager::checkForUpdatesLater()
{
    // The timer is tied to this object, and the lambda checks again that the updater still exists
    // when it fires.
    QTimer::singleShot(laterDelayMs, this, [this] {
        if (m_updaterController)
            m_updaterController->checkForUpdates();
    });
}

void UpdateManager::readBackUpdateOption()
{
    Settings& settings = Settings::shared();
    // Checked first because downloading covers checking: with both flags on, the stored option
    // becomes AutoDownloadAndInstall.
    if (m_updaterController && m_updaterController->automaticallyDownloadsUpdates())
        settings.updateOption = SoftwareUpdateOption::AutoDownloadAndInstall;
    else if (m_updaterController && m_updaterController->automaticallyChecksForUpdates())
        settings.updateOption = SoftwareUpdateOption::CheckAndNotify;
    else
        settings.updateOption = SoftwareUpdateOption::DontCheck;
}

SoftwareUpdater* UpdateManager::updaterController() const
{
    return m_updaterController;
}
