#pragma once

#include "model/CleaningInfo.h"
#include "model/MetaFileType.h"
#include "model/MetaProperty.h"
#include "platform/Hasher.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One file and its metadata tree. Made loaded by MetaFileFactory::create (in
// the handlers layer); used by one thread at a time. Handlers override
// load() and clearProperties().
class MetaFile
{
public:
    virtual ~MetaFile();
    MetaFile(const MetaFile&) = delete;
    MetaFile& operator=(const MetaFile&) = delete;

    // The kind of handler a file gets, by its name alone.
    static MetaFileType typeForName(const QString& path);

    const QString& fileUrl() const { return m_fileUrl; }
    const QString& fileName() const { return m_fileName; }
    const QDateTime& modfiedDate() const { return m_modfiedDate; }
    qint64 size() const { return m_size; }
    const MetaPropertyList& properties() const { return m_properties; }
    const QString& status() const { return m_status; }
    void setStatus(const QString& status) { m_status = status; }
    MetaFileType type() const { return m_type; }
    bool valid() const { return m_valid; }
    bool hasMakerNotes() const { return m_hasMakerNotes; }
    const QString& typeDescription() const { return m_typeDescription; }
    const QString& hash() const { return m_hash; }
    const QStringList& lastClearedKeys() const { return m_lastClearedKeys; }
    // namespace:name of each tag the last clearProperties() removed from the tree, in order.
    const QStringList& lastRemovedPaths() const { return m_lastRemovedPaths; }
    const std::optional<QString>& lastOutputFileUrl() const { return m_lastOutputFileUrl; }
    // True when the last clean answered false because of an error (unreadable
    // or rejected input, failed write), not because nothing matched.
    bool lastCleanFailed() const { return m_lastCleanFailed; }

    // A 60 x 60 pixel PNG of the file, made on first access (at most 3 s); none on failure.
    const std::optional<QByteArray>& thumbnail() const;

    // Display names of all properties, and name -> display value.
    virtual QStringList displayNames() const;
    virtual QMap<QString, QString> displayValues() const;
    // Digests of the file's content, in the order of `kinds`, as this object
    // last read or wrote it while the file still has that content, else read
    // afresh; none when the file cannot be read.
    virtual std::optional<QList<QString>> digests(const QList<Hasher::Kind>& kinds);
    virtual void load();
    // True when the file was cleaned (or had nothing to clean); the tree then
    // shows the input as it now is, loaded afresh by the handler.
    virtual bool clearProperties(const CleaningInfo& info, const std::optional<QString>& outputFolderUrl,
                                 const QDateTime& date);
    virtual QString outputFileName(const std::optional<QString>& outputFolderUrl, const QDateTime& date) const;

protected:
    explicit MetaFile(const QString& path);
    // For a file whose content the handler reads itself: `hash` is its
    // digest, or empty when the handler sets it from the bytes it loads.
    MetaFile(const QString& path, const QString& hash);
    // Runs the virtual load(); handlers call it at the end of their constructor.
    void finishConstruction();
    // Re-reads modification date and size; false when the file cannot be examined.
    bool readAttributes();

    QString m_fileUrl;
    QString m_fileName;
    QDateTime m_modfiedDate;
    qint64 m_size = 0;
    MetaPropertyList m_properties;
    QString m_status;
    MetaFileType m_type = MetaFileType::Image;
    bool m_valid = false;
    bool m_hasMakerNotes = false;
    QString m_typeDescription;
    QString m_hash;
    QStringList m_lastClearedKeys;
    QStringList m_lastRemovedPaths;
    std::optional<QString> m_lastOutputFileUrl;
    bool m_lastCleanFailed = false;

private:
    friend class MetaFileFactory;
    mutable std::optional<std::optional<QByteArray>> m_thumbnail;
};
