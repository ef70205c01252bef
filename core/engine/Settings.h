#pragma once

#include "engine/SoftwareUpdateOption.h"
#include "engine/WipingPostAction.h"
#include "model/CleaningInfo.h"

#include <QString>
#include <QStringList>

#include <optional>

// The user's choices, one object per process (Settings::shared()), loaded
// from the per-user store on first use. Read by the cleaning thread without
// a lock; written on the main thread and by the cleaning queue.
class Settings
{
public:
    static Settings& shared();

    const bool allowReencodeImage = true;
    QStringList cleaningKeyPaths;
    bool useCustomBackupFolder = true;
    bool clearGPSInfo = false;
    bool clearXMPInfo = false;
    bool clearColorProfiles = false;
    bool clearCustomProperties = false;
    bool clearAllProperties = true;
    // Private per-user staging folder for cleaned copies.
    QString cachedOutputUrl;
    bool isLaunchedFromContextMenu = false;
    bool useCustomOutputURL = false;
    WipingPostAction postWipingOption = WipingPostAction::DoNothing;
    SoftwareUpdateOption updateOption = SoftwareUpdateOption::CheckAndNotify;
    int numberOfLogs = 10;
    bool keepLogs = true;
    bool allowDragDrop = true;
    bool allowAppIcon = true;
    qint64 filesWipedOverTime = 0;

    void load();
    void save();
    void resetToDefaults();

    std::optional<QString> applicationSupportFolder() const;
    std::optional<QString> activityLogsFolder() const;
    // Private per-user temporary folder (mode 0700, owned by the user).
    std::optional<QString> temporaryDirectory() const;
    std::optional<QString> customOutputURL() const;
    std::optional<QString> outputFolderURL() const { return customOutputURL(); }
    std::optional<QString> backupURL() const;

    CleaningInfo cleaningInfo() const;
    static QString appVersion();
    static const QStringList& defaultKeyPaths();

private:
    Settings();
};
