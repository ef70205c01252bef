#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

// Writes a TIFF file anew with libtiff, page by page: the compressed strips
// or tiles are copied unchanged, and of the tags only those that describe
// the picture (layout, compression, resolution, orientation, colour) are
// carried over, plus, when not everything goes, the descriptive text tags
// that no pattern names. Exiv2 only reaches the first page of a TIFF file;
// this reaches every page, and leaves no stale metadata bytes behind.
class TiffPageRebuilder
{
public:
    struct Options
    {
        bool everything = false; // drop every descriptive tag
        bool colorProfile = false; // drop the ICC profile too
        bool xmp = false; // drop the XMP packet
        QStringList namePatterns; // descriptive tags to drop (wildcards, any case)
    };

    static std::optional<QByteArray> rebuild(const QByteArray& bytes, const Options& options,
                                             QString* reason = nullptr);
    static int pageCount(const QByteArray& bytes);
};
