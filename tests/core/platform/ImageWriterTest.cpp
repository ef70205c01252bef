// libvips (glib) first: Qt defines "signals" as a keyword.
#include <vips/vips8>

#include "platform/ImageLeftoverStripper.h"
#include "platform/ImageWriter.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

using namespace testsupport;

namespace {

struct Field
{
    QString group;
    QString name;
};

// What exiftool finds in a file, as group and tag name.
QList<Field> exiftoolFields(const QString& path)
{
    const ProcessResult result = run(QStringLiteral("exiftool"), {QStringLiteral("-a"), QStringLiteral("-G1"),
                                                                 QStringLiteral("-s"), QStringLiteral("-m"), path});
    QList<Field> fields;
    static const QRegularExpression line(QStringLiteral("^\\[([^\\]]+)\\]\\s+(\\S+)\\s*:"));
    for (const QString& text : result.out.split(QLatin1Char('\n'))) {
        const auto match = line.match(text);
        if (match.hasMatch())
            fields.append({match.captured(1), match.captured(2)});
    }
    return fields;
}

bool hasField(const QList<Field>& fields, const QString& group, const QString& name)
{
    for (const Field& field : fields) {
        if ((group.isEmpty() || field.group == group) && field.name == name)
            return true;
    }
    return false;
}

// Fields that may survive a clear-all: how the picture is laid out and shown.
bool allowedAfterClearAll(const Field& field, bool reencoded)
{
    static const QStringList freeGroups = {
        QStringLiteral("ExifTool"), QStringLiteral("System"),   QStringLiteral("File"),
        QStringLiteral("Composite"), QStringLiteral("JFIF"),    QStringLiteral("ICC-header"),
        QStringLiteral("ICC_Profile"), QStringLiteral("ICC-view"), QStringLiteral("ICC-meas"),
        QStringLiteral("ICC-chad"), QStringLiteral("PNG-pHYs"), QStringLiteral("RIFF"),
        QStringLiteral("Adobe"),    QStringLiteral("HEIC"),     QStringLiteral("QuickTime"),
        QStringLiteral("Meta"),
    };
    if (freeGroups.contains(field.group) || field.group.startsWith(QStringLiteral("ICC")))
        return true;
    static const QStringList shown = {
        QStringLiteral("Orientation"),    QStringLiteral("XResolution"),     QStringLiteral("YResolution"),
        QStringLiteral("ResolutionUnit"), QStringLiteral("ExifImageWidth"),  QStringLiteral("ExifImageHeight"),
        QStringLiteral("SubfileType"),    QStringLiteral("ImageWidth"),      QStringLiteral("ImageHeight"),
        QStringLiteral("BitsPerSample"),  QStringLiteral("Compression"),     QStringLiteral("PhotometricInterpretation"),
        QStringLiteral("FillOrder"),      QStringLiteral("StripOffsets"),    QStringLiteral("SamplesPerPixel"),
        QStringLiteral("RowsPerStrip"),   QStringLiteral("StripByteCounts"), QStringLiteral("PlanarConfiguration"),
        QStringLiteral("PageNumber"),     QStringLiteral("WhitePoint"),      QStringLiteral("PrimaryChromaticities"),
        QStringLiteral("Predictor"),      QStringLiteral("ExtraSamples"),    QStringLiteral("SampleFormat"),
        QStringLiteral("YCbCrSubSampling"), QStringLiteral("YCbCrPositioning"), QStringLiteral("ReferenceBlackWhite"),
        QStringLiteral("BitDepth"),       QStringLiteral("ColorType"),       QStringLiteral("Filter"),
        QStringLiteral("Interlace"),      QStringLiteral("SRGBRendering"),   QStringLiteral("Gamma"),
        QStringLiteral("Palette"),        QStringLiteral("ColorMap"),
    };
    const bool structural = field.group.startsWith(QStringLiteral("IFD")) || field.group == QStringLiteral("ExifIFD")
        || field.group == QStringLiteral("PNG");
    // The fixed fields libexif adds to every Exif block libvips writes (re-encoded types only).
    static const QStringList libexifDefaults = {QStringLiteral("ExifVersion"), QStringLiteral("FlashpixVersion"),
                                                QStringLiteral("ColorSpace"), QStringLiteral("ComponentsConfiguration")};
    if (reencoded && field.group == QStringLiteral("ExifIFD") && libexifDefaults.contains(field.name))
        return true;
    return structural && shown.contains(field.name);
}

void ensureVips()
{
    static std::once_flag once;
    std::call_once(once, [] { VIPS_INIT("nixora-tests"); });
}

// Decoded pixels of every page, compared exactly.
bool samePixels(const QString& a, const QString& b)
{
    ensureVips();
    try {
        auto load = [](const QString& path) {
            const QByteArray name = QFile::encodeName(path);
            vips::VImage image =
                vips::VImage::new_from_file(name.constData(), vips::VImage::option()->set("fail_on", "none"));
            const int pages = image.get_typeof("n-pages") ? image.get_int("n-pages") : 1;
            if (pages > 1) {
                try {
                    return vips::VImage::new_from_file(name.constData(), vips::VImage::option()->set("n", -1)->set("fail_on", "none"));
                } catch (const vips::VError&) {
                    return image;
                }
            }
            return image;
        };
        vips::VImage left = load(a);
        vips::VImage right = load(b);
        if (left.width() != right.width() || left.height() != right.height() || left.bands() != right.bands())
            return false;
        return (left - right).abs().max() == 0;
    } catch (const vips::VError&) {
        vips_error_clear();
        // A damaged sample no decoder reads to the end: its compressed data must be unchanged instead.
        const QByteArray left = readAll(a), right = readAll(b);
        const qsizetype r = right.indexOf("\xff\xda");
        const qsizetype end = right.indexOf("\xff\xd9", r);
        return r >= 0 && end > r && left.contains(right.mid(r, end - r + 2));
    }
}

QString writeResult(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder + QLatin1Char('/') + name;
    writeAll(path, bytes);
    return path;
}

ImageWriter::Options clearAllOptions()
{
    ImageWriter::Options options;
    options.excludeXMP = true;
    options.excludeGPS = true;
    options.replaceMetadata = true;
    options.embedThumbnail = false;
    options.clearAll = true;
    return options;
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
    const auto cleaned = ImageWriter::copyImage(before, clearAllOptions(), &reason);
    ASSERT_TRUE(cleaned.has_value()) << reason.toStdString();
    EXPECT_EQ(readAll(input), before);
    const QString output = writeResult(dir.path(), QStringLiteral("out-") + QString::fromLatin1(GetParam()), *cleaned);

    const QList<Field> was = exiftoolFields(input);
    const QList<Field> now = exiftoolFields(output);
    for (const Field& field : now)
        EXPECT_TRUE(allowedAfterClearAll(field, !ImageWriter::canCopyLosslessly(before))) << field.group.toStdString() << ":" << field.name.toStdString();
    if (hasField(was, QStringLiteral("IFD0"), QStringLiteral("Orientation"))) {
        EXPECT_TRUE(hasField(now, QStringLiteral("IFD0"), QStringLiteral("Orientation")));
    }
    if (hasField(was, QString(), QStringLiteral("ProfileDescription"))) {
        EXPECT_TRUE(hasField(now, QString(), QStringLiteral("ProfileDescription")));
    }
    if (ImageWriter::canCopyLosslessly(before)) {
        EXPECT_TRUE(samePixels(input, output));
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, ImageWriterClearAll,
                         ::testing::Values("DSCN0010.jpg", "Canon_40D.jpg", "portrait_6.jpg", "BlueSquare.jpg",
                                           "invalid-image00971.jpg", "corrupted.jpg", "gps-text.png", "gps.webp",
                                           "Arbitro.tiff", "two-page-icc.tiff", "samplefilehub.heif"));
