#pragma once

#include "model/MetaFile.h"

#include <QByteArray>
#include <QVariantMap>

#include <memory>
#include <optional>

class ImageSource;

// The handler of image files: one "Image #i" node per image, cleaning through
// an edited metadata copy, the image writer and a before/after comparison.
// The file's bytes are read once and parsed from memory again while the file
// is unchanged. Used by one thread at a time.
class MetaFileImage : public MetaFile
{
public:
    explicit MetaFileImage(const QString& path);
    ~MetaFileImage() override;

    const std::optional<QVariantMap>& sourceProperties() const { return m_sourceProperties; }
    int count() const { return m_count; }
    const std::optional<QString>& imageType() const { return m_imageType; }

    void load() override;
    bool clearProperties(const CleaningInfo& info, const std::optional<QString>& outputFolderUrl,
                         const QDateTime& date) override;
    // The image writer: a cleaned copy of the file as `outputFilename` in
    // `outputFolderUrl` (in place of the file when none). Never writes over
    // the input before the whole result exists.
    bool writeChanges(const CleaningInfo& info, const std::optional<QString>& outputFolderUrl,
                      const QString& outputFilename);

private:
    // The file just written at `path` with `bytes`, made as MetaFileFactory::create
    // makes it, but parsed from those bytes while the file is unchanged. Its
    // digest waits for writtenHash(): most cleanings never compare it.
    MetaFileImage(const QString& path, const QByteArray& bytes);
    static std::unique_ptr<MetaFileImage> openWritten(const QString& path, const QByteArray& bytes);
    // The digest of the content this object was loaded from.
    const QString& writtenHash();

    struct Snapshot
    {
        QByteArray bytes;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        quint64 inode = 0;
        quint64 device = 0;
    };
    // The file's bytes, read again only when the file changed since the last read.
    const QByteArray* currentBytes();
    void rememberWritten(const QString& path, const QByteArray& bytes);

    std::optional<QVariantMap> m_sourceProperties;
    int m_count = 0;
    std::optional<QString> m_imageType;
    std::unique_ptr<ImageSource> m_source;
    std::optional<Snapshot> m_snapshot;
    QByteArray m_lastWritten;
};
