/*
 * Checks MpfRewriter, which splits a multi-picture JPEG into its primary image, its secondary
 * images and any trailing bytes and joins them back, together with ImageWriter::copyImage, which
 * cleans each image of such a file. Results are judged by running exiftool on written copies.
 * inspect writes the bytes to a temporary folder, has exiftool extract the second image, and reads
 * the fields of both, so each test compares what an outside reader sees before and after cleaning.
 * Broken indexes must make split fail with a reason and copyImage refuse, while hasSecondaryImages
 * still reports the secondary.
 */
#include "platform/ImageWriter.h"
#include "platform/MpfRewriter.h"

#include "ImageOracle.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Both fixtures hold two JPEGs with Exif of their own (make, artist, GPS and
// a serial number in the secondary); ultrahdr-like.jpg adds Ultra HDR XMP:
// hdrgm parameters in the secondary, hdrgm:Version, a GContainer directory
// and a creator in the primary.
QByteArray fixture(const char* name)
{
    return readAll(dataPath(QStringLiteral("images/") + QLatin1String(name)));
}

// What exiftool reports of a written file: the fields of the whole file and of the second image,
// plus that image's bytes for the pixel and length checks.
struct Written
{
    ExifFields whole; // the file, MP index included
    ExifFields secondary; // the second image as exiftool extracts it
    QByteArray secondaryBytes;
};

// With -w and %d%f_2.jpg, exiftool names the extracted image after the input's folder and base
// name, so out.jpg yields out_2.jpg in the same temporary folder. -b writes the MPImage2 binary
// unchanged, and all three reads finish before dir removes the folder at return.
Written inspect(const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.jpg"));
    writeAll(path, bytes);
    run(QStringLiteral("exiftool"),
        {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-MPImage2"), QStringLiteral("-w"),
         QStringLiteral("%d%f_2.jpg"), path});
    const QString second = dir.filePath(QStringLiteral("out_2.jpg"));
    return Written{exiftoolFields(path), exiftoolFields(second), readAll(second)};
}

// Decides which fields count as identifying: every GPS field, plus the listed names, matched
// through fieldName of the key.
bool descriptive(const QString& key)
{
    static const QStringList names = {QStringLiteral("Make"),         QStringLiteral("Model"),
                                      QStringLiteral("Artist"),       QStringLiteral("Software"),
                                      QStringLiteral("SerialNumber"), QStringLiteral("Creator"),
                                      QStringLiteral("CreatorTool"),  QStringLiteral("XMPToolkit")};
    return isGpsField(key) || names.contains(fieldName(key));
}

} // namespace

TEST(MpfRewriter, SplitAndJoinGiveTheFileBack)
{
    // Each fixture has exactly one secondary and nothing after it, so the primary and secondary
    // sizes add up to the input and join must give it back byte for byte.
    for (const char* name : {"mpf-gps.jpg", "ultrahdr-like.jpg"}) {
        const QByteArray input = fixture(name);
        const auto split = MpfRewriter::split(input);
        ASSERT_TRUE(split.has_value()) << name;
        ASSERT_EQ(split->secondaries.size(), 1u);
        EXPECT_TRUE(split->trailing.isEmpty());
        EXPECT_EQ(split->primary.size() + split->secondaries[0].size(), input.size());
        EXPECT_EQ(MpfRewriter::join(split->primary, split->secondaries), input) << name;
    }
}

TEST(MpfRewriter, RefusesAnIndexThatDoesNotDescribeTheFile)
{
    const QByteArray input = fixture("mpf-gps.jpg");
    const auto split = MpfRewriter::split(input);
    ASSERT_TRUE(split.has_value());
    // The fixture's index is big-endian: the second entry's offset is its last four bytes but four.
    const qsizetype entries = input.indexOf(QByteArray("\x20\x03\x00\x00", 4));
    ASSERT_GT(entries, 0);
    // The second entry's four offset bytes start 24 bytes past the found position. withOffset
    // writes a value there most significant byte first, so 100 becomes 00 00 00 64.
    const qsizetype secondOffset = entries + 16 + 8;
    const auto withOffset = [&](quint32 offset) {
        QByteArray bytes = input;
        for (int i = 0; i < 4; ++i)
            bytes[secondOffset + i] = char((offset >> (8 * (3 - i))) & 0xff);
        return bytes;
    };
    // cutList changes the byte at count + 7 of this pattern in a copy, so the announced entry
    // count no longer matches the entries stored.
    const qsizetype count = input.indexOf(QByteArray("\xb0\x02\x00\x07\x00\x00\x00\x20", 8));
    ASSERT_GT(count, 0);
    QByteArray cutList = input;
    cutList[count + 7] = '\x30'; // three entries announced, two stored
    const struct
    {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"past the end", withOffset(quint32(input.size()))},
        {"zero offset", withOffset(0)},
        {"not at a JPEG", withOffset(100)},
        {"secondary cut short", input.chopped(10)},
        {"entry list past its segment", cutList},
    };
    // Each broken file must fail split with a non-empty reason. hasSecondaryImages must still see
    // the index, and copyImage must refuse with a reason naming multi-picture.
    for (const auto& c : cases) {
        QString reason;
        EXPECT_FALSE(MpfRewriter::split(c.bytes, &reason).has_value()) << c.label;
        EXPECT_FALSE(reason.isEmpty()) << c.label;
        EXPECT_TRUE(MpfRewriter::hasSecondaryImages(c.bytes)) << c.label;
        QString writerReason;
        EXPECT_FALSE(ImageWriter::copyImage(c.bytes, WritePlan::forClearAll(), &writerReason).has_value()) << c.label;
        EXPECT_TRUE(writerReason.contains(QStringLiteral("multi-picture"))) << c.label;
    }
    // A plain JPEG without an index is the negative case for hasSecondaryImages.
    EXPECT_FALSE(MpfRewriter::hasSecondaryImages(readAll(dataPath(QStringLiteral("images/DSCN0010.jpg")))));
}

TEST(MpfRewriter, ClearAllCleansEveryImageAndKeepsTheirData)
{
    for (const char* name : {"mpf-gps.jpg", "ultrahdr-like.jpg"}) {
        const QByteArray input = fixture(name);
        const Written before = inspect(input);
        // Precondition: the secondary must carry GPS before cleaning, or its absence afterwards
        // would prove nothing.
        ASSERT_TRUE(before.secondary.contains(QStringLiteral("GPS:GPSLatitude"))) << name;
        QString reason;
        const auto cleaned = ImageWriter::copyImage(input, WritePlan::forClearAll(), &reason);
        ASSERT_TRUE(cleaned.has_value()) << reason.toStdString();
        const Written after = inspect(*cleaned);
        // Keys are checked in both the whole file and the extracted secondary, so a leftover in
        // either image fails and names its key.
        for (const ExifFields* fields : {&after.whole, &after.secondary}) {
            for (auto it = fields->keyBegin(); it != fields->keyEnd(); ++it)
                EXPECT_FALSE(descriptive(*it)) << name << " left " << it->toStdString();
        }
        // The index was rewritten: exiftool finds the secondary where it now is.
        EXPECT_EQ(after.whole.value(QStringLiteral("MPImage2:MPImageLength")),
                  QString::number(after.secondaryBytes.size()));
        // Metadata may be rewritten, but the pixels of both the primary and the secondary must
        // decode the same.
        EXPECT_TRUE(samePixels(input, *cleaned)) << name;
        EXPECT_TRUE(samePixels(before.secondaryBytes, after.secondaryBytes)) << name;
    }
}

TEST(MpfRewriter, GainMapKeepsWhatRendersIt)
{
    const QByteArray input = fixture("ultrahdr-like.jpg");
    const Written before = inspect(input);
    QString reason;
    const auto cleaned = ImageWriter::copyImage(input, WritePlan::forClearAll(), &reason);
    ASSERT_TRUE(cleaned.has_value()) << reason.toStdString();
    const Written after = inspect(*cleaned);
    // parameters counts the hdrgm fields of the original secondary. Each must come back with the
    // same value, and the fixture holds nine of them.
    int parameters = 0;
    for (auto it = before.secondary.cbegin(); it != before.secondary.cend(); ++it) {
        if (fieldGroup(it.key()) == QStringLiteral("XMP-hdrgm")) {
            EXPECT_EQ(after.secondary.value(it.key()), it.value()) << it.key().toStdString();
            ++parameters;
        }
    }
    EXPECT_EQ(parameters, 9);
    EXPECT_EQ(after.whole.value(QStringLiteral("XMP-hdrgm:Version")), QStringLiteral("1.0"));
    // The directory's length of the gain map follows the cleaned image.
    EXPECT_TRUE(after.whole.value(QStringLiteral("XMP-Container:DirectoryItemLength"))
                    .endsWith(QString::number(after.secondaryBytes.size())));
    // The creator is removed from the primary while the gain map entries stay.
    EXPECT_FALSE(after.whole.contains(QStringLiteral("XMP-dc:Creator")));
}
