#pragma once

#include <QString>

#include <optional>

// Bounds on what one input may cost, checked before the expensive work
// starts, so that no file (a decompression bomb, a multi-gigabyte file, a
// PDF with millions of objects, a TIFF with thousands of pages) makes the
// program use unbounded memory or time. Each check answers a message for the
// user when the input is beyond the bound (the input is then left as it is),
// none when it is within.
class ResourceLimits
{
public:
    // Image files are read into memory whole, and the cleaned copy beside them.
    static constexpr qint64 maxImageFileBytes = qint64(1) << 30; // 1 GiB
    // PDF documents are read through the library, object by object.
    static constexpr qint64 maxPdfFileBytes = qint64(4) << 30; // 4 GiB
    // Pixels of one decoded image, all its pages together (16384 x 16384).
    static constexpr qint64 maxDecodedPixels = qint64(1) << 28;
    static constexpr int maxImagesPerFile = 1000;
    static constexpr qint64 maxPdfObjects = 500000;
    // Office packages are read into memory whole, their parts one at a time.
    static constexpr qint64 maxPackageFileBytes = qint64(1) << 30; // 1 GiB
    static constexpr qint64 maxPackageEntries = 20000;
    static constexpr qint64 maxPackageUnpackedBytes = qint64(2) << 30; // 2 GiB
    // Deflate reaches about 1000:1 at best; real parts stay far below this.
    static constexpr qint64 maxPackageCompressionRatio = 200;

    static std::optional<QString> checkImageFileSize(qint64 bytes);
    static std::optional<QString> checkPdfFileSize(qint64 bytes);
    static std::optional<QString> checkDecodedPixels(qint64 width, qint64 height);
    static std::optional<QString> checkImageCount(qint64 count);
    static std::optional<QString> checkPdfObjects(qint64 count);
    static std::optional<QString> checkPackageFileSize(qint64 bytes);
    // The entries' count, their unpacked sizes together, and one entry's sizes.
    static std::optional<QString> checkPackageEntries(qint64 count);
    static std::optional<QString> checkPackageUnpackedBytes(qint64 bytes);
    static std::optional<QString> checkPackageEntryRatio(qint64 size, qint64 compressedSize);
};
