#pragma once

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
    void didFindValidUpdate();
    void didDownloadUpdate();
    void willFinishUpdateSession();

    void checkForUpdatesLater();
    void readBackUpdateOption();

private:
    QPointer<SoftwareUpdater> m_updaterController;
    bool m_betaFeedback = false;
};
