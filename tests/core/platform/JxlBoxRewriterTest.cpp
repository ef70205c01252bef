/*
 * Checks that rewriting a JPEG XL container removes the chosen metadata boxes while the codestream
 * box stays byte-identical and the picture decodes to the same pixels. Pixels come from the djxl
 * tool and metadata from exiftool, and codestream cuts the codestream box out by its size field. A
 * second test appends hand-built boxes to a real file. It checks that every metadata box type goes
 * under removeAllMetadata, that a compressed Exif box is refused when Exif must be edited, and
 * that damaged input is refused.
 */
#include "platform/ImageWriter.h"
#include "platform/JxlBoxRewriter.h"

#include "ImageOracle.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using testsupport::dataPath;
using testsupport::ExifFields;
using testsupport::exiftoolFields;
using testsupport::readAll;
using testsupport::writeAll;

// The picture as libjxl decodes it, as a portable pixmap.
QByteArray decodedPixels(const QString& path, const QString& folder)
{
    // The old output is removed first so that a failing run cannot hand back pixels decoded by an
    // earlier call.
    const QString out = folder + QStringLiteral("/decoded.ppm");
    QFile::remove(out);
    const auto run = testsupport::run(QStringLiteral("djxl"), {path, out});
    // A failed decode gives a fixed marker that real pixels never equal, so an undecodable output
    // fails the comparison.
    return run.exitCode == 0 ? readAll(out) : QByteArray("undecodable");
}

QByteArray codestream(const QByteArray& bytes)
{
    // Finds the first "jxlc" and steps back four bytes to the box's size field. A missing type
    // gives -1 - 4 = -5 and so an empty result.
    const qsizetype at = bytes.indexOf("jxlc") - 4;
    if (at < 0)
        return {};
    // Reads the size big-endian and returns the box with its header. For example, the bytes 00 00
    // 01 20 give 288, and 288 bytes are returned from the start of the size field.
    const int size = (quint8(bytes[at]) << 24) | (quint8(bytes[at + 1]) << 16) | (quint8(bytes[at + 2]) << 8)
        | quint8(bytes[at + 3]);
    return bytes.mid(at, size);
}

TEST(JxlBoxRewriter, CleansTheContainerAndLeavesTheCodestream)
{
    QTemporaryDir dir;
    const QString input = dataPath(QStringLiteral("images/exif-xmp.jxl"));
    const QByteArray before = readAll(input);
    const QByteArray pixels = decodedPixels(input, dir.path());
    ASSERT_NE(pixels, QByteArray("undecodable"));

    // Each single-purpose plan starts from a default WritePlan with one exclude flag set.
    WritePlan gps;
    gps.excludeGPS = true;
    WritePlan xmp;
    xmp.excludeXMP = true;
    struct Row
    {
        const char* label;
        WritePlan options;
        QStringList gone;
        QStringList kept;
    };
    // Each row lists exiftool keys that must go and keys that must stay. Clear-all keeps nothing
    // in particular, while the GPS and XMP rows must leave the other groups untouched.
    const Row rows[] = {
        {"clear all",
         WritePlan::forClearAll(),
         {QStringLiteral("IFD0:Make"), QStringLiteral("IFD0:Artist"), QStringLiteral("GPS:GPSLatitude"),
          QStringLiteral("XMP-dc:Title")},
         {}},
        {"GPS only",
         gps,
         {QStringLiteral("GPS:GPSLatitude"), QStringLiteral("GPS:GPSLongitude")},
         {QStringLiteral("IFD0:Make"), QStringLiteral("IFD0:Artist"), QStringLiteral("XMP-dc:Title")}},
        {"XMP only",
         xmp,
         {QStringLiteral("XMP-dc:Title")},
         {QStringLiteral("IFD0:Make"), QStringLiteral("GPS:GPSLatitude")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        QString reason;
        const auto cleaned = ImageWriter::copyImage(before, row.options, &reason);
        ASSERT_TRUE(cleaned.has_value()) << reason.toStdString();
        // Every row writes over the same out.jxl, so exiftool and djxl always read the current
        // row's result.
        const QString output = dir.filePath(QStringLiteral("out.jxl"));
        ASSERT_TRUE(writeAll(output, *cleaned));
        const ExifFields now = exiftoolFields(output);
        for (const QString& key : row.gone)
            EXPECT_FALSE(now.contains(key)) << key.toStdString();
        for (const QString& key : row.kept)
            EXPECT_TRUE(now.contains(key)) << key.toStdString();
        // The codestream box must come out byte-identical, whatever metadata was removed.
        EXPECT_EQ(codestream(*cleaned), codestream(before));
        EXPECT_EQ(decodedPixels(output, dir.path()), pixels);
        std::printf("exif-xmp.jxl, %s: %lld -> %lld bytes\n", row.label, static_cast<long long>(before.size()),
                    static_cast<long long>(cleaned->size()));
    }
}

TEST(JxlBoxRewriter, MetadataBoxesGoWhateverTheirForm)
{
    const QByteArray file = readAll(dataPath(QStringLiteral("images/exif-xmp.jxl")));
    // Builds a box whose four-byte size has only its lowest byte set, so payloads must stay under
    // 248 bytes. A four-byte payload gives size 12.
    const auto box = [](const QByteArray& type, const QByteArray& payload) {
        QByteArray out(4, '\0');
        out[3] = char(8 + payload.size());
        return out + type + payload;
    };
    // Brotli-compressed XMP, content credentials and the JPEG reconstruction
    // data that would rebuild the original Exif.
    const QByteArray extra = box("brob", "xml \x1b\x00") + box("jumb", "c2pa") + box("jbrd", "JPEG");
    JxlBoxRewriter::Options all;
    all.removeAllMetadata = true;
    // The extra boxes follow the file's own boxes, so the rewriter has to walk past the codestream
    // to reach them.
    const auto result = JxlBoxRewriter::rewrite(file + extra, all);
    ASSERT_TRUE(result.bytes.has_value()) << result.reason.toStdString();
    // No type name may appear anywhere in the output, not only as a box header.
    for (const char* type : {"Exif", "xml ", "brob", "jumb", "jbrd"})
        EXPECT_FALSE(result.bytes->contains(type)) << type;
    EXPECT_EQ(codestream(*result.bytes), codestream(file));

    // A compressed Exif cannot be edited key by key: refused, not passed on.
    JxlBoxRewriter::Options partial;
    // Setting editExif asks for a per-key Exif edit, so a compressed Exif box must make the
    // rewrite refuse rather than pass it through unedited.
    partial.editExif = [](const QByteArray&) { return std::optional<QByteArray>(); };
    EXPECT_FALSE(JxlBoxRewriter::rewrite(file + box("brob", "Exif\x1b\x00"), partial).bytes.has_value());

    // Damaged boxes are refused; a bare codestream is no container at all.
    EXPECT_FALSE(JxlBoxRewriter::rewrite(file.left(file.size() - 3), all).bytes.has_value());
    EXPECT_FALSE(JxlBoxRewriter::rewrite(QByteArray::fromHex("ff0a") + file.mid(2), all).bytes.has_value());
    // Three bytes alone are not taken as a container.
    EXPECT_FALSE(JxlBoxRewriter::isJxlContainer(QByteArray::fromHex("ff0afa")));
}

} // namespace
