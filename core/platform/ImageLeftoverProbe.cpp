/*
 * Names the metadata left in an image that the tree does not already show, one name per kind, in
 * first-seen order. find picks the format by signature and hands the bytes to one helper: JPEG
 * segments are walked here, PNG chunks come from PngChunks, HEIF names from a trial rewrite with
 * every metadata item removed, and GIF blocks from GifBlockRewriter::read. Every helper collects
 * through add, so empty names and repeats never reach the list. A file none of them recognises, or
 * one its reader refuses, yields an empty list.
 */
#include "platform/ImageLeftoverProbe.h"

#include "platform/GifBlockRewriter.h"
#include "platform/HeifBoxRewriter.h"
#include "platform/MpfRewriter.h"
#include "platform/private/ImageLeftoverStripper.h"
#include "platform/private/PngChunks.h"

namespace {

// Unsigned, so byte 0xFF reads as 255 and shifted lengths are not sign-extended.
quint8 byteAt(const QByteArray& bytes, qsizetype i)
{
    return static_cast<quint8>(bytes.at(i));
}

// The length test comes first, so a signature longer than the segment fails instead of reading
// past `end`.
bool startsWith(const QByteArray& bytes, qsizetype at, qsizetype end, const char* signature, qsizetype length)
{
    return end - at >= length && bytes.mid(at, length) == QByteArray::fromRawData(signature, length);
}

// Whether a Photoshop segment holds anything but the IPTC record the tree shows.
bool photoshopBeyondIptc(const QByteArray& bytes, qsizetype at, qsizetype end)
{
    // The explicit NUL is part of the signature: sizeof is 15, and sizeof - 1 compares 14 bytes.
    static const char kSignature[] = "Photoshop 3.0\0";
    if (!startsWith(bytes, at, end, kSignature, sizeof kSignature - 1))
        return true;
    qsizetype pos = at + qsizetype(sizeof kSignature - 1);
    while (pos < end) {
        // Seven bytes cover the signature, the 2-byte id and the name length byte.
        if (end - pos < 7 || bytes.mid(pos, 4) != "8BIM")
            return true;
        const int id = (byteAt(bytes, pos + 4) << 8) | byteAt(bytes, pos + 5);
        const qsizetype nameLength = byteAt(bytes, pos + 6);
        // The name length byte plus the name is padded to an even count: length 0 puts the size at
        // pos + 8, length 3 at pos + 10.
        qsizetype next = pos + 6 + ((nameLength + 2) & ~qsizetype(1));
        if (end - next < 4)
            return true;
        const qsizetype size = (qsizetype(byteAt(bytes, next)) << 24) | (qsizetype(byteAt(bytes, next + 1)) << 16)
            | (qsizetype(byteAt(bytes, next + 2)) << 8) | qsizetype(byteAt(bytes, next + 3));
        next += 4;
        // Compared by subtraction, so a huge size cannot overflow `next + size`.
        if (size > end - next)
            return true;
        // Any resource id other than 0x0404 makes the segment a leftover.
        if (id != 0x0404)
            return true;
        // Data is padded to even too: size 5 moves on by 6 bytes.
        pos = next + size + (size & 1);
    }
    return false;
}

// `at` and `end` bound the segment payload. An empty name means the segment is already read into
// the tree or is not an APP or comment segment.
QString jpegSegmentName(quint8 marker, const QByteArray& bytes, qsizetype at, qsizetype end)
{
    const auto is = [&](const char* signature) {
        return startsWith(bytes, at, end, signature, qsizetype(qstrlen(signature)));
    };
    switch (marker) {
    case 0xFE:
        return QStringLiteral("Comment");
    case 0xE0:
        if (is("JFIF"))
            return QString();
        return is("JFXX") ? QStringLiteral("Thumbnail") : QStringLiteral("APP0 Data");
    case 0xE1:
        if (is("Exif") || is("http://ns.adobe.com/xap/1.0/"))
            return QString();
        return is("http://ns.adobe.com/xmp/extension/") ? QStringLiteral("Extended XMP") : QStringLiteral("APP1 Data");
    case 0xE2:
        if (is("ICC_PROFILE"))
            return QString();
        if (is("FPXR"))
            return QStringLiteral("FlashPix Data");
        return is("MPF") ? QStringLiteral("Multi-Picture Info") : QStringLiteral("APP2 Data");
    case 0xEC:
        if (is("Ducky"))
            return QStringLiteral("Ducky");
        return QStringLiteral("Picture Info");
    case 0xED:
        return photoshopBeyondIptc(bytes, at, end) ? QStringLiteral("Photoshop Data") : QString();
    case 0xEE:
        return is("Adobe") ? QString() : QStringLiteral("APP14 Data");
    default:
        // 0xE5 gives "APP5 Data"; 0xEC to 0xEE never reach here.
        if (marker >= 0xE3 && marker <= 0xEF)
            return QStringLiteral("APP%1 Data").arg(marker - 0xE0);
        return QString();
    }
}

void add(QStringList& names, const QString& name)
{
    if (!name.isEmpty() && !names.contains(name))
        names.append(name);
}

QStringList jpegSegmentLeftovers(const QByteArray& bytes)
{
    QStringList names;
    const qsizetype size = bytes.size();
    // Starts after the 2-byte start-of-image marker.
    qsizetype pos = 2;
    while (pos + 1 < size) {
        // Anything but a marker here ends the walk, keeping the names found so far.
        if (byteAt(bytes, pos) != 0xFF)
            return names;
        const quint8 marker = byteAt(bytes, pos + 1);
        // A fill byte before a marker is skipped one at a time.
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        // Any byte after the end-of-image marker counts as trailing data.
        if (marker == 0xD9) {
            if (pos + 2 < size)
                add(names, QStringLiteral("Trailing Data"));
            return names;
        }
        // Restart markers and TEM carry no length field.
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            pos += 2;
            continue;
        }
        if (pos + 4 > size)
            return names;
        // The length counts its own two bytes, so the payload runs from pos + 4 to pos + 2 +
        // length; length 2 is an empty payload.
        const qsizetype length = (qsizetype(byteAt(bytes, pos + 2)) << 8) | byteAt(bytes, pos + 3);
        if (length < 2 || pos + 2 + length > size)
            return names;
        add(names, jpegSegmentName(marker, bytes, pos + 4, pos + 2 + length));
        pos += 2 + length;
        if (marker != 0xDA)
            continue;
        // Entropy-coded data runs to the next real marker.
        while (pos + 1 < size) {
            const qsizetype hit = bytes.indexOf(char(0xFF), pos);
            if (hit < 0 || hit + 1 >= size)
                return names;
            const quint8 next = byteAt(bytes, hit + 1);
            // A stuffed 0x00, restart markers and fill bytes stay inside the scan; any other
            // marker ends it, and pos is left on its 0xFF for the outer loop.
            if (next >= 0xC0 && !(next >= 0xD0 && next <= 0xD7) && next != 0xFF) {
                pos = hit;
                break;
            }
            pos = hit + 1;
        }
    }
    return names;
}

QStringList jpegLeftovers(const QByteArray& bytes)
{
    QStringList names = jpegSegmentLeftovers(bytes);
    // The images of a multi-picture file and their index stay; their own
    // metadata is read into the tree.
    if (const auto split = MpfRewriter::split(bytes)) {
        names.removeAll(QStringLiteral("Multi-Picture Info"));
        // Otherwise the appended images, which follow the first end-of-image marker, would be
        // reported as trailing data.
        if (split->trailing.isEmpty())
            names.removeAll(QStringLiteral("Trailing Data"));
    }
    return names;
}

QStringList pngLeftovers(const QByteArray& bytes)
{
    QStringList names;
    const PngChunks png(bytes);
    for (const PngChunks::Chunk& chunk : png.chunks()) {
        if (chunk.isText()) {
            // A text chunk the tree cannot decode is listed under its own keyword, taken from the
            // file.
            if (!PngChunks::exiv2DecodesKeyword(chunk.keyword()))
                add(names, QString::fromLatin1(chunk.keyword()));
        } else if (chunk.type == "tIME") {
            add(names, QStringLiteral("Modification Time"));
        } else if (chunk.type == "caBX") {
            add(names, QStringLiteral("Content Credentials"));
        } else if (chunk.type == "dSIG") {
            add(names, QStringLiteral("Digital Signature"));
        }
    }
    if (!png.trailing().isEmpty())
        add(names, QStringLiteral("Trailing Data"));
    return names;
}

QStringList heifLeftovers(const QByteArray& bytes)
{
    // A trial run: only the removed list is used. That list is set only once the rewrite is
    // accepted, so a refused file lists nothing.
    HeifBoxRewriter::Options options;
    options.removeAllMetadata = true;
    QStringList names = HeifBoxRewriter::rewrite(bytes, options).removed;
    // Exif and XMP items are read into the tree.
    names.removeAll(QStringLiteral("Exif"));
    names.removeAll(QStringLiteral("XMP"));
    return names;
}

QStringList gifLeftovers(const QByteArray& bytes)
{
    QStringList names;
    const auto contents = GifBlockRewriter::read(bytes);
    if (!contents)
        return names;
    // Comments and XMP are read into the tree.
    for (const QString& application : contents->otherApplications)
        add(names, QStringLiteral("Application Data (") + application.trimmed() + QLatin1Char(')'));
    if (contents->trailingData)
        add(names, QStringLiteral("Trailing Data"));
    return names;
}

} // namespace

QStringList ImageLeftoverProbe::find(const QByteArray& bytes)
{
    if (ImageLeftoverStripper::isJpeg(bytes))
        return jpegLeftovers(bytes);
    if (PngChunks::isPng(bytes))
        return pngLeftovers(bytes);
    if (HeifBoxRewriter::isHeifFamily(bytes))
        return heifLeftovers(bytes);
    if (GifBlockRewriter::isGif(bytes))
        return gifLeftovers(bytes);
    // Any other format answers an empty list, the same as a file with no leftovers.
    return {};
}
