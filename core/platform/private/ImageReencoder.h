#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Decodes every image of a file with libvips and encodes it again in the
// same format at high quality. The result carries no metadata but the
// orientation and the blobs given (Exif in the APP1 form "Exif\0\0…", an XMP
// packet); the colour profile only when asked to keep it.
class ImageReencoder
{
public:
    struct Blobs
    {
        QByteArray exif;
        QByteArray xmp;
        bool keepColorProfile = false;
    };

    // Whether libvips can load the bytes and save their format.
    static bool canReencode(const QByteArray& bytes);
    static std::optional<QByteArray> reencode(const QByteArray& bytes, const Blobs& blobs, QString* reason = nullptr);
};
