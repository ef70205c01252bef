/*
 * Walks the JPEG marker segments or PNG chunks of a file and copies into a new buffer only those
 * the options keep. strip picks the walker from the file's signature and returns other bytes
 * unchanged. keepJpegSegment judges each APPn and comment segment by its marker and the signature
 * at the start of its payload, while stripJpeg copies scan data verbatim and stops at EOI, keeping
 * what follows only without everything. stripPng lets PngChunks split the file and applies rules
 * per chunk type and keyword. Both walkers return no value when the structure breaks.
 */
#include "platform/private/ImageLeftoverStripper.h"

#include "platform/private/PngChunks.h"

#include <cstring>

namespace {

quint8 byteAt(const QByteArray& bytes, qsizetype i)
{
    return static_cast<quint8>(bytes.at(i));
}

bool hasPrefix(const QByteArray& bytes, qsizetype at, qsizetype end, const char* signature, qsizetype length)
{
    // The length is checked before memcmp, so a short payload never causes a read past its end.
    return end - at >= length && std::memcmp(bytes.constData() + at, signature, static_cast<size_t>(length)) == 0;
}

// Each signature includes a trailing NUL where the identifier is NUL-terminated. sizeof − 1 drops
// only the literal's own terminator, so kExif is compared as 5 bytes. kAdobe has no NUL and
// matches as a prefix.
constexpr char kExif[] = "Exif\0";
constexpr char kXmp[] = "http://ns.adobe.com/xap/1.0/\0";
constexpr char kExtendedXmp[] = "http://ns.adobe.com/xmp/extension/\0";
constexpr char kJfif[] = "JFIF\0";
constexpr char kIcc[] = "ICC_PROFILE\0";
constexpr char kMpf[] = "MPF\0";
constexpr char kAdobe[] = "Adobe";

// Whether a JPEG segment (marker, payload from `at` to `end`) stays.
bool keepJpegSegment(quint8 marker, const QByteArray& bytes, qsizetype at, qsizetype end,
                     const ImageLeftoverStripper::Options& options)
{
    const auto is = [&](const char* signature, qsizetype length) {
        return hasPrefix(bytes, at, end, signature, length);
    };
    switch (marker) {
    case 0xE0:
        // APP0 goes only with everything, and a JFIF segment stays even then.
        return !options.everything || is(kJfif, sizeof kJfif - 1);
    // An Exif APP1 is judged by options.exif alone, not by everything.
    case 0xE1:
        if (is(kExif, sizeof kExif - 1))
            return !options.exif;
        if (is(kExtendedXmp, sizeof kExtendedXmp - 1))
            return !options.xmp && !options.extendedXmp && !options.everything;
        if (is(kXmp, sizeof kXmp - 1))
            return !options.xmp && !options.everything;
        return !options.everything;
    case 0xE2:
        // ICC segments go only with colorProfile, even when everything is set.
        if (is(kIcc, sizeof kIcc - 1))
            return !options.colorProfile;
        if (options.keepMpf && is(kMpf, sizeof kMpf - 1))
            return true;
        return !options.everything;
    case 0xEE:
        // The Adobe segment tells decoders how to convert the colours.
        return !options.everything || is(kAdobe, sizeof kAdobe - 1);
    case 0xFE:
        return !options.everything;
    default:
        // APP3 to APP15. APP14 is caught by its own case first.
        if (marker >= 0xE3 && marker <= 0xEF)
            return !options.everything;
        // Every other marker stays, such as tables and frame headers.
        return true;
    }
}

} // namespace

bool ImageLeftoverStripper::isJpeg(const QByteArray& bytes)
{
    // SOI (FF D8) followed by the 0xFF of the next marker.
    return bytes.size() >= 3 && byteAt(bytes, 0) == 0xFF && byteAt(bytes, 1) == 0xD8 && byteAt(bytes, 2) == 0xFF;
}

std::optional<QByteArray> ImageLeftoverStripper::strip(const QByteArray& bytes, const Options& options)
{
    if (isJpeg(bytes))
        return stripJpeg(bytes, options);
    if (PngChunks::isPng(bytes))
        return stripPng(bytes, options);
    return bytes;
}

std::optional<QByteArray> ImageLeftoverStripper::stripJpeg(const QByteArray& bytes, const Options& options)
{
    if (!isJpeg(bytes))
        return std::nullopt;
    const qsizetype size = bytes.size();
    QByteArray out;
    out.reserve(size);
    out.append(bytes.constData(), 2);
    qsizetype pos = 2;
    while (pos < size) {
        // Between segments, any byte other than a marker's 0xFF means the walk has lost its place.
        if (byteAt(bytes, pos) != 0xFF)
            return std::nullopt;
        // Fill bytes may precede a marker.
        while (pos + 1 < size && byteAt(bytes, pos + 1) == 0xFF)
            ++pos;
        if (pos + 1 >= size)
            return std::nullopt;
        const quint8 marker = byteAt(bytes, pos + 1);
        if (marker == 0xD9) {
            out.append(bytes.constData() + pos, 2);
            pos += 2;
            // Bytes after EOI are kept unless everything is set.
            if (!options.everything)
                out.append(bytes.constData() + pos, size - pos);
            return out;
        }
        // RSTn and TEM stand alone, with no length field.
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            out.append(bytes.constData() + pos, 2);
            pos += 2;
            continue;
        }
        if (pos + 4 > size)
            return std::nullopt;
        // A big-endian length that counts its own 2 bytes. For example, 0x0010 makes the segment
        // span pos to pos + 18.
        const qsizetype length = (qsizetype(byteAt(bytes, pos + 2)) << 8) | byteAt(bytes, pos + 3);
        const qsizetype end = pos + 2 + length;
        if (length < 2 || end > size)
            return std::nullopt;
        if (keepJpegSegment(marker, bytes, pos + 4, end, options))
            out.append(bytes.constData() + pos, end - pos);
        pos = end;
        // Only SOS is followed by entropy-coded data.
        if (marker != 0xDA)
            continue;
        // Entropy-coded data runs to the next marker that is neither a stuffed
        // zero nor a restart marker.
        qsizetype scan = pos;
        while (scan + 1 < size) {
            if (byteAt(bytes, scan) != 0xFF) {
                // Straight to the next 0xFF: the scan is most of the file.
                const char* data = bytes.constData();
                // The search stops at size − 1 so that scan + 1 is always a valid index.
                const void* hit = std::memchr(data + scan, 0xFF, static_cast<size_t>(size - 1 - scan));
                scan = hit ? static_cast<const char*>(hit) - data : size - 1;
                continue;
            }
            const quint8 next = byteAt(bytes, scan + 1);
            // Bytes below 0xC0 after 0xFF name no marker: damaged scan data, kept as it is.
            if (next >= 0xC0 && !(next >= 0xD0 && next <= 0xD7) && next != 0xFF)
                break;
            ++scan;
        }
        if (scan + 1 >= size) {
            // Truncated scan: keep what there is, there is no trailer to drop.
            out.append(bytes.constData() + pos, size - pos);
            return out;
        }
        out.append(bytes.constData() + pos, scan - pos);
        pos = scan;
    }
    // Running out of bytes without EOI returns what was copied.
    return out;
}

std::optional<QByteArray> ImageLeftoverStripper::stripPng(const QByteArray& bytes, const Options& options)
{
    const PngChunks png(bytes);
    // A malformed chunk structure gives no value instead of a partly copied file.
    if (png.malformed())
        return std::nullopt;
    QByteArray out;
    out.reserve(bytes.size());
    // The 8-byte PNG signature.
    out.append(bytes.constData(), 8);
    for (const PngChunks::Chunk& chunk : png.chunks()) {
        const QByteArrayView type = chunk.type;
        bool keep = true;
        // The rules run in order and later ones override earlier ones. Chunks that no rule names,
        // such as image data, keep the default and stay.
        if (chunk.isText() || type == "tIME" || type == "eXIf" || type == "caBX" || type == "dSIG")
            keep = !options.everything;
        if (type == "iTXt" && options.xmp && chunk.keyword() == "XML:com.adobe.xmp")
            keep = false;
        if (chunk.isText() && !options.pngTextKeywords.isEmpty()
            && options.pngTextKeywords.contains(chunk.keyword().toByteArray()))
            keep = false;
        // A keyword without text tells nothing worth keeping.
        if (chunk.hasEmptyText())
            keep = false;
        if (type == "eXIf" && options.pngExif)
            keep = false;
        if (type == "iCCP" && options.colorProfile)
            keep = false;
        if (keep)
            out.append(chunk.whole);
    }
    // Bytes after the last chunk stay unless everything is set.
    if (!options.everything)
        out.append(png.trailing());
    return out;
}
