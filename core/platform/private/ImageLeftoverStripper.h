#pragma once

#include <QByteArray>
#include <QSet>

#include <optional>

// Removes the metadata that Exiv2 leaves in a file when it rewrites its
// Exif / IPTC / XMP: Extended XMP and other APPn segments, JPEG comments,
// MPF / FlashPix data, bytes after the end of the image, PNG text, time and
// eXIf chunks, and PNG text chunks without text on every way. Only the marker or chunk structure is walked; compressed
// image data is copied unchanged. Formats other than JPEG and PNG pass unchanged.
class ImageLeftoverStripper
{
public:
    struct Options
    {
        bool xmp = false; // standard and Extended XMP
        bool extendedXmp = false; // Extended XMP only, when the main packet is written anew
        bool everything = false; // every leftover listed above
        bool exif = false; // the Exif segment, which is otherwise Exiv2's to rewrite
        bool colorProfile = false; // ICC profile segments / iCCP
        bool pngExif = false; // PNG eXIf chunk (its content is rewritten elsewhere)
        bool keepMpf = false; // the APP2 "MPF" segment of a multi-picture JPEG stays in every case
        QSet<QByteArray> pngTextKeywords; // PNG text chunks to drop, by keyword
    };

    // The stripped bytes; none when the file's structure cannot be walked.
    static std::optional<QByteArray> strip(const QByteArray& bytes, const Options& options);
    static std::optional<QByteArray> stripJpeg(const QByteArray& bytes, const Options& options);
    static std::optional<QByteArray> stripPng(const QByteArray& bytes, const Options& options);

    static bool isJpeg(const QByteArray& bytes);
};
