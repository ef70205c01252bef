/*
 * Hands each check and re-encode to the libvips module; when that module is not loaded, nothing
 * can be re-encoded.
 */
#include "platform/private/ImageReencoder.h"
#include "platform/private/VipsModule.h"

#include "platform/ResourceLimits.h"

bool ImageReencoder::canReencode(const QByteArray& bytes)
{
    const VipsApi* vips = VipsModule::api();
    return vips && vips->canReencode(bytes);
}

std::optional<QByteArray> ImageReencoder::reencode(const QByteArray& bytes, const Blobs& blobs, QString* reason)
{
    const VipsApi* vips = VipsModule::api();
    if (!vips) {
        if (reason)
            *reason = QStringLiteral("libvips is not available");
        return std::nullopt;
    }
    // ResourceLimits::checkDecodedPixels is passed to the module as its decoded-pixel check.
    return vips->reencode(bytes, blobs.exif, blobs.xmp, blobs.keepColorProfile, &ResourceLimits::checkDecodedPixels,
                          reason);
}
