#pragma once

// Private to core/platform: the box writing shared by the HEIF, JPEG XL and
// MP4 rewriters.

#include <QByteArray>

#include <cstdint>

class IsoBoxWriter
{
public:
    // Appends `value` big-endian in `bytes` bytes.
    static void put(QByteArray& out, std::uint64_t value, int bytes);
    // A box of `type` around `payload`, with a 64-bit size when it needs one
    // or when `largeSize` asks for it (to keep a header's width).
    static QByteArray box(const QByteArray& type, const QByteArray& payload, bool largeSize = false);
    // The version and flags that start a full box.
    static QByteArray fullBoxHeader(std::uint32_t version, std::uint32_t flags);
    // A `free` box of exactly `size` bytes (at least 8), its payload zeroed.
    static QByteArray freeBox(std::uint64_t size);
};
