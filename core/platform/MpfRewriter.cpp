/*
 * Finds the MP index of a multi-picture JPEG and uses it to cut the file into its images or to
 * rebuild it. findIndex walks the primary image's marker segments up to the first scan, finds the
 * APP2 segment that begins with "MPF\0", checks its TIFF-style header and IFD, and reports where
 * the MP Entry list lies and how many 16-byte entries it holds. split reads entries 1 onward and
 * requires each secondary to begin where the previous one ended. join keeps the primary's bytes
 * and overwrites only the size and offset words of every entry, then appends the secondaries.
 * Index offsets count from the TIFF header, so every position passes through tiffStart.
 */
#include "platform/MpfRewriter.h"

#include <cstring>

namespace {

constexpr quint16 kMpEntryTag = 0xB002;
constexpr quint16 kUndefinedType = 7;
// Each MP Entry is 16 bytes; split and join use its size at byte 4 and its offset at byte 8.
constexpr qsizetype kEntrySize = 16;
// A larger declared image count refuses the file.
constexpr quint32 kMaxImages = 256;

// Goes through at(), so i must lie inside the array; callers check the range first.
quint8 byteAt(const QByteArray& bytes, qsizetype i)
{
    return static_cast<quint8>(bytes.at(i));
}

// Where findIndex found the entry list: tiffStart is the byte after "MPF\0", entries is an
// absolute position in the file, count is the number of 16-byte entries, and little is true when
// the header said "II".
struct Index
{
    qsizetype tiffStart = 0; // offsets of the index count from here
    bool little = false;
    qsizetype entries = 0; // position of the first MP Entry
    quint32 count = 0;
};

// Builds an unsigned value from width bytes (at most 4) in either byte order; e.g. bytes 12 34
// with width 2 give 0x3412 little-endian and 0x1234 big-endian.
quint32 read(const QByteArray& bytes, qsizetype at, int width, bool little)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i) {
        const quint32 b = byteAt(bytes, at + i);
        value |= little ? b << (8 * i) : b << (8 * (width - 1 - i));
    }
    return value;
}

// Writes four bytes in place, so the array must already hold at least at + 4 bytes.
void write32(QByteArray& bytes, qsizetype at, quint32 value, bool little)
{
    for (int i = 0; i < 4; ++i) {
        const int shift = little ? 8 * i : 8 * (3 - i);
        bytes[at + i] = static_cast<char>((value >> shift) & 0xff);
    }
}

// The MP index of the primary image: the APP2 "MPF" segment before the first scan.
std::optional<Index> findIndex(const QByteArray& bytes, QString& reason)
{
    const qsizetype size = bytes.size();
    // A JPEG starts with the SOI marker FF D8; anything shorter than one segment header is
    // refused.
    if (size < 4 || byteAt(bytes, 0) != 0xFF || byteAt(bytes, 1) != 0xD8) {
        reason = QStringLiteral("not a JPEG file");
        return std::nullopt;
    }
    qsizetype pos = 2;
    // Each segment is FF, a marker byte and a two-byte big-endian length that counts itself but
    // not the marker.
    while (pos + 4 <= size) {
        if (byteAt(bytes, pos) != 0xFF)
            break;
        const quint8 marker = byteAt(bytes, pos + 1);
        // Fill bytes: each extra FF before a marker is skipped one at a time.
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        // Stopping at start of scan or end of image keeps the search in the primary's header, so
        // an MPF segment inside a secondary is never taken.
        if (marker == 0xDA || marker == 0xD9)
            break;
        const qsizetype length = (qsizetype(byteAt(bytes, pos + 2)) << 8) | byteAt(bytes, pos + 3);
        const qsizetype start = pos + 4;
        // e.g. pos 2 and length 16: the payload runs from 6 to 18, and the next segment starts at
        // 18.
        const qsizetype end = pos + 2 + length;
        // A length below 2 cannot even cover itself; a segment running past the file ends the walk
        // as if there were no index.
        if (length < 2 || end > size)
            break;
        // Twelve payload bytes are needed: four for the identifier and eight for the TIFF header.
        if (marker == 0xE2 && end - start >= 12 && std::memcmp(bytes.constData() + start, "MPF\0", 4) == 0) {
            Index index;
            index.tiffStart = start + 4;
            const QByteArray order = bytes.mid(index.tiffStart, 4);
            // The TIFF header is "II" followed by 42 little-endian, or "MM" followed by 42
            // big-endian.
            if (order != QByteArray("II*\0", 4) && order != QByteArray("MM\0*", 4)) {
                reason = QStringLiteral("the multi-picture index has no valid header");
                return std::nullopt;
            }
            index.little = order.startsWith("II");
            // The first IFD offset is relative to tiffStart; it must lie past the 8-byte header
            // and leave room for the 2-byte field count inside the segment.
            const qsizetype ifd = index.tiffStart + qsizetype(read(bytes, index.tiffStart + 4, 4, index.little));
            if (ifd < index.tiffStart + 8 || ifd + 2 > end) {
                reason = QStringLiteral("the multi-picture index points outside its segment");
                return std::nullopt;
            }
            const quint32 fields = read(bytes, ifd, 2, index.little);
            // Each IFD field is 12 bytes: tag, type, count, then value or offset.
            if (ifd + 2 + qsizetype(fields) * 12 > end) {
                reason = QStringLiteral("the multi-picture index is cut short");
                return std::nullopt;
            }
            for (quint32 f = 0; f < fields; ++f) {
                const qsizetype field = ifd + 2 + qsizetype(f) * 12;
                if (read(bytes, field, 2, index.little) != kMpEntryTag)
                    continue;
                const quint32 type = read(bytes, field + 2, 2, index.little);
                const quint32 count = read(bytes, field + 4, 4, index.little);
                const qsizetype entries = index.tiffStart + qsizetype(read(bytes, field + 8, 4, index.little));
                // The list must be of type UNDEFINED, hold a whole, nonzero number of entries (at
                // most kMaxImages) and lie wholly inside the segment, so later entry reads need no
                // further bounds checks.
                if (type != kUndefinedType || count % kEntrySize != 0 || count == 0 || count / kEntrySize > kMaxImages
                    || entries < index.tiffStart + 8 || entries + qsizetype(count) > end) {
                    reason = QStringLiteral("the multi-picture entry list does not fit its segment");
                    return std::nullopt;
                }
                index.entries = entries;
                index.count = count / kEntrySize;
                return index;
            }
            // Reached when no field carries kMpEntryTag.
            reason = QStringLiteral("the multi-picture index has no entry list");
            return std::nullopt;
        }
        pos = end;
    }
    // Also reached when the walk breaks on a malformed segment.
    reason = QStringLiteral("no multi-picture index");
    return std::nullopt;
}

void setReason(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
}

} // namespace

bool MpfRewriter::hasSecondaryImages(const QByteArray& bytes)
{
    QString reason;
    // The two reasons compared below are the ones findIndex gives when there is no index at all;
    // any other failure means a damaged index was found.
    const std::optional<Index> index = findIndex(bytes, reason);
    // A damaged index counts: such a file is refused rather than cut after its first image.
    return index ? index->count > 1
                 : reason != QLatin1String("no multi-picture index") && reason != QLatin1String("not a JPEG file");
}

// Entry 0 is the primary and is skipped; primary becomes every byte before the first secondary, so
// it keeps the MPF segment.
std::optional<MpfRewriter::Split> MpfRewriter::split(const QByteArray& bytes, QString* reason)
{
    QString why;
    const std::optional<Index> index = findIndex(bytes, why);
    if (!index) {
        setReason(reason, why);
        return std::nullopt;
    }
    if (index->count < 2) {
        setReason(reason, QStringLiteral("the multi-picture index names no secondary image"));
        return std::nullopt;
    }
    Split split;
    qsizetype next = -1; // where the next secondary must start
    for (quint32 i = 1; i < index->count; ++i) {
        const qsizetype entry = index->entries + qsizetype(i) * kEntrySize;
        // The size is held in qsizetype, so start + size cannot wrap.
        const qsizetype size = read(bytes, entry + 4, 4, index->little);
        const quint32 offset = read(bytes, entry + 8, 4, index->little);
        const qsizetype start = index->tiffStart + qsizetype(offset);
        // Offset 0 belongs to the primary. A secondary with offset 0, with fewer than 4 bytes for
        // SOI, or running past the file is refused; the size test uses a subtraction so that it
        // cannot overflow.
        if (offset == 0 || size < 4 || start > bytes.size() || size > bytes.size() - start) {
            setReason(reason, QStringLiteral("a multi-picture entry points outside the file"));
            return std::nullopt;
        }
        // The first secondary fixes where the primary ends; each later one must start exactly
        // where the previous ended, e.g. start 5000 with size 3000 requires the next at 8000.
        if (next < 0) {
            split.primary = bytes.left(start);
        } else if (start != next) {
            setReason(reason, QStringLiteral("the multi-picture images are not stored one after another"));
            return std::nullopt;
        }
        // start + 1 is in range because a size of at least 4 fits after start.
        if (byteAt(bytes, start) != 0xFF || byteAt(bytes, start + 1) != 0xD8) {
            setReason(reason, QStringLiteral("a multi-picture entry points at no JPEG image"));
            return std::nullopt;
        }
        split.secondaries.push_back(bytes.mid(start, size));
        next = start + size;
    }
    // The index itself must lie in the primary image.
    if (index->entries + qsizetype(index->count) * kEntrySize > split.primary.size()) {
        setReason(reason, QStringLiteral("the multi-picture index overlaps a secondary image"));
        return std::nullopt;
    }
    // Bytes after the last image go to trailing; join does not take them.
    split.trailing = bytes.mid(next);
    return split;
}

// The index is looked up again in the given primary, whose segments may differ from those of the
// file that was split.
std::optional<QByteArray> MpfRewriter::join(const QByteArray& primary, const std::vector<QByteArray>& secondaries,
                                            QString* reason)
{
    QString why;
    const std::optional<Index> index = findIndex(primary, why);
    if (!index) {
        setReason(reason, why);
        return std::nullopt;
    }
    if (index->count != secondaries.size() + 1) {
        setReason(reason, QStringLiteral("the multi-picture index names another number of images"));
        return std::nullopt;
    }
    QByteArray out = primary;
    qsizetype total = primary.size();
    for (const QByteArray& secondary : secondaries)
        total += secondary.size();
    // Sizes and offsets are 32-bit words, so the whole output must fit in 0xffffffff bytes.
    if (total > qsizetype(0xffffffffu)) {
        setReason(reason, QStringLiteral("the images are too large for a multi-picture index"));
        return std::nullopt;
    }
    // Entry 0 describes the primary: its own size and offset 0.
    write32(out, index->entries + 4, quint32(primary.size()), index->little);
    write32(out, index->entries + 8, 0, index->little);
    qsizetype pos = primary.size();
    for (size_t i = 0; i < secondaries.size(); ++i) {
        const qsizetype entry = index->entries + qsizetype(i + 1) * kEntrySize;
        write32(out, entry + 4, quint32(secondaries[i].size()), index->little);
        // Offsets are stored relative to tiffStart; e.g. with tiffStart 30 and a 4000-byte
        // primary, the first secondary is written with offset 3970.
        write32(out, entry + 8, quint32(pos - index->tiffStart), index->little);
        pos += secondaries[i].size();
    }
    // The entries lie inside the primary's bytes, so they are rewritten in out before the
    // secondaries are appended.
    out.reserve(total);
    for (const QByteArray& secondary : secondaries)
        out.append(secondary);
    return out;
}
