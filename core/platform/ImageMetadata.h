#pragma once

#include "platform/ImageMetadataTag.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The metadata of one image: an ordered list of top-level tags, plus the
// native Exif / IPTC / XMP / comment data they were made from. Removing a tag
// by path drops its native entries too, so writing the container into a file
// writes exactly what is left. Not thread-safe; owned by one file object.
class ImageMetadata
{
public:
    ImageMetadata();
    ~ImageMetadata();
    ImageMetadata(const ImageMetadata&) = delete;
    ImageMetadata& operator=(const ImageMetadata&) = delete;

    const QList<ImageMetadataTagRef>& tags() const;
    bool isEmpty() const;

    // A deep copy that can be edited without touching this container.
    std::shared_ptr<ImageMetadata> mutableCopy() const;

    // Removes the top-level tag "prefix:name" (all tags with that path) and
    // its native entries. Removing a path that is not there is harmless.
    void removeTagWithPath(const QString& path);
    // The same for several paths at once, in one pass over the native data.
    void removeTagsWithPaths(const QStringList& paths);

    // Native data for the platform layer (defined in ImageMetadataNative.h).
    struct Native;
    Native& native();
    const Native& native() const;

    void appendTag(ImageMetadataTagRef tag);

private:
    QList<ImageMetadataTagRef> m_tags;
    std::unique_ptr<Native> m_native;
};

using ImageMetadataRef = std::shared_ptr<ImageMetadata>;
