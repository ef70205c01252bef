#pragma once

#include "model/MetaFile.h"
#include "platform/FileIdentity.h"
#include "platform/SafeFileReplacer.h"
#include "platform/WritePlan.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <optional>

class AnchoredFile;
class ImageSource;

// The handler of image files: one "Image #i" node per image, cleaning through
// an edited metadata copy, the image writer and a before/after comparison.
// The file's bytes are read once; its digests come from those bytes, and they
// are parsed again from memory while the file is unchanged. The cleaned
// result goes from memory to a temporary file beside its destination and is
// renamed into place. Used by one thread at a time.
class MetaFileImage : public MetaFile
{
public:
    explicit MetaFileImage(const QString& path);
    ~MetaFileImage() override;

    void load() override;
    std::optional<QList<QString>> digests(const QList<Hasher::Kind>& kinds) override;
    bool clearProperties(const CleaningInfo& info, const std::optional<QString>& outputFolderUrl,
                         const QDateTime& date) override;

private:
    // The cleaned content `bytes`, to be put at `path`, made as
    // MetaFileFactory::create would make it from the file there. Its digest
    // waits for writtenHash(): most cleanings never compare it.
    MetaFileImage(const QString& path, const QByteArray& bytes);
    static std::unique_ptr<MetaFileImage> openWritten(const QString& path, const QByteArray& bytes);
    // The digest of the content this object was loaded from.
    const QString& writtenHash();
    // `parsed`: the tree already built from the source in use, taken over
    // while the file still holds what that source read.
    void loadTree(MetaPropertyList* parsed);
    void loadImages(MetaPropertyList* parsed);
    // What the writer is asked for, from `info` and the file as read.
    WritePlan writePlan(const CleaningInfo& info) const;
    // The writer's result in memory; none (with the message logged) on failure.
    std::optional<QByteArray> cleanedContent(const CleaningInfo& info);

    struct Snapshot
    {
        QByteArray bytes;
        // The file as it was when the bytes were read from it or written to
        // it; none for content not (yet) on the disk.
        std::optional<FileIdentity> identity;
        // The file they were read from, held open: what a clean replaces.
        std::shared_ptr<const AnchoredFile> file;
        std::map<Hasher::Kind, QString> digests;
    };
    // The file's bytes, read again only when the file changed since the last read.
    const QByteArray* currentBytes();
    QList<QString> digestsOfSnapshot(const QList<Hasher::Kind>& kinds);
    void rememberWritten(const std::optional<FileIdentity>& written, const QByteArray& bytes);
    // Puts `bytes` in place of the file that `file` is (none: into
    // `outputFolderUrl` as `name`), prepared for commit(); carries over
    // attributes but `dropped`.
    static SafeFileReplacer::Prepared prepareOutput(const std::shared_ptr<const AnchoredFile>& file,
                                                    const std::optional<QString>& outputFolderUrl, const QString& name,
                                                    const QByteArray& bytes, const QByteArrayList& dropped);

    int m_count = 0;
    std::optional<QString> m_imageType;
    std::unique_ptr<ImageSource> m_source;
    std::optional<Snapshot> m_snapshot;
    // The file as it was when the tree was parsed from it.
    std::optional<FileIdentity> m_loadedFrom;
    // The construction digest is taken from the first load's bytes.
    bool m_hashPending = true;
    // The file is beyond the size limit: neither read nor digested.
    bool m_tooLarge = false;
};
