#pragma once

#include "updates/UpdateInstaller.h"

#include <QObject>
#include <QPointer>

class SoftwareUpdater;

// Drives the updater from the settings' update option and answers its
// callbacks. One shared instance for the application.
class UpdateManager : public QObject
{
    Q_OBJECT

public:
    static inline const QString betaFeedbackKey = QStringLiteral("BetaFeedback");
    // The last version an install the updater cannot update was told about.
    static inline const QString notifiedVersionKey = QStringLiteral("UpdateNotifiedVersion");
    static constexpr int laterDelayMs = 1000;

    static UpdateManager& shared();
    // Reads "BetaFeedback" from the settings store now.
    explicit UpdateManager(QObject* parent = nullptr);
    ~UpdateManager() override;

    void setUp();
    void applyUpdateOption();
    SoftwareUpdater* updaterController() const;
    bool betaFeedback() const { return m_betaFeedback; }

    // The updater's callbacks.
    bool updaterShouldPromptForPermissionToCheckForUpdates() const { return false; }
    void didFindValidUpdate(const QString& version);
    void didDownloadUpdate();
    void willFinishUpdateSession();

    void checkForUpdatesLater();
    void readBackUpdateOption();

    // After "Restart Now": the application quits, and then starts this program.
    const QString& relaunchProgram() const { return m_relaunchProgram; }
    // Starts relaunchProgram(), when one was asked for; false when it did not start.
    bool relaunchIfRequested() const;

private:
    void tellPackageManagedUpdate(const QString& version);
    void restart(const UpdateInstaller::UserInstall& install);

    QPointer<SoftwareUpdater> m_updaterController;
    QString m_relaunchProgram;
    bool m_betaFeedback = false;
};
