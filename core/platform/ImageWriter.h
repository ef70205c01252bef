#pragma once

#include "platform/WritePlan.h"

#include <QByteArray>
#include <QString>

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
    // The way a clean took.
    enum class Way
    {
        // The writer cannot produce a file of this type.
        none,
        // The coded image data keeps its bytes.
        copy,
        // A high-quality re-encode: the type has no lossless way.
        reencode,
        // The colour-profile way.
        dropProfile,
    };
    struct Result
    {
        Way way = Way::none;
        std::optional<QByteArray> bytes;
        // Why there are no bytes; names no metadata value.
        QString reason;
    };

    // The cleaned bytes, by the way the plan and the type of `bytes` call for.
    static Result write(const QByteArray& bytes, const WritePlan& plan);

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
    static std::optional<QByteArray> copyImage(const QByteArray& bytes, const WritePlan& plan,
                                               QString* reason = nullptr);
    // The colour-profile way: every image without colour profile and without
    // metadata but the orientation, resolution and pixel dimensions.
    static std::optional<QByteArray> reencodeWithoutProfile(const QByteArray& bytes, QString* reason = nullptr);
};
