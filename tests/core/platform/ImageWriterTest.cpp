#include "platform/HeifBoxRewriter.h"
#include "platform/ImageWriter.h"
#include "platform/private/ImageLeftoverStripper.h"

#include "ImageOracle.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

bool hasFieldNamed(const ExifFields& fields, const QString& name)
{
    for (auto it = fields.keyBegin(); it != fields.keyEnd(); ++it) {
        if (fieldName(*it) == name)
            return true;
    }
    return false;
}

QString writeResult(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder + QLatin1Char('/') + name;
    writeAll(path, bytes);
    return path;
}

} // namespace

class ImageWriterClearAll : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ImageWriterClearAll, LeavesOnlyWhatShowsThePicture)
{
    QTemporaryDir dir;
    const QString input = copyData(QStringLiteral("images/") + QString::fromLatin1(GetParam()), dir.path());
    const QByteArray before = readAll(input);
    QString reason;
    const auto cleaned = ImageWriter::copyImage(before, ImageWriter::clearAllOptions(), &reason);
    ASSERT_TRUE(cleaned.has_value()) << reason.toStdString();
    EXPECT_EQ(readAll(input), before);
    const QString output = writeResult(dir.path(), QStringLiteral("out-") + QString::fromLatin1(GetParam()), *cleaned);

    const ExifFields was = exiftoolFields(input);
    const ExifFields now = exiftoolFields(output);
    // HEIF files are shown by their item properties and lose their Exif block whole.
    const bool heif = HeifBoxRewriter::isHeifFamily(before);
    const bool lossless = ImageWriter::canCopyLosslessly(before) || heif;
    for (auto it = now.keyBegin(); it != now.keyEnd(); ++it)
        EXPECT_TRUE(allowedAfterClearAll(*it, !lossless)) << it->toStdString();
    if (was.contains(QStringLiteral("IFD0:Orientation")) && !heif) {
        EXPECT_TRUE(now.contains(QStringLiteral("IFD0:Orientation")));
    }
    if (hasFieldNamed(was, QStringLiteral("ProfileDescription"))) {
        EXPECT_TRUE(hasFieldNamed(now, QStringLiteral("ProfileDescription")));
    }
    if (lossless) {
        EXPECT_TRUE(samePixels(readAll(input), readAll(output)));
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, ImageWriterClearAll,
                         ::testing::Values("DSCN0010.jpg", "Canon_40D.jpg", "portrait_6.jpg", "BlueSquare.jpg",
                                           "invalid-image00971.jpg", "corrupted.jpg", "gps-text.png", "gps.webp",
                                           "Arbitro.tiff", "two-page-icc.tiff", "samplefilehub.heif"));
