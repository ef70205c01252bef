/*
 * Turns the limits declared in ResourceLimits into checks that answer none for a value within its
 * limit, and otherwise a readable message naming the value and the limit. Two helpers build the
 * shared wording for file sizes and for counts; the pixel, unpacked-size and compression-ratio
 * checks use tests of their own.
 */
#include "platform/ResourceLimits.h"

namespace {

QString mebibytes(qint64 bytes)
{
    // Integer division rounds down: a file of 1.5 MiB shows as "1 MiB", so a file just over the
    // limit can show the same number as the limit.
    return QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MiB");
}

// The message for a file of `bytes` beyond `limit`; `what` names the file.
std::optional<QString> checkFileSize(qint64 bytes, qint64 limit, const QString& what)
{
    if (bytes <= limit)
        return std::nullopt;
    return what + QStringLiteral(" is too large (") + mebibytes(bytes) + QStringLiteral("; at most ") + mebibytes(limit)
        + QStringLiteral(" are cleaned)");
}

// The message for a count beyond `limit`; `what` says what holds too many of what.
std::optional<QString> checkCount(qint64 count, qint64 limit, const QString& what)
{
    if (count <= limit)
        return std::nullopt;
    return what + QStringLiteral(" (") + QString::number(count) + QStringLiteral("; at most ") + QString::number(limit)
        + QStringLiteral(")");
}

} // namespace

std::optional<QString> ResourceLimits::checkImageFileSize(qint64 bytes)
{
    return checkFileSize(bytes, maxImageFileBytes, QStringLiteral("the image file"));
}

std::optional<QString> ResourceLimits::checkPdfFileSize(qint64 bytes)
{
    return checkFileSize(bytes, maxPdfFileBytes, QStringLiteral("the PDF document"));
}

// The test is height <= limit / width rather than width * height <= limit, so the product never
// overflows; a width of zero passes whatever the height. With a limit of 100, width 10 and height
// 11: 100 / 10 = 10 < 11, so the image is refused.
std::optional<QString> ResourceLimits::checkDecodedPixels(qint64 width, qint64 height)
{
    // Both come from the file's header; a negative or absurd value is refused too.
    if (width >= 0 && height >= 0 && (width == 0 || height <= maxDecodedPixels / width))
        return std::nullopt;
    return QStringLiteral("the image declares too many pixels to decode (") + QString::number(width)
        + QStringLiteral(" x ") + QString::number(height) + QStringLiteral("; at most ")
        + QString::number(maxDecodedPixels / 1000000) + QStringLiteral(" million)");
}

std::optional<QString> ResourceLimits::checkImageCount(qint64 count)
{
    return checkCount(count, maxImagesPerFile, QStringLiteral("the file holds too many images"));
}

std::optional<QString> ResourceLimits::checkPdfObjects(qint64 count)
{
    return checkCount(count, maxPdfObjects, QStringLiteral("the PDF document has too many objects"));
}

std::optional<QString> ResourceLimits::checkPackageFileSize(qint64 bytes)
{
    return checkFileSize(bytes, maxPackageFileBytes, QStringLiteral("the document"));
}

std::optional<QString> ResourceLimits::checkPackageEntries(qint64 count)
{
    return checkCount(count, maxPackageEntries, QStringLiteral("the document has too many parts"));
}

// A negative total is refused just like one above the limit; the message names only the limit.
std::optional<QString> ResourceLimits::checkPackageUnpackedBytes(qint64 bytes)
{
    if (bytes >= 0 && bytes <= maxPackageUnpackedBytes)
        return std::nullopt;
    return QStringLiteral("the document's parts are too large unpacked (at most ") + mebibytes(maxPackageUnpackedBytes)
        + QStringLiteral(")");
}

// Parts of 1 MiB (1 << 20 bytes) or less always pass; larger ones pass only while size <=
// compressedSize * ratio. With a ratio of 100, a 10 MiB part (10485760 bytes) needs at least
// 104858 compressed bytes, and a compressed size of zero fails every part above 1 MiB.
std::optional<QString> ResourceLimits::checkPackageEntryRatio(qint64 size, qint64 compressedSize)
{
    // Small parts may compress well beyond the ratio without costing anything.
    if (size <= (qint64(1) << 20) || size <= compressedSize * maxPackageCompressionRatio)
        return std::nullopt;
    return QStringLiteral("a part of the document is packed suspiciously tightly (more than ")
        + QString::number(maxPackageCompressionRatio) + QStringLiteral(":1)");
}
