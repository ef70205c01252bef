/*
 * Loads and saves the user's choices through a UserDefaults store; each field falls back to its
 * default when its key is missing or holds the wrong type. The store's domain lives in a
 * process-wide choice that setDomain may change until the private constructor behind shared()
 * reads it and freezes it. Every store operation takes m_storeMutex, and load and resetToDefaults
 * share loadLocked so that reset can reload while it already holds the lock. The support, log and
 * temporary folders come from PrivateFolder; the output and backup folders are kept as bookmark
 * data and resolved on each read.
 */
#include "engine/Settings.h"

#include "diagnostics/Logger.h"
#include "engine/Bookmark.h"
#include "engine/PrivateFolder.h"
#include "engine/UserDefaults.h"
#include "platform/VersionInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <limits>

namespace {

// Names of the stored keys. Renaming one strands the value already on disk, and the field then
// reads its default.
const QString kCleaningKeyPaths = QStringLiteral("CleaningKeyPathsR3");
const QString kUseCustomBackupFolder = QStringLiteral("UseCustomBackupFolder");
const QString kClearGPSInfo = QStringLiteral("ClearGPSInfo");
const QString kClearXMPInfo = QStringLiteral("ClearXMPInfo");
const QString kClearColorProfiles = QStringLiteral("ClearColorProfiles");
const QString kClearCustomProperties = QStringLiteral("ClearCustomProperties");
const QString kClearAllProperties = QStringLiteral("ClearAllProperties");
const QString kUseCustomOutputURL = QStringLiteral("UseCustomOutputURL");
const QString kPostWipingOption = QStringLiteral("PostWipingOption");
const QString kUpdateOption = QStringLiteral("UpdateOption");
const QString kNumberOfLogs = QStringLiteral("NumberOfLogs");
const QString kKeepLastLogs = QStringLiteral("KeepLastLogs");
const QString kAllowDragDrop = QStringLiteral("AllowDragDrop");
const QString kAllowAppIcon = QStringLiteral("AllowAppIcon");
const QString kFilesWipedOverTime = QStringLiteral("FilesWipedOverTime");
const QString kCustomOutputURLBookmark = QStringLiteral("CustomOutputURLBookmark");
const QString kBackupURLBookmark = QStringLiteral("BackupURLBookmark");

Logger& logger()
{
    static Logger instance(QStringLiteral("Settings"));
    return instance;
}

// The domain starts as commandLineDomain(). Once frozen is true, setDomain refuses every change.
struct DomainChoice
{
    std::mutex mutex;
    QString domain = Settings::commandLineDomain();
    bool frozen = false;
};

DomainChoice& domainChoice()
{
    // A function-local static is built on the first call, so a setDomain made before shared()
    // finds it ready whatever the order of static initialisation.
    static DomainChoice choice;
    return choice;
}

// Marks the choice frozen and reads it under the same lock. A setDomain racing with the first
// shared() either lands first and is used, or sees frozen and fails.
QString freezeDomain()
{
    DomainChoice& choice = domainChoice();
    std::lock_guard guard(choice.mutex);
    choice.frozen = true;
    return choice.domain;
}

} // namespace

Settings& Settings::shared()
{
    static Settings instance;
    return instance;
}

bool Settings::setDomain(const QString& domain)
{
    // An invalid name is refused before the lock is taken, and the current choice stays as it is.
    if (!UserDefaults::isValidDomain(domain))
        return false;
    DomainChoice& choice = domainChoice();
    std::lock_guard guard(choice.mutex);
    if (choice.frozen)
        return false;
    choice.domain = domain;
    return true;
}

QString Settings::domain()
{
    DomainChoice& choice = domainChoice();
    std::lock_guard guard(choice.mutex);
    return choice.domain;
}

QString Settings::applicationDomain()
{
    return QStringLiteral("org.nixora.Nixora");
}

QString Settings::commandLineDomain()
{
    return QStringLiteral("org.nixora.nixora-cli");
}

Settings::Settings()
    : Settings(freezeDomain())
{
}

Settings::Settings(const QString& domain)
    : cleaningKeyPaths(defaultKeyPaths())
    , m_defaults(std::make_unique<UserDefaults>(domain))
{
    // Stored values are loaded first. cachedOutputUrl stays empty when either the temporary folder
    // or its CachedOutputs subfolder cannot be made private.
    load();
    if (const auto temporary = temporaryDirectory()) {
        if (const auto cached = PrivateFolder::ensure(*temporary + QStringLiteral("/CachedOutputs")))
            cachedOutputUrl = *cached;
    }
    if (cachedOutputUrl.isEmpty())
        logger().error(QStringLiteral("No private temporary folder; cleaned copies cannot be staged"));
}

Settings::~Settings() = default;

void Settings::load()
{
    std::lock_guard guard(m_storeMutex);
    loadLocked();
}

void Settings::loadLocked()
{
    UserDefaults& store = *m_defaults;
    // reload re-reads the file and puts back the changes not yet synchronised, so setters that
    // have not been saved survive a load.
    store.reload();

    // value_or covers a missing key and a wrongly typed one alike. For example, the string "true"
    // stored for ClearGPSInfo reads as false.
    cleaningKeyPaths = store.stringListValue(kCleaningKeyPaths).value_or(defaultKeyPaths());
    useCustomBackupFolder = store.boolValue(kUseCustomBackupFolder).value_or(true);
    clearGPSInfo = store.boolValue(kClearGPSInfo).value_or(false);
    clearXMPInfo = store.boolValue(kClearXMPInfo).value_or(false);
    clearColorProfiles = store.boolValue(kClearColorProfiles).value_or(false);
    clearCustomProperties = store.boolValue(kClearCustomProperties).value_or(false);
    clearAllProperties = store.boolValue(kClearAllProperties).value_or(true);
    useCustomOutputURL = store.boolValue(kUseCustomOutputURL).value_or(false);

    // Only 0 to 2 are cast to the enum. A missing key reads as -1 and gives DoNothing, and so does
    // 5.
    const qint64 postWiping = store.integerValue(kPostWipingOption).value_or(-1);
    postWipingOption = postWiping >= 0 && postWiping <= 2 ? static_cast<WipingPostAction>(postWiping)
                                                          : WipingPostAction::DoNothing;

    const qint64 update = store.integerValue(kUpdateOption).value_or(0);
    // Same numbers as SoftwareUpdateOption: 1 and 2 map to their options, and any other value, a
    // missing key included, gives CheckAndNotify.
    updateOption = update == 1 ? SoftwareUpdateOption::AutoDownloadAndInstall
        : update == 2          ? SoftwareUpdateOption::DontCheck
                               : SoftwareUpdateOption::CheckAndNotify;

    // Unbounded, but a value the field cannot hold counts as no integer.
    const auto logs = store.integerValue(kNumberOfLogs);
    // For example, 3000000000 exceeds the int range and gives 10; -5 fits and is kept as stored.
    numberOfLogs = logs && *logs >= std::numeric_limits<int>::min() && *logs <= std::numeric_limits<int>::max()
        ? static_cast<int>(*logs)
        : 10;

    keepLogs = store.boolValue(kKeepLastLogs).value_or(true);
    allowDragDrop = store.boolValue(kAllowDragDrop).value_or(true);
    // Set to true on every load, whatever the store holds.
    allowAppIcon = true;
    // 64-bit and unchecked; a missing or non-integer value restarts the count at 0.
    filesWipedOverTime = store.integerValue(kFilesWipedOverTime).value_or(0);
}

void Settings::save()
{
    // Each setter only records a pending change. synchronize then merges them all into the file
    // under the file lock in one write.
    std::lock_guard guard(m_storeMutex);
    UserDefaults& store = *m_defaults;
    store.setBool(kKeepLastLogs, keepLogs);
    store.setStringList(kCleaningKeyPaths, cleaningKeyPaths);
    store.setBool(kUseCustomBackupFolder, useCustomBackupFolder);
    store.setBool(kClearGPSInfo, clearGPSInfo);
    store.setBool(kClearXMPInfo, clearXMPInfo);
    store.setBool(kClearCustomProperties, clearCustomProperties);
    store.setBool(kClearAllProperties, clearAllProperties);
    store.setBool(kClearColorProfiles, clearColorProfiles);
    store.setInteger(kPostWipingOption, static_cast<int>(postWipingOption));
    store.setInteger(kUpdateOption, static_cast<int>(updateOption));
    store.setBool(kUseCustomOutputURL, useCustomOutputURL);
    store.setInteger(kNumberOfLogs, numberOfLogs);
    store.setBool(kAllowAppIcon, allowAppIcon);
    store.setBool(kAllowDragDrop, allowDragDrop);
    store.setInteger(kFilesWipedOverTime, filesWipedOverTime);
    store.synchronize();
}

void Settings::addFilesWiped(qint64 count)
{
    // The increment itself runs outside the mutex; only the save locks it.
    filesWipedOverTime += count;
    save();
}

void Settings::resetToDefaults()
{
    // Holds the mutex for the whole reset and calls loadLocked rather than load, because
    // std::mutex is not recursive.
    std::lock_guard guard(m_storeMutex);
    UserDefaults& store = *m_defaults;
    // Clears memory and deletes the file, bookmarks included. The wiped-file count is then written
    // back and flushed, so it is the only key left, and loadLocked resets every other field to its
    // default.
    store.removeDomain();
    store.setInteger(kFilesWipedOverTime, filesWipedOverTime);
    store.synchronize();
    loadLocked();
}

std::optional<QString> Settings::applicationSupportFolder() const
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // No data location gives none, not a relative path.
    if (base.isEmpty())
        return std::nullopt;
    // It lists every file the user cleaned: the user's alone.
    return PrivateFolder::ensureWithParents(base + QStringLiteral("/Nixora"));
}

std::optional<QString> Settings::activityLogsFolder() const
{
    const auto support = applicationSupportFolder();
    if (!support)
        return std::nullopt;
    // ensure is enough here because applicationSupportFolder has just created the parent.
    return PrivateFolder::ensure(*support + QStringLiteral("/Acitivty Logs"));
}

std::optional<QString> Settings::temporaryDirectory() const
{
    // Resolved again on each call; nothing is cached, so a folder removed while running is
    // recreated or reported as none.
    return PrivateFolder::userTemporaryDirectory();
}

std::optional<QString> Settings::customOutputURL() const
{
    return resolveBookmark(kCustomOutputURLBookmark);
}

std::optional<QString> Settings::backupURL() const
{
    return resolveBookmark(kBackupURLBookmark);
}

bool Settings::setCustomOutputURL(const std::optional<QString>& folder)
{
    return storeBookmark(kCustomOutputURLBookmark, folder);
}

bool Settings::setBackupURL(const std::optional<QString>& folder)
{
    return storeBookmark(kBackupURLBookmark, folder);
}

std::optional<QString> Settings::resolveBookmark(const QString& key) const
{
    // The lock serialises access to the shared UserDefaults object. A missing key, or one that is
    // not data, gives none; otherwise the result is whatever Bookmark::resolve returns.
    std::lock_guard guard(m_storeMutex);
    const auto data = m_defaults->dataValue(key);
    if (!data)
        return std::nullopt;
    return Bookmark::resolve(*data);
}

bool Settings::storeBookmark(const QString& key, const std::optional<QString>& folder)
{
    std::lock_guard guard(m_storeMutex);
    // With no folder the key is removed and flushed, and the result says whether the file was
    // written.
    if (!folder) {
        m_defaults->remove(key);
        return m_defaults->synchronize();
    }
    const QByteArray data = Bookmark::create(*folder);
    // A folder that cannot be bookmarked returns false and leaves the stored bookmark unchanged.
    if (data.isEmpty())
        return false;
    m_defaults->setData(key, data);
    return m_defaults->synchronize();
}

CleaningInfo Settings::cleaningInfo() const
{
    // A snapshot of the fields at call time. clearColorProfiles and the temporary folder are set
    // after construction because the constructor takes neither.
    CleaningInfo info(cleaningKeyPaths, clearGPSInfo, clearXMPInfo, clearCustomProperties, clearAllProperties);
    info.clearColorProfiles = clearColorProfiles;
    info.temporaryDirectory = temporaryDirectory();
    return info;
}

QString Settings::appVersion()
{
    // Falls back to the NIXORA_VERSION macro when no short version is found.
    return VersionInfo::shortVersion().value_or(QStringLiteral(NIXORA_VERSION));
}

const QStringList& Settings::defaultKeyPaths()
{
    // Built once and returned by reference. It is the default for cleaningKeyPaths at construction
    // and whenever the store holds no string list.
    static const QStringList keys = {
        QStringLiteral("LensModel"),
        QStringLiteral("HostComputer"),
        QStringLiteral("Model"),
        QStringLiteral("Make"),
        QStringLiteral("CreateDate"),
        QStringLiteral("DateCreated"),
        QStringLiteral("ModifyDate"),
        QStringLiteral("FileSource"),
        QStringLiteral("description"),
        QStringLiteral("rights"),
        QStringLiteral("Artist"),
        QStringLiteral("Author"),
        QStringLiteral("Description"),
        QStringLiteral("Comment"),
        QStringLiteral("Copyright"),
        QStringLiteral("Keywords"),
        QStringLiteral("Subject"),
        QStringLiteral("Title"),
        QStringLiteral("Caption-Abstract"),
        QStringLiteral("ImageDescription"),
        QStringLiteral("UserComment"),
        QStringLiteral("XPAuthor"),
        QStringLiteral("XPSubject"),
        QStringLiteral("XPComment"),
        QStringLiteral("XPTitle"),
        QStringLiteral("XPKeywords"),
    };
    return keys;
}
