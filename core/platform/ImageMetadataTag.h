#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

// One tag of an image metadata container, named the XMP way (prefix:name).
// Scalars carry text; arrays carry element tags; structures carry named field
// tags in their order. `nativeKeys` are the Exiv2 keys (Exif.*, Iptc.*,
// Xmp.*, or pseudo keys for data Exiv2 has no key for) that the tag stands
// for: removing the tag from its container removes exactly those entries.
class ImageMetadataTag
{
public:
    enum class Type
    {
        Invalid = -1,
        Default = 0,
        String = 1,
        ArrayUnordered = 2,
        ArrayOrdered = 3,
        ArrayAlternate = 4,
        AlternateText = 5,
        Structure = 6,
    };

    QString prefix;
    QString name;
    Type type = Type::Default;
    QString text;
    QList<std::shared_ptr<ImageMetadataTag>> elements;
    QList<std::pair<QString, std::shared_ptr<ImageMetadataTag>>> fields;
    QStringList nativeKeys;

    bool isArray() const
    {
        return type == Type::ArrayUnordered || type == Type::ArrayOrdered || type == Type::ArrayAlternate
            || type == Type::AlternateText;
    }

    // The platform's textual description of the tag's own value.
    QString valueDescription() const;
};

using ImageMetadataTagRef = std::shared_ptr<ImageMetadataTag>;
