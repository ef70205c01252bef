/*
 * Parses a GIF into its top-level blocks and rewrites its metadata without decoding any image
 * data. walk finds the header, each image and extension block and the trailer. read pulls the
 * comments, the first XMP packet and the names of other application extensions out of that list,
 * and rewrite copies the file in runs while dropping or replacing blocks as the options say. Both
 * answer only for files whose blocks walk cleanly up to the trailer.
 */
#include "platform/GifBlockRewriter.h"

#include <vector>

namespace {

constexpr qsizetype kHeaderSize = 13; // signature, version, logical screen descriptor
constexpr quint8 kExtension = 0x21;
constexpr quint8 kImage = 0x2C;
constexpr quint8 kTrailer = 0x3B;
constexpr quint8 kComment = 0xFE;
constexpr quint8 kApplication = 0xFF;
constexpr qsizetype kApplicationIdSize = 11;

const char kXmpId[] = "XMP DataXMP";
// Kept: they change how the picture is shown, not who made it.
const char* const kShowingIds[] = {"NETSCAPE2.0", "ANIMEXTS1.0", "ICCRGBG1012"};

quint8 byteAt(const QByteArray& bytes, qsizetype i)
{
    return static_cast<quint8>(bytes.at(i));
}

// XMP in GIF is stored raw; this trailer leads a reader that takes the
// packet's bytes for sub-block lengths back to a block terminator.
QByteArray magicTrailer()
{
    QByteArray trailer;
    trailer.append(char(0x01));
    for (int value = 0xFF; value >= 0x01; --value)
        trailer.append(char(value));
    trailer.append(char(0x00));
    trailer.append(char(0x00));
    return trailer;
}

// One top-level block as the byte range [start, end), with end just past its terminator;
// applicationId is set only for application extensions.
struct Block
{
    enum class Kind
    {
        Image,
        Comment,
        Xmp,
        Application,
        Other
    };
    Kind kind = Kind::Other;
    qsizetype start = 0;
    qsizetype end = 0;
    QByteArray applicationId;
};

// A walk that failed has a non-empty error, and its blocks and trailer are then not to be used.
struct Walk
{
    std::vector<Block> blocks;
    qsizetype trailer = 0; // position of the trailer byte
    QString error;
};

// Skips a chain of sub-blocks from `pos`; answers the position after its
// terminator, or -1 when the chain runs past the end.
qsizetype skipSubBlocks(const QByteArray& bytes, qsizetype pos)
{
    // Each sub-block is a length byte followed by that many bytes, and a zero length ends the
    // chain: 03 a b c 00 from pos 0 answers 5. A length that jumps past the end leaves the loop,
    // and the answer is -1.
    const qsizetype size = bytes.size();
    while (pos < size) {
        const quint8 length = byteAt(bytes, pos);
        ++pos;
        if (length == 0)
            return pos;
        pos += length;
    }
    return -1;
}

qsizetype colorTableSize(quint8 packed)
{
    // With the table flag 0x80 set, the low three bits n give 2^(n+1) RGB entries: packed 0xF7
    // gives 3 x 256 = 768 bytes; without the flag there is no table.
    return (packed & 0x80) ? 3 * (qsizetype(1) << ((packed & 0x07) + 1)) : 0;
}

Walk walk(const QByteArray& bytes)
{
    Walk result;
    if (!GifBlockRewriter::isGif(bytes) || bytes.size() < kHeaderSize) {
        result.error = QStringLiteral("not a GIF file");
        return result;
    }
    const qsizetype size = bytes.size();
    // The global colour table, if there is one, follows the 13 header bytes; its flag and size sit
    // in the packed byte at offset 10.
    qsizetype pos = kHeaderSize + colorTableSize(byteAt(bytes, 10));
    const auto truncated = [&result] {
        result.error = QStringLiteral("a block runs past the end of the file");
        return result;
    };
    while (true) {
        if (pos >= size)
            return truncated();
        const quint8 introducer = byteAt(bytes, pos);
        if (introducer == kTrailer) {
            result.trailer = pos;
            return result;
        }
        Block block;
        block.start = pos;
        if (introducer == kImage) {
            if (size - pos < 11)
                return truncated();
            // Descriptor, local colour table, LZW minimum code size, data.
            const qsizetype data = pos + 10 + colorTableSize(byteAt(bytes, pos + 9)) + 1;
            // The data may start exactly at the end, which skipSubBlocks then reports as
            // truncated.
            const qsizetype end = data <= size ? skipSubBlocks(bytes, data) : -1;
            if (end < 0)
                return truncated();
            block.kind = Block::Kind::Image;
            block.end = end;
        } else if (introducer == kExtension) {
            if (size - pos < 3)
                return truncated();
            const quint8 label = byteAt(bytes, pos + 1);
            // The data of every extension, whatever its label, is a sub-block chain after the
            // label byte; labels other than comment and application stay Other and are never
            // dropped by rewrite.
            const qsizetype end = skipSubBlocks(bytes, pos + 2);
            if (end < 0)
                return truncated();
            block.end = end;
            if (label == kComment) {
                block.kind = Block::Kind::Comment;
            } else if (label == kApplication) {
                // The first sub-block of an application extension must hold exactly the 11-byte
                // identifier.
                if (byteAt(bytes, pos + 2) != kApplicationIdSize || size - pos < 3 + kApplicationIdSize) {
                    result.error = QStringLiteral("an application extension without identifier");
                    return result;
                }
                block.applicationId = bytes.mid(pos + 3, kApplicationIdSize);
                block.kind = block.applicationId == kXmpId ? Block::Kind::Xmp : Block::Kind::Application;
            }
        } else {
            result.error = QStringLiteral("an unknown block introducer");
            return result;
        }
        result.blocks.push_back(block);
        pos = block.end;
    }
}

bool showsPicture(const QByteArray& applicationId)
{
    for (const char* id : kShowingIds) {
        if (applicationId == id)
            return true;
    }
    return false;
}

// The sub-blocks' data joined, from `pos` up to the terminator.
QByteArray joinedSubBlocks(const QByteArray& bytes, qsizetype pos, qsizetype end)
{
    QByteArray data;
    while (pos < end) {
        const quint8 length = byteAt(bytes, pos);
        if (length == 0)
            break;
        data.append(bytes.constData() + pos + 1, length);
        pos += 1 + length;
    }
    return data;
}

QByteArray xmpPacket(const QByteArray& bytes, const Block& block)
{
    // The packet starts right after the identifier and runs raw up to the magic trailer.
    const qsizetype start = block.start + 3 + kApplicationIdSize;
    // block.end - 1 leaves out the final terminator byte, which is why the trailer compared
    // against is the magic trailer without its last zero.
    QByteArray raw = bytes.mid(start, block.end - 1 - start);
    static const QByteArray trailer = magicTrailer().chopped(1);
    if (raw.endsWith(trailer))
        raw.chop(trailer.size());
    // Anything after the last '>' is cut away, so bytes left between the packet and the terminator
    // do not stay in it; with no '>' at all the packet is empty.
    const qsizetype last = raw.lastIndexOf('>');
    return last < 0 ? QByteArray() : raw.left(last + 1);
}

QByteArray xmpExtension(const QByteArray& packet)
{
    QByteArray block;
    block.append(char(kExtension));
    block.append(char(kApplication));
    block.append(char(kApplicationIdSize));
    block.append(kXmpId, kApplicationIdSize);
    block.append(packet);
    block.append(magicTrailer());
    return block;
}

} // namespace

bool GifBlockRewriter::isGif(const QByteArray& bytes)
{
    return bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a");
}

std::optional<GifBlockRewriter::Contents> GifBlockRewriter::read(const QByteArray& bytes)
{
    const Walk walked = walk(bytes);
    if (!walked.error.isEmpty())
        return std::nullopt;
    Contents contents;
    for (const Block& block : walked.blocks) {
        switch (block.kind) {
        case Block::Kind::Comment:
            contents.comments.append(QString::fromLatin1(joinedSubBlocks(bytes, block.start + 2, block.end)));
            break;
        case Block::Kind::Xmp:
            // Only the first XMP block is read; later ones are ignored.
            if (contents.xmp.isEmpty())
                contents.xmp = xmpPacket(bytes, block);
            break;
        case Block::Kind::Application:
            if (!showsPicture(block.applicationId))
                contents.otherApplications.append(QString::fromLatin1(block.applicationId));
            break;
        default:
            break;
        }
    }
    contents.trailingData = walked.trailer + 1 < bytes.size();
    return contents;
}

GifBlockRewriter::Result GifBlockRewriter::rewrite(const QByteArray& bytes, const Options& options)
{
    Result result;
    const Walk walked = walk(bytes);
    if (!walked.error.isEmpty()) {
        result.reason = walked.error;
        return result;
    }
    QByteArray out;
    out.reserve(bytes.size());
    qsizetype copied = 0;
    // Blocks that stay are copied in runs; a replaced packet takes the place of the first one.
    const auto copyUpTo = [&](qsizetype pos) {
        // copied marks how far the input has been taken over; each call appends the pending run
        // [copied, pos).
        out.append(bytes.constData() + copied, pos - copied);
        copied = pos;
    };
    // An xmp option holding an empty packet still removes the existing XMP but writes none.
    const bool newXmp = options.xmp && !options.xmp->isEmpty();
    bool xmpWritten = false;
    for (const Block& block : walked.blocks) {
        bool drop = false;
        switch (block.kind) {
        case Block::Kind::Comment:
            drop = options.removeComments;
            break;
        case Block::Kind::Xmp:
            drop = options.xmp.has_value();
            break;
        case Block::Kind::Application:
            drop = options.removeEverythingElse && !showsPicture(block.applicationId);
            break;
        default:
            break;
        }
        // The new packet goes at the first existing XMP block or the first image, whichever comes
        // first in the file.
        const bool xmpHere = newXmp && !xmpWritten
            && (block.kind == Block::Kind::Xmp || block.kind == Block::Kind::Image);
        if (!drop && !xmpHere)
            continue;
        // Example: blocks Comment, Image, Xmp with removeComments and a new packet: the header is
        // copied, the comment skipped, the packet inserted before the image, and the old XMP block
        // skipped once the image has been copied.
        copyUpTo(block.start);
        if (xmpHere) {
            out.append(xmpExtension(*options.xmp));
            xmpWritten = true;
        }
        if (drop)
            copied = block.end;
    }
    // A file with no image and no XMP block gets the packet just before the trailer.
    if (newXmp && !xmpWritten) {
        copyUpTo(walked.trailer);
        out.append(xmpExtension(*options.xmp));
    }
    copyUpTo(walked.trailer + 1);
    // Bytes after the trailer survive unless removeEverythingElse is set.
    if (!options.removeEverythingElse)
        copyUpTo(bytes.size());
    result.bytes = out;
    return result;
}
