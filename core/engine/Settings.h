#pragma once

#include "engine/SoftwareUpdateOption.h"
#include "engine/WipingPostAction.h"
#include "model/CleaningInfo.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

class UserDefaults;

// The user's choices, one object per process (Settings::shared()), loaded
// from the per-user store on first use. Read and written on one thread (the
// main thread of the application); a cleaning run takes a CleaningInfo
// snapshot when it starts and never touches them afterwards. The store
// operations (load, save, reset, bookmarks) are serialised internally.
//
// The store's domain is chosen before the first shared(): the application
// calls setDomain(applicationDomain()); without a call the domain is
// commandLineDomain(), the one nixora-cli uses, which normally holds nothing.
class Settings
{
public:
    static Settings& shared();

    // False (and nothing changes) once shared() has been made, or for a name
    // that cannot be a domain.
    static bool setDomain(const QString& domain);
    static QString domain();
    static QString applicationDomain();
    static QString commandLineDomain();

    // A separate object over the given domain (tests, tools); the process
    // otherwise uses shared().
    explicit Settings(const QString& domain);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    const bool allowReencodeImage = true;
    QStringList cleaningKeyPaths;
    bool useCustomBackupFolder = true;
    bool clearGPSInfo = false;
    bool clearXMPInfo = false;
    bool clearColorProfiles = false;
    bool clearCustomProperties = false;
    bool clearAllProperties = true;
    // Private per-user staging folder for cleaned copies ("CachedOutputs" in
    // temporaryDirectory()); empty when no private folder could be made, and
    // then nothing may be staged.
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
    // Adds to filesWipedOverTime and saves; on the thread that owns the settings.
    void addFilesWiped(qint64 count);
    // Forgets every stored setting (bookmarks too) but the count of wiped files.
    void resetToDefaults();

    std::optional<QString> applicationSupportFolder() const;
    std::optional<QString> activityLogsFolder() const;
    // Private per-user temporary folder (mode 0700, owned by the user), see
    // PrivateFolder::userTemporaryDirectory().
    std::optional<QString> temporaryDirectory() const;
    std::optional<QString> customOutputURL() const;
    std::optional<QString> outputFolderURL() const { return customOutputURL(); }
    std::optional<QString> backupURL() const;
    // Store (or, with none, forget) the bookmark of the folder and flush;
    // false when the folder cannot be bookmarked or the store not written.
    bool setCustomOutputURL(const std::optional<QString>& folder);
    bool setBackupURL(const std::optional<QString>& folder);

    CleaningInfo cleaningInfo() const;
    // "CFBundleShortVersionString" of the program's Info.plist, else the
    // version the program was built with.
    static QString appVersion();
    static const QStringList& defaultKeyPaths();

private:
    Settings();
    void loadLocked();
    std::optional<QString> resolveBookmark(const QString& key) const;
    bool storeBookmark(const QString& key, const std::optional<QString>& folder);

    std::unique_ptr<UserDefaults> m_defaults;
    mutable std::mutex m_storeMutex;
};
