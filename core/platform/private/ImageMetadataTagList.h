#pragma once

// Private to core/platform.

#include "platform/ImageMetadataTag.h"

#include <QHash>
#include <QList>
#include <QString>

#include <string>

// Collects the tags the property converters make, one per path: a second tag
// with the same path adds its native keys to the first; a native XMP tag
// replaces the value of a converted one.
class ImageMetadataTagList
{
public:
    void add(const ImageMetadataTagRef& tag, bool isNativeXmp);
    const QList<ImageMetadataTagRef>& tags() const { return m_order; }

    static ImageMetadataTagRef makeTag(const QString& prefix, const QString& name, ImageMetadataTag::Type type,
                                       const QString& text = QString());
    // A plain string value without a name (an array item, a structure field).
    static ImageMetadataTagRef makeText(const QString& text);
    // Native text may carry trailing NULs and padding.
    static std::string trimmed(std::string text);

private:
    QHash<QString, ImageMetadataTagRef> m_byPath;
    QList<ImageMetadataTagRef> m_order;
};
