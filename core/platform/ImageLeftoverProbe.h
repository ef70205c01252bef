#pragma once

#include <QByteArray>
#include <QStringList>

// Names, readable by users, of the metadata a clear-all removes although the
// property tree does not show it: JPEG comments and APPn segments outside
// Exif / XMP / ICC / JFIF / Adobe (picture info, JFXX thumbnails, FlashPix and
// multi-picture data, Photoshop resources other than IPTC, vendor segments),
// PNG text and time chunks, bytes after the end of the image, and HEIF
// metadata items other than Exif and XMP. Only the structure is walked.
class ImageLeftoverProbe
{
public:
    // Each name once, in the order found; empty for other formats and for
    // files whose structure cannot be walked.
    static QStringList find(const QByteArray& bytes);
};
