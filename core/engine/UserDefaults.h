#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// A typed key-value store for one domain, kept as one JSON file
// ($XDG_CONFIG_HOME/nixora/<domain>.json, owner-only). Values keep their type:
// booleans, integers, strings, lists of strings and data (stored as a tagged
// base64 string). A value of any other JSON type reads as an invalid QVariant
// of its own kind, never as one of these.
//
// Changes are kept in memory and visible at once; synchronize() writes them:
// under a lock file it reads the file afresh, applies the changes, and
// replaces the file atomically, so several processes writing the same domain
// never lose each other's keys nor leave a torn file. Not thread-safe: one
// object per thread or an outside lock.
class UserDefaults
{
public:
    // `folder` empty: the nixora folder of the user's XDG config home.
    explicit UserDefaults(const QString& domain, const QString& folder = QString());

    const QString& domain() const { return m_domain; }
    // Empty when the domain name cannot be used as a file name.
    const QString& filePath() const { return m_filePath; }

    // The stored value: QMetaType Bool, LongLong, QString, QStringList or
    // QByteArray; an invalid QVariant when the key is missing.
    QVariant value(const QString& key) const;
    bool contains(const QString& key) const;
    QStringList keys() const;

    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> integerValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QStringList> stringListValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setInteger(const QString& key, qint64 value);
    void setString(const QString& key, const QString& value);
    void setStringList(const QString& key, const QStringList& value);
    void setData(const QString& key, const QByteArray& value);
    void remove(const QString& key);

    // Writes the pending changes; false (and they stay pending) when the lock
    // or the write fails.
    bool synchronize();
    // Re-reads the file; pending changes stay applied on top.
    void reload();
    // Deletes the whole domain (file and pending changes).
    bool removeDomain();

    // Answers the folder used when none is given.
    static QString defaultFolder();
    static bool isValidDomain(const QString& domain);

private:
    void setJson(const QString& key, const QJsonValue& value);
    QJsonObject readFile() const;

    QString m_domain;
    QString m_filePath;
    // What the file held at the last read, with the pending changes applied.
    QJsonObject m_values;
    // Changes not yet written; none marks a removal.
    QMap<QString, std::optional<QJsonValue>> m_pending;
};
