#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Removes the metadata boxes of a JPEG XL container (`Exif`, `xml `, `jumb`
// and their Brotli-compressed `brob` forms) and edits the Exif box in place
// when only some keys go. The codestream boxes (`jxlc`, `jxlp`) are copied
// byte for byte and stay in their order; a bare codestream carries no
// metadata and is answered as it is. Strict: a box that does not fit its
// parent refuses the file. Bytes in, bytes out; nothing throws.
class JxlBoxRewriter
{
public:
    struct Options
    {
        // Exif, XMP and JUMBF (content credentials) go.
        bool removeAllMetadata = false;
        bool removeXmp = false;
        // Called with the TIFF data of an Exif box that stays; answers the
        // new TIFF data (empty: the box goes) or none to keep it.
        std::function<std::optional<QByteArray>(const QByteArray& tiff)> editExif;
        // The same for the packet of an XMP box that stays.
        std::function<std::optional<QByteArray>(const QByteArray& packet)> editXmp;
    };

    struct Result
    {
        // The new file (the input when nothing matched), or none when refused.
        std::optional<QByteArray> bytes;
        // Why it was refused; never holds a metadata value.
        QString reason;
        // Readable names of what was removed ("Exif", "XMP", "JUMBF", ...).
        QStringList removed;
    };

    // Whether `bytes` start with the JPEG XL container signature.
    static bool isJxlContainer(const QByteArray& bytes);
    // The entry point, also for fuzzing.
    static Result rewrite(const QByteArray& bytes, const Options& options);
};
