#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>

// Private to core/platform: what the module nixora-vips (the only code that
// links libvips, loaded when a file first needs it) offers, as one table of
// functions that its single entry point answers. The module and the loader
// are built from this header in the same build; the stamp and the size keep
// a module of another build out.
struct VipsApi
{
    // Raise with every change to this table or to what its functions mean.
    static constexpr int kVersion = 2;
    static constexpr const char* kEntryPoint = "nixora_vips_api";

    // These two stay first in every version: they are read before the rest is trusted.
    const char* stamp; // stampFor(NIXORA_VERSION, kVersion)
    std::size_t size; // sizeof(VipsApi)

    // Starts libvips; false when it cannot start.
    bool (*initialise)();

    // ImageReencoder's work: a message for the user when the decoded image
    // would be too large (ResourceLimits::checkDecodedPixels).
    using PixelCheck = std::optional<QString> (*)(qint64 width, qint64 height);
    bool (*canReencode)(const QByteArray& bytes);
    std::optional<QByteArray> (*reencode)(const QByteArray& bytes, const QByteArray& exif, const QByteArray& xmp,
                                          bool keepColorProfile, PixelCheck checkPixels, QString* reason);

    // The suffixes of every saver, lower case without the dot, each once.
    QStringList (*saverSuffixes)();

    // A PNG that fits in side x side pixels; none when the file cannot be decoded.
    std::optional<QByteArray> (*pngThumbnail)(const QString& path, int side);

    static QByteArray stampFor(const char* projectVersion, int version)
    {
        return QByteArray("nixora-vips ") + projectVersion + " api " + QByteArray::number(version);
    }
};

using VipsApiEntry = const VipsApi* (*)();
