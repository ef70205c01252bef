/*
 * Keeps one domain's settings as a JSON object in <domain>.json, under the given folder or the
 * user's config folder. Reads come from m_values, an in-memory copy; setters change it and record
 * each change in m_pending, either a value or none for a removal. synchronize makes the folder
 * private, takes a lock file, re-reads the file, lays the pending changes over it and replaces it
 * through QSaveFile, so keys written meanwhile by other processes survive. reload does the same
 * merge in memory without writing. Byte arrays are stored as a one-key object tagged $data that
 * holds base64.
 */
#include "engine/UserDefaults.h"

#include "diagnostics/Logger.h"
#include "engine/PrivateFolder.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kDataTag = QStringLiteral("$data");
// Total time lockStore keeps retrying, across all its 100 ms attempts.
constexpr int kLockTimeoutMs = 10000;

Logger& logger()
{
    static Logger instance(QStringLiteral("UserDefaults"));
    return instance;
}

// QLockFile writes its owner into the lock only after creating it, and takes
// a lock without an owner for stale only after half a minute: a writer killed
// between the two steps would keep every other writer out that long. Nobody
// legitimately stays between them for seconds.
constexpr qint64 kOwnerlessLockAgeMs = 2000;

// Tries for 100 ms at a time and gives up on any error other than contention, or after 10 s. While
// the owner is unreadable, a lock file older than 2 s is removed and the next round retries. For
// example, an ownerless lock 3 s old is cleared; one 1 s old is waited on.
bool lockStore(QLockFile& lock, const QString& lockPath)
{
    QElapsedTimer timer;
    timer.start();
    while (!lock.tryLock(100)) {
        if (lock.error() != QLockFile::LockFailedError || timer.elapsed() >= kLockTimeoutMs)
            return false;
        qint64 pid = 0;
        QString host;
        QString application;
        // The owner is known, so staleness is left to QLockFile's own rule.
        if (lock.getLockInfo(&pid, &host, &application))
            continue;
        const QFileInfo info(lockPath);
        if (info.exists() && info.lastModified().msecsTo(QDateTime::currentDateTime()) > kOwnerlessLockAgeMs)
            lock.removeStaleLockFile();
    }
    return true;
}

// Maps JSON onto the exact QVariant types that the typed getters check: bool, QString, qint64,
// QStringList and QByteArray. Anything else decodes to a type every getter rejects.
QVariant decode(const QJsonValue& json)
{
    switch (json.type()) {
    case QJsonValue::Bool:
        return json.toBool();
    case QJsonValue::String:
        return json.toString();
    case QJsonValue::Double:
        // The parser keeps integral numbers as 64-bit integers; anything else
        // is a floating-point value, which no setting uses.
        return json.toVariant();
    case QJsonValue::Array: {
        const QJsonArray array = json.toArray();
        QStringList list;
        list.reserve(array.size());
        for (const QJsonValue& item : array) {
            // One non-string item turns the whole array into a QVariantList. For example, ["a", 1]
            // then reads as none from stringListValue.
            if (!item.isString())
                return array.toVariantList();
            list.append(item.toString());
        }
        return list;
    }
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        // Only an object with the single key $data and valid base64 becomes bytes. {"$data": "!!"}
        // fails to decode and stays a map, so dataValue gives none.
        if (object.size() == 1 && object.value(kDataTag).isString()) {
            const auto decoded = QByteArray::fromBase64Encoding(object.value(kDataTag).toString().toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (decoded)
                return *decoded;
        }
        return object.toVariantMap();
    }
    case QJsonValue::Null:
        // A JSON null gives a QVariant holding nullptr, which every typed getter rejects.
        return QVariant::fromValue(nullptr);
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

// Works in key order: a value inserts or replaces the key, and none removes it.
void applyPending(QJsonObject& object, const QMap<QString, std::optional<QJsonValue>>& pending)
{
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        if (it.value())
            object.insert(it.key(), *it.value());
        else
            object.remove(it.key());
    }
}

} // namespace

UserDefaults::UserDefaults(const QString& domain, const QString& folder)
    : m_domain(domain)
{
    // An invalid domain leaves m_filePath empty. So does a missing config location. Reads then
    // give nothing and synchronize fails.
    if (isValidDomain(domain)) {
        const QString base = folder.isEmpty() ? defaultFolder() : folder;
        if (!base.isEmpty())
            m_filePath = QDir(base).absoluteFilePath(domain + QStringLiteral(".json"));
    } else {
        logger().error(QStringLiteral("Unusable user-defaults domain name; settings will not be stored"));
    }
    m_values = readFile();
}

QString UserDefaults::defaultFolder()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config.isEmpty() ? QString() : config + QStringLiteral("/nixora");
}

bool UserDefaults::isValidDomain(const QString& domain)
{
    // One to 200 characters with no slash and no leading dot, so the file stays inside its folder.
    // "org.nixora.Nixora" passes, while "../x" and ".hidden" fail.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-][A-Za-z0-9._-]{0,199}")));
    return pattern.match(domain).hasMatch();
}

QVariant UserDefaults::value(const QString& key) const
{
    const auto it = m_values.constFind(key);
    return it == m_values.constEnd() ? QVariant() : decode(*it);
}

bool UserDefaults::contains(const QString& key) const
{
    return m_values.contains(key);
}

QStringList UserDefaults::keys() const
{
    return m_values.keys();
}

std::optional<bool> UserDefaults::boolValue(const QString& key) const
{
    const QVariant v = value(key);
    // Only an exact type match counts. For example, 1.5 decodes as a double and integerValue gives
    // none for it.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return std::nullopt;
}

std::optional<qint64> UserDefaults::integerValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::LongLong)
        return v.toLongLong();
    return std::nullopt;
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

std::optional<QStringList> UserDefaults::stringListValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    return std::nullopt;
}

std::optional<QByteArray> UserDefaults::dataValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return std::nullopt;
}

void UserDefaults::setBool(const QString& key, bool value)
{
    setJson(key, QJsonValue(value));
}

void UserDefaults::setInteger(const QString& key, qint64 value)
{
    setJson(key, QJsonValue(value));
}

void UserDefaults::setString(const QString& key, const QString& value)
{
    setJson(key, QJsonValue(value));
}

void UserDefaults::setStringList(const QString& key, const QStringList& value)
{
    setJson(key, QJsonArray::fromStringList(value));
}

void UserDefaults::setData(const QString& key, const QByteArray& value)
{
    setJson(key, QJsonObject{{kDataTag, QString::fromLatin1(value.toBase64())}});
}

void UserDefaults::remove(const QString& key)
{
    m_values.remove(key);
    // Recorded as none so that synchronize also deletes the key from the file, even when another
    // process wrote it meanwhile.
    m_pending.insert(key, std::nullopt);
}

void UserDefaults::setJson(const QString& key, const QJsonValue& value)
{
    m_values.insert(key, value);
    m_pending.insert(key, value);
}

QJsonObject UserDefaults::readFile() const
{
    // A missing file is silent, while an unreadable, malformed or non-object file is logged. Each
    // case gives an empty object.
    if (m_filePath.isEmpty())
        return {};
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.exists())
            logger().warning(QStringLiteral("Cannot read the user-defaults file ") + m_filePath);
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        logger().warning(QStringLiteral("Ignoring an unparsable user-defaults file ") + m_filePath);
        return {};
    }
    return document.object();
}

void UserDefaults::reload()
{
    m_values = readFile();
    // Pending changes are laid over the fresh copy, so unsaved setters stay visible.
    applyPending(m_values, m_pending);
}

bool UserDefaults::synchronize()
{
    // With nothing pending the file is not touched and the call succeeds.
    if (m_pending.isEmpty())
        return true;
    if (m_filePath.isEmpty())
        return false;

    const QString folder = QFileInfo(m_filePath).absolutePath();
    // Bookmarks name the user's folders: the folder is the user's alone too.
    if (!PrivateFolder::ensureWithParents(folder)) {
        logger().error(QStringLiteral("Cannot create the user-defaults folder ") + folder);
        return false;
    }
    const QString lockPath = m_filePath + QStringLiteral(".lock");
    QLockFile lockFile(lockPath);
    if (!lockStore(lockFile, lockPath)) {
        logger().error(QStringLiteral("Cannot lock the user-defaults file ") + m_filePath);
        return false;
    }

    // Read-modify-write under the lock keeps keys another process wrote since
    // our last read.
    QJsonObject merged = readFile();
    applyPending(merged, m_pending);

    QSaveFile file(m_filePath);
    // QSaveFile writes to a temporary file and replaces the store only on commit; a failed write
    // leaves the old file in place.
    if (!file.open(QIODevice::WriteOnly)) {
        logger().error(QStringLiteral("Cannot write the user-defaults file ") + m_filePath);
        return false;
    }
    // Bookmarks name the user's folders: keep the store private.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = QJsonDocument(merged).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        logger().error(QStringLiteral("Cannot write the user-defaults file ") + m_filePath);
        return false;
    }
    // The merged object replaces memory, so this object now also sees keys written by other
    // processes.
    m_values = merged;
    m_pending.clear();
    return true;
}

bool UserDefaults::removeDomain()
{
    // Memory and pending changes are cleared even when the file cannot be removed afterwards. A
    // missing file counts as success.
    m_values = {};
    m_pending.clear();
    if (m_filePath.isEmpty())
        return false;
    if (!QFileInfo::exists(m_filePath))
        return true;
    const QString lockPath = m_filePath + QStringLiteral(".lock");
    // Removal happens under the same lock as synchronize, so it cannot interleave with another
    // process's write.
    QLockFile lockFile(lockPath);
    if (!lockStore(lockFile, lockPath)) {
        logger().error(QStringLiteral("Cannot lock the user-defaults file ") + m_filePath);
        return false;
    }
    // A failed remove is tolerated when the file is gone anyway.
    if (!QFile::remove(m_filePath) && QFileInfo::exists(m_filePath)) {
        logger().error(QStringLiteral("Cannot remove the user-defaults file ") + m_filePath);
        return false;
    }
    return true;
}
