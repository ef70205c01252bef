#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Removes metadata items from a HEIF-family file (HEIC, HEIF, AVIF) without
// decoding anything: the item boxes of `meta` (iinf, iloc, iref, ipma, idat)
// are rebuilt, the bytes of removed items are cut out of `mdat`/`idat`, and
// the offsets of everything that remains are rewritten. Coded images, grids,
// thumbnails and auxiliary images keep their bytes and their properties.
//
// Strict on purpose: every length and offset is checked against the data,
// and a structure it does not fully understand (image sequences, item data
// outside `mdat`/`idat`, shared extents, references to a removed item, ...)
// is refused with a reason; the caller then leaves the file as it is.
// Top-level boxes it does not know are copied as they are (item data inside
// one is refused); Samsung's `sefd` trailer, which holds nothing but capture
// information, goes with the metadata items.
// Bytes in, bytes out; no file is touched and nothing throws.
class HeifBoxRewriter
{
public:
    struct Options
    {
        // Every descriptive item of a shown image goes: Exif, XMP, IPTC and
        // any other item that describes one (`cdsc`). Items that describe an
        // auxiliary image (a depth map's calibration, a gain map's version)
        // stay unless they carry descriptive fields.
        bool removeAllMetadata = false;
        // XMP items go.
        bool removeXmp = false;
        // `colr` properties that hold an ICC profile go.
        bool removeColorProfiles = false;
        // Called with the TIFF data of each Exif item that stays, and whether
        // it describes the primary image; answers the new TIFF data (empty:
        // the item goes) or none to keep the item as it is.
        std::function<std::optional<QByteArray>(const QByteArray& tiff, bool primary)> editExif;
        // The same for the packet of each XMP item that stays.
        std::function<std::optional<QByteArray>(const QByteArray& packet, bool primary)> editXmp;
    };

    struct Result
    {
        // The new file, or none when the file was refused.
        std::optional<QByteArray> bytes;
        // Why it was refused; never holds a metadata value.
        QString reason;
        // Readable names of what was removed ("Exif", "XMP", "IPTC", "ICC Profile", ...).
        QStringList removed;
    };

    // Whether `bytes` start with an ISO base media `ftyp` box of a HEIF or AVIF brand.
    static bool isHeifFamily(const QByteArray& bytes);

    // The entry point, also for fuzzing: the cleaned file or a reason. The
    // result is parsed again and checked with libheif (same images, same
    // sizes, same auxiliary images) before it is answered.
    static Result rewrite(const QByteArray& bytes, const Options& options);
};
