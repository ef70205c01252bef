#pragma once

#include "updates/UpdateCheck.h"
#include "updates/UpdateConfig.h"
#include "updates/UpdateInstaller.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QNetworkAccessManager;
class UpdateDownload;
class UpdatingViewController;

// The updater behind UpdateManager: automatic checks on a timer, automatic
// download and install where the install is the user's own, and the
// user-initiated check through the updater window.
class SoftwareUpdater : public QObject
{
    Q_OBJECT

public:
    static constexpr int firstCheckDelayMs = 30 * 1000;
    static constexpr int checkIntervalMs = 24 * 60 * 60 * 1000;

    explicit SoftwareUpdater(QObject* parent = nullptr);
    ~SoftwareUpdater() override;

    bool automaticallyChecksForUpdates() const { return m_automaticChecks; }
    void setAutomaticallyChecksForUpdates(bool on);
    bool automaticallyDownloadsUpdates() const { return m_automaticDownloads; }
    void setAutomaticallyDownloadsUpdates(bool on) { m_automaticDownloads = on; }

    // Default: UpdateConfig::standard() at each check.
    void setConfigProvider(std::function<UpdateConfig()> provider) { m_config = std::move(provider); }

    // Called with every new updater window before it shows.
    void setWindowSetup(std::function<void(UpdatingViewController*)> setup) { m_windowSetup = std::move(setup); }

    void startUpdater();
    // Opens the updater window (or brings the open one forward).
    void checkForUpdates();
    void checkForUpdatesInBackground();
    UpdatingViewController* window() const;
    // The folder of an update installed in the background, waiting for a restart.
    const QString& installedFolder() const { return m_installedFolder; }
    // Whether the running program belongs to a user install this updater can update.
    bool canInstall() const;

Q_SIGNALS:
    void validUpdateFound(const QString& version);
    void updateDownloaded(const QString& folder);
    void willFinishUpdateSession();
    // Every background check ends here: what happened, in one sentence, and
    // whether it failed (a refused, unreachable or uninstallable update).
    void backgroundCheckEnded(const QString& message, bool failed);
    // The user chose "Restart Now" after an install.
    void restartRequested(const UpdateInstaller::UserInstall& install);

private:
    void scheduleChecks();
    void backgroundResult(const UpdateCheck::Result& result, const UpdateConfig& config);

    std::function<UpdateConfig()> m_config;
    std::function<void(UpdatingViewController*)> m_windowSetup;
    bool m_automaticChecks = false;
    bool m_automaticDownloads = false;
    bool m_started = false;
    bool m_checkedOnce = false;
    QString m_installedFolder;
    std::optional<UpdateInstaller::UserInstall> m_installedTarget;
    QTimer m_timer;
    QNetworkAccessManager* m_network;
    QPointer<UpdateCheck> m_backgroundCheck;
    QPointer<UpdateDownload> m_backgroundDownload;
    QPointer<UpdatingViewController> m_window;
};
