#include "updates/UpdateManager.h"

#include "diagnostics/Logger.h"
#include "engine/Settings.h"
#include "engine/UserDefaults.h"
#include "updates/SoftwareUpdater.h"

#include <QCoreApplication>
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
    if (!m_updaterController) {
        auto* updater = new SoftwareUpdater(this);
        connect(updater, &SoftwareUpdater::validUpdateFound, this, &UpdateManager::didFindValidUpdate);
        connect(updater, &SoftwareUpdater::updateDownloaded, this, &UpdateManager::didDownloadUpdate);
        connect(updater, &SoftwareUpdater::willFinishUpdateSession, this, &UpdateManager::willFinishUpdateSession);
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
    m_updaterController->setAutomaticallyDownloadsUpdates(option == SoftwareUpdateOption::AutoDownloadAndInstall);
    m_updaterController->setAutomaticallyChecksForUpdates(option == SoftwareUpdateOption::CheckAndNotify
                                                          || option == SoftwareUpdateOption::AutoDownloadAndInstall);
}

void UpdateManager::didFindValidUpdate()
{
    logger().info(QStringLiteral("New update available."));
    if (Settings::shared().updateOption == SoftwareUpdateOption::CheckAndNotify)
        checkForUpdatesLater();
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
    QTimer::singleShot(laterDelayMs, this, [this] {
        if (m_updaterController)
            m_updaterController->checkForUpdates();
    });
}

void UpdateManager::readBackUpdateOption()
{
    Settings& settings = Settings::shared();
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
