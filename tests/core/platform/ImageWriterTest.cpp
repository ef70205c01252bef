/*
 * Checks ImageWriter on sample images using exiftool fields and a pixel comparison from
 * ImageOracle. A clear-all copy must leave only fields allowed after clearing and keep orientation
 * and the colour-profile description where the source had them. It must also keep the pixels when
 * the copy is lossless. A second test drives ImageWriter::write with the plan's profile flags set
 * by hand and checks which way it picks and whether a profile description remains. Outputs are
 * written into a temporary folder so exiftool can read them.
 */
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

// Compares name with fieldName of each key, not with the whole key that the contains checks use.
bool hasFieldNamed(const ExifFields& fields, const QString& name)
{
    for (auto it = fields.keyBegin(); it != fields.keyEnd(); ++it) {
        if (fieldName(*it) == name)
            return true;
    }
    return false;
}

// Writes bytes to folder/name and returns that path; the result of the write is not checked here.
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
    // copyImage works on bytes in memory, and the input file must be byte-for-byte unchanged
    // afterwards.
    const auto cleaned = ImageWriter::copyImage(before, WritePlan::forClearAll(), &reason);
    ASSERT_TRUE(cleaned.has_value()) << reason.toStdString();
    EXPECT_EQ(readAll(input), before);
    const QString output = writeResult(dir.path(), QStringLiteral("out-") + QString::fromLatin1(GetParam()), *cleaned);

    const ExifFields was = exiftoolFields(input);
    const ExifFields now = exiftoolFields(output);
    // HEIF files are shown by their item properties and lose their Exif block whole.
    const bool heif = HeifBoxRewriter::isHeifFamily(before);
    // HEIF counts as lossless too, so it faces the stricter field list and the pixel check. Other
    // files get whatever allowedAfterClearAll permits for a re-encode.
    const bool lossless = ImageWriter::canCopyLosslessly(before) || heif;
    for (auto it = now.keyBegin(); it != now.keyEnd(); ++it)
        EXPECT_TRUE(allowedAfterClearAll(*it, !lossless)) << it->toStdString();
    // Orientation must survive when the file had it, except for HEIF, whose Exif block goes whole.
    if (was.contains(QStringLiteral("IFD0:Orientation")) && !heif) {
        EXPECT_TRUE(now.contains(QStringLiteral("IFD0:Orientation")));
    }
    // A file that described its colour profile must still describe one after clearing.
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

// The writer picks the way: the colour-profile way only for a file that has a
// profile and a plan that clears it; nothing for bytes it cannot write.
TEST(ImageWriterWay, FollowsThePlanAndTheFile)
{
    struct Row
    {
        const char* file;
        bool hasProfile;
        bool clearProfiles;
        ImageWriter::Way way;
        bool profileAfter;
    };
    // Only the first row, with a profile on both sides of the plan, takes dropProfile. The third
    // row claims no profile for a file that has one: the writer follows the plan, copies, and the
    // profile stays.
    const Row rows[] = {
        {"two-page-icc.tiff", true, true, ImageWriter::Way::dropProfile, false},
        {"two-page-icc.tiff", true, false, ImageWriter::Way::copy, true},
        {"two-page-icc.tiff", false, true, ImageWriter::Way::copy, true},
        {"DSCN0010.jpg", false, false, ImageWriter::Way::copy, false},
    };
    QTemporaryDir dir;
    for (const Row& row : rows) {
        // The trace text tells the repeated TIFF rows apart, e.g. "two-page-icc.tiff has clear".
        SCOPED_TRACE(std::string(row.file) + (row.hasProfile ? " has" : " no") + (row.clearProfiles ? " clear" : ""));
        const QString input = copyData(QStringLiteral("images/") + QString::fromLatin1(row.file), dir.path());
        WritePlan plan = WritePlan::forClearAll();
        plan.hasColourProfile = row.hasProfile;
        plan.clearColourProfiles = row.clearProfiles;
        const ImageWriter::Result result = ImageWriter::write(readAll(input), plan);
        EXPECT_EQ(result.way, row.way);
        ASSERT_TRUE(result.bytes.has_value()) << result.reason.toStdString();
        const QString output = writeResult(dir.path(), QStringLiteral("out-") + QString::fromLatin1(row.file),
                                           *result.bytes);
        // profileAfter is judged from the written file through exiftool, not from anything in the
        // Result.
        EXPECT_EQ(hasFieldNamed(exiftoolFields(output), QStringLiteral("ProfileDescription")), row.profileAfter);
    }
    // Bytes that are no image get Way::none and no output bytes.
    const ImageWriter::Result text = ImageWriter::write(QByteArray("plain text, no image"), WritePlan::forClearAll());
    EXPECT_EQ(text.way, ImageWriter::Way::none);
    EXPECT_FALSE(text.bytes.has_value());
}
