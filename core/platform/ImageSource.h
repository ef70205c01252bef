#pragma once

#include "platform/ImageMetadata.h"

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

// A readable image file: how many images it holds, its type, and per image
// the metadata container and a property dictionary ("ProfileName",
// "Orientation", "PixelWidth", "PixelHeight", …). Errors from the libraries
// never escape: open() answers none for a file that is no readable image.
class ImageSource
{
public:
    static std::unique_ptr<ImageSource> open(const QString& path);
    // Same, from bytes already in memory (the file's path is only used for messages).
    static std::unique_ptr<ImageSource> openData(const QByteArray& bytes, const QString& path);
    ~ImageSource();

    int count() const;
    // A MIME-style type identifier ("image/jpeg", "image/heif", …); none when unknown.
    std::optional<QString> typeIdentifier() const;
    // Metadata container of image `index`; none when it cannot be read.
    ImageMetadataRef metadataAtIndex(int index) const;
    std::optional<QVariantMap> propertiesAtIndex(int index) const;

    struct Impl;

private:
    explicit ImageSource(std::unique_ptr<Impl> impl);
    // `multiPicture`: the secondary images of a multi-picture JPEG are images
    // of the source too (not looked for inside a secondary image).
    static std::unique_ptr<ImageSource> openData(const QByteArray& bytes, const QString& path, bool multiPicture);
    std::unique_ptr<Impl> d;
};
