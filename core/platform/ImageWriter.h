#pragma once

#include "platform/ImageMetadata.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Produces the cleaned bytes of an image file, never touching any file.
// Two ways: a lossless copy, where Exiv2 writes the metadata anew around the
// unchanged compressed data (libtiff rebuilds the page structure of TIFF
// files where Exiv2 cannot reach), and a re-encode through libvips for the
// colour-profile way and for types Exiv2 cannot write. On every way the
// orientation, resolution and pixel-dimension tags of the input survive.
// Library errors are caught here; a failure answers none with a reason that
// names no metadata value.
class ImageWriter
{
public:
    struct Options
    {
        bool excludeXMP = false;
        bool excludeGPS = false;
        // Replace the file's Exif / IPTC / XMP / comment with `replacement`
        // (an empty container when it is null).
        bool replaceMetadata = false;
        std::shared_ptr<const ImageMetadata> replacement;
        bool embedThumbnail = true;
        // Clear-all: also remove what Exiv2 leaves behind.
        bool clearAll = false;
        // Name patterns (wildcards) removed from later TIFF pages, which the
        // metadata containers cannot reach through Exiv2.
        QStringList laterPageKeys;
        // The metadata of the first image as ImageSource read it from the
        // same bytes, unedited: spares reading them once more.
        std::shared_ptr<const ImageMetadata> original;
    };

    // Everything goes: what the options of a clear-all are.
    static Options clearAllOptions();

    // Whether `bytes` are a box file (HEIF family, JPEG XL container, MP4
    // family) whose metadata boxes are rewritten without decoding anything.
    static bool rewritesBoxes(const QByteArray& bytes);
    // Whether the writer can produce a file of the type of `bytes` at all.
    static bool canWrite(const QByteArray& bytes);
    // Whether Exiv2 can rewrite the metadata without decoding the images.
    static bool canCopyLosslessly(const QByteArray& bytes);
    // Whether copyImage() leaves the coded image data as it is (Exiv2, the
    // HEIF box rewriter, the GIF block rewriter, an XMP sidecar's packet).
    static bool keepsImageData(const QByteArray& bytes);

    // The lossless copy (or, for types Exiv2 cannot write, a high-quality
    // re-encode that carries over only what the options keep).
    static std::optional<QByteArray> copyImage(const QByteArray& bytes, const Options& options,
                                               QString* reason = nullptr);
    // The colour-profile way: every image without colour profile and without
    // metadata but the orientation, resolution and pixel dimensions.
    static std::optional<QByteArray> reencodeWithoutProfile(const QByteArray& bytes, QString* reason = nullptr);
};
