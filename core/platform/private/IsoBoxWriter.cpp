/*
 * Builds ISO base media box bytes. Sizes and fields are written big-endian, and a box switches to
 * the 16-byte header with a 64-bit size when its size would not fit 32 bits.
 */
#include "platform/private/IsoBoxWriter.h"

void IsoBoxWriter::put(QByteArray& out, std::uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
}

QByteArray IsoBoxWriter::box(const QByteArray& type, const QByteArray& payload, bool largeSize)
{
    QByteArray out;
    // With the large header, the size field is 1 and the 64-bit size counts the 16 header bytes: a
    // 10-byte payload gives size 26.
    if (largeSize || std::uint64_t(payload.size()) + 8 > 0xffffffffULL) {
        put(out, 1, 4);
        out.append(type);
        put(out, std::uint64_t(payload.size()) + 16, 8);
    } else {
        put(out, std::uint64_t(payload.size()) + 8, 4);
        out.append(type);
    }
    out.append(payload);
    return out;
}

QByteArray IsoBoxWriter::fullBoxHeader(std::uint32_t version, std::uint32_t flags)
{
    QByteArray out;
    put(out, version, 1);
    put(out, flags, 3);
    return out;
}

QByteArray IsoBoxWriter::freeBox(std::uint64_t size)
{
    // A size beyond 32 bits needs the 16-byte header, so the zeroed payload is 16 bytes shorter.
    // freeBox(8) is a bare header and freeBox(20) carries 12 zero bytes.
    if (size > 0xffffffffULL)
        return box("free", QByteArray(qsizetype(size - 16), '\0'), true);
    return box("free", QByteArray(qsizetype(size - 8), '\0'));
}
