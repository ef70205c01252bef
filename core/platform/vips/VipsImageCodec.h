#pragma once

#include "platform/private/VipsApi.h"

// The libvips work of the platform layer, built into the module nixora-vips
// only: ImageReencoder, ImageTypes and Thumbnailer reach it through the
// table VipsModule loads. Library errors end here as false/none.
class VipsImageCodec
{
public:
    static bool initialise();
    static bool canReencode(const QByteArray& bytes);
    static std::optional<QByteArray> reencode(const QByteArray& bytes, const QByteArray& exif, const QByteArray& xmp,
                                              bool keepColorProfile, VipsApi::PixelCheck checkPixels, QString* reason);
    static QStringList saverSuffixes();
    static std::optional<QByteArray> pngThumbnail(const QString& path, int side);
};
