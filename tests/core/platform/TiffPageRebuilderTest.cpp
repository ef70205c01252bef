/*
 * Checks that TiffPageRebuilder, with options.everything set, rebuilds classic TIFF and BigTIFF
 * files in both byte orders. The result must keep the same four-byte header, both pages and the
 * same pixels, and exiftool must find no Artist field in it.
 */
#include "platform/private/TiffPageRebuilder.h"

#include "ImageOracle.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

struct ByteOrderCase
{
    const char* file;
    QByteArray header; // byte order mark and version number
};

} // namespace

// Both byte orders of BigTIFF must stay BigTIFF of the same order, every page kept.
TEST(TiffPageRebuilderTest, KeepsByteOrderAndBigTiffForm)
{
    // The first file is classic little-endian TIFF, tested beside the two BigTIFF files.
    const ByteOrderCase cases[] = {
        {"images/two-page-icc.tiff", QByteArray("II\x2a\x00", 4)},
        {"bigtiff/two-page-bigtiff-le.tiff", QByteArray("II\x2b\x00", 4)},
        {"bigtiff/two-page-bigtiff-be.tiff", QByteArray("MM\x00\x2b", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray input = readAll(dataPath(QString::fromLatin1(c.file)));
        // Precondition: the fixture must carry the expected header, so a wrong file fails here
        // rather than in the output checks.
        ASSERT_EQ(input.left(4), c.header);
        TiffPageRebuilder::Options options;
        options.everything = true;
        QString reason;
        const auto rebuilt = TiffPageRebuilder::rebuild(input, options, &reason);
        ASSERT_TRUE(rebuilt) << reason.toStdString();
        EXPECT_EQ(rebuilt->left(4), c.header);
        EXPECT_EQ(TiffPageRebuilder::pageCount(*rebuilt), 2);
        EXPECT_TRUE(samePixels(input, *rebuilt));

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("out.tiff"));
        ASSERT_TRUE(writeAll(path, *rebuilt));
        const ExifFields fields = exiftoolFields(path);
        // Artist is looked for by name in every group exiftool reports.
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            EXPECT_NE(fieldName(it.key()), QStringLiteral("Artist")) << it.key().toStdString();
    }
}
