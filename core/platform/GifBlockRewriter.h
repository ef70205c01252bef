#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Reads and removes the metadata blocks of a GIF file without decoding it:
// comment extensions, the XMP application extension and other application
// extensions, and bytes after the trailer. Graphic control, plain text and
// image blocks (descriptor, colour table, LZW data) are copied byte for byte,
// so frames, palettes and timing stay as they were. The looping extensions
// (NETSCAPE2.0, ANIMEXTS1.0) and the ICC profile extension stay too: they
// change how the picture is shown, not who made it.
//
// Strict on purpose: a block that runs past the end of the data, an unknown
// introducer or a missing trailer refuses the file. Bytes in, bytes out; no
// file is touched and nothing throws.
class GifBlockRewriter
{
public:
    struct Contents
    {
        // The text of every comment extension, in file order.
        QStringList comments;
        // The XMP packet, without the GIF framing; empty when there is none.
        QByteArray xmp;
        // Identifiers of the application extensions that carry neither XMP
        // nor anything needed to show the picture.
        QStringList otherApplications;
        bool trailingData = false;
    };

    struct Options
    {
        bool removeComments = false;
        // None: the XMP extension stays as it is; empty: it goes; otherwise
        // its packet is replaced (or added before the first image).
        std::optional<QByteArray> xmp;
        // Other application extensions and data after the trailer.
        bool removeEverythingElse = false;
    };

    struct Result
    {
        std::optional<QByteArray> bytes;
        // Why the file was refused; never holds a metadata value.
        QString reason;
    };

    static bool isGif(const QByteArray& bytes);

    // None when the file cannot be walked.
    static std::optional<Contents> read(const QByteArray& bytes);
    static Result rewrite(const QByteArray& bytes, const Options& options);
};
