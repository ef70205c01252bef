/*
 * Checks ImageSource against sample files under images/. Each sample is opened and its page count
 * and type identifier are compared. Named tags from page 0's metadata are then looked up by
 * "prefix:name" and matched on the start of their value description. Further tests read per-page
 * properties and containers of a two-page TIFF and two JPEGs, compare open with openData on the
 * same bytes, and feed in non-images, truncated bytes and damaged bytes. For broken input the only
 * demand is an empty answer or no crash, and every metadata lookup goes through findTag.
 */
#include "platform/ImageSource.h"

#include "TestSupport.h"
#include "platform/private/ImageMetadataNative.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>

using testsupport::dataPath;

namespace {

// Returns the first tag whose prefix and name, joined by a colon, equal path. For example, prefix
// "exif" and name "GPSLatitude" match "exif:GPSLatitude".
ImageMetadataTagRef findTag(const ImageMetadata& container, const QString& path)
{
    for (const auto& tag : container.tags()) {
        if (tag->prefix + QLatin1Char(':') + tag->name == path)
            return tag;
    }
    // Null when no tag matches. The tests use this both as a failure (ASSERT_TRUE) and as the
    // expected answer for a tag that must be absent.
    return nullptr;
}

// One sample row: the file name under images/, the expected image count, the expected type
// identifier, and the tags that image 0 must carry.
struct SampleCase
{
    const char* file;
    int count;
    const char* type;
    // path and the expected start of its value description
    std::vector<std::pair<const char*, const char*>> tags;
};

class ImageSourceSamples : public ::testing::TestWithParam<SampleCase>
{
};

// The steps run in order: open, check count and type, then read metadata of index 0. Each listed
// tag is then found and checked.
TEST_P(ImageSourceSamples, ReadsTypeCountAndXmpNamedTags)
{
    const SampleCase& c = GetParam();
    auto source = ImageSource::open(dataPath(QStringLiteral("images/") + QLatin1String(c.file)));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->count(), c.count);
    // A source without a type identifier compares as an empty string, so it fails against every
    // expected type rather than being skipped.
    EXPECT_EQ(source->typeIdentifier().value_or(QString()), QLatin1String(c.type));
    auto metadata = source->metadataAtIndex(0);
    ASSERT_TRUE(metadata);
    for (const auto& [path, value] : c.tags) {
        auto tag = findTag(*metadata, QLatin1String(path));
        ASSERT_TRUE(tag) << path;
        // Only the start is compared, so structured values need only their first field. For
        // example, "{exif:Fired = False" matches however many fields follow in the flash record.
        EXPECT_TRUE(tag->valueDescription().startsWith(QString::fromUtf8(value)))
            << path << ": " << tag->valueDescription().toStdString();
        // Every tag that is found must also carry at least one native key.
        EXPECT_FALSE(tag->nativeKeys.isEmpty()) << path;
    }
}

// The corrupted sample has no tag rows, so it only has to open as a one-image JPEG whose index 0
// yields a metadata container.
INSTANTIATE_TEST_SUITE_P(
    Samples, ImageSourceSamples,
    ::testing::Values(
        SampleCase{"DSCN0010.jpg",
                   1,
                   "image/jpeg",
                   {{"tiff:Make", "NIKON"},
                    {"tiff:Orientation", "1"},
                    {"tiff:XResolution", "300/1"},
                    {"exif:DateTimeOriginal", "2008-10-22T16:28:39"},
                    {"exif:GPSLatitude", "43,28.0469"},
                    {"exif:GPSLongitude", "11,53.1"},
                    {"exif:GPSTimeStamp", "2008-10-23T14:27:07"},
                    {"exif:ExifVersion", "0220"},
                    {"exif:ComponentsConfiguration", "(1, 2, 3, 0)"},
                    {"exif:Flash", "{exif:Fired = False"},
                    {"InteropIFD:InteroperabilityIndex", "R98"},
                    {"MakerNotes:Nikon3", "{Version = "},
                    {"IFD1:Thumbnail", "{Compression = 6"},
                    {"MicrosoftPhoto:Rating", "0"}}},
        SampleCase{"BlueSquare.jpg",
                   1,
                   "image/jpeg",
                   {{"xmp:CreatorTool", "Adobe Photoshop CS2 Macintosh"},
                    {"xmpMM:DocumentID", "uuid:9A3B7F52214211DAB6308A7391270C13"},
                    {"xmpMM:DerivedFrom", "{stRef:instanceID = uuid:9A3B7F4F214211DAB6308A7391270C13"},
                    {"dc:subject", "(XMP, Blue Square, test file, Photoshop, .jpg)"},
                    {"dc:title", "(Blue Square Test File - .jpg)"},
                    {"tiff:Software", "Adobe Photoshop CS2 Macintosh"},
                    {"IPTC:RecordVersion", "2"}}},
        SampleCase{"Canon_40D.jpg",
                   1,
                   "image/jpeg",
                   {{"tiff:Make", "Canon"},
                    {"tiff:DateTime", "2008-07-31T10:38:11.00"},
                    {"exif:Flash", "{exif:Fired = True"},
                    {"exif:GPSVersionID", "2.2.0.0"}}},
        SampleCase{"gps-text.png",
                   1,
                   "image/png",
                   {{"tiff:Make", "NIKON"},
                    {"exif:GPSLatitude", "43,28.0469"},
                    {"dc:creator", "(Jane Roe)"},
                    {"PNG:Author", "Jane Roe"},
                    {"PNG:Comment", "Taken at home"}}},
        SampleCase{"gps.webp", 1, "image/webp", {{"tiff:Model", "COOLPIX P6000"}, {"exif:GPSLatitude", "43,28.0469"}}},
        SampleCase{"samplefilehub.heif",
                   1,
                   "image/heic",
                   {{"tiff:Orientation", "1"}, {"tiff:YCbCrPositioning", "1"}, {"tiff:XResolution", "72/1"}}},
        SampleCase{"two-page-icc.tiff",
                   2,
                   "image/tiff",
                   {{"tiff:Artist", "Jane Roe"}, {"tiff:PageNumber", "(0, 2)"}, {"exif:GPSLatitude", "43,28.05N"}}},
        SampleCase{"corrupted.jpg", 1, "image/jpeg", {}},
        SampleCase{"invalid-image00971.jpg", 1, "image/jpeg", {{"xmp:CreatorTool", "Adobe Fireworks"}}}),
    [](const auto& test) {
        // Test names come from the file name with every non-alphanumeric character turned into an
        // underscore. For example, "two-page-icc.tiff" becomes "two_page_icc_tiff", since gtest
        // parameter names allow only letters, digits and underscores.
        std::string name = test.param.file;
        for (char& ch : name) {
            // The cast keeps std::isalnum defined for bytes above 127, which a plain signed char
            // would pass as negative.
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        }
        return name;
    });

// Properties and metadata are read per index: each TIFF page answers for itself. Indices outside
// 0..count()-1 give an empty optional rather than some other page.
TEST(ImageSource, PerImagePropertiesAndContainers)
{
    auto tiff = ImageSource::open(dataPath(QStringLiteral("images/two-page-icc.tiff")));
    ASSERT_TRUE(tiff);
    ASSERT_EQ(tiff->count(), 2);
    for (int i = 0; i < 2; ++i) {
        // A missing page map becomes an empty map here, so the ProfileName check fails instead of
        // dereferencing an empty optional.
        const QVariantMap properties = tiff->propertiesAtIndex(i).value_or(QVariantMap());
        EXPECT_EQ(properties.value(QStringLiteral("ProfileName")).toString(), QStringLiteral("sRGB IEC61966-2.1")) << i;
    }
    EXPECT_EQ(tiff->propertiesAtIndex(1)->value(QStringLiteral("PixelHeight")).toInt(), 96);
    // The second page has its own tags, not those of the first.
    auto second = tiff->metadataAtIndex(1);
    ASSERT_TRUE(second);
    // The second page reports its own value "(1, 2)", against "(0, 2)" for the first page in the
    // sample table.
    EXPECT_EQ(findTag(*second, QStringLiteral("tiff:PageNumber"))->valueDescription(), QStringLiteral("(1, 2)"));
    EXPECT_FALSE(findTag(*second, QStringLiteral("tiff:Artist")));
    // The first page's container does not present the second page as a thumbnail.
    EXPECT_FALSE(findTag(*tiff->metadataAtIndex(0), QStringLiteral("IFD1:Thumbnail")));
    // One past the last page and a negative index are both out of range and must give nothing.
    EXPECT_FALSE(tiff->metadataAtIndex(2));
    EXPECT_FALSE(tiff->propertiesAtIndex(-1));

    auto portrait = ImageSource::open(dataPath(QStringLiteral("images/portrait_6.jpg")));
    ASSERT_TRUE(portrait);
    // Orientation comes back as the stored integer.
    EXPECT_EQ(portrait->propertiesAtIndex(0)->value(QStringLiteral("Orientation")).toInt(), 6);
    EXPECT_EQ(portrait->propertiesAtIndex(0)->value(QStringLiteral("PixelWidth")).toInt(), 600);
    EXPECT_FALSE(portrait->propertiesAtIndex(0)->value(QStringLiteral("ProfileName")).toString().isEmpty());

    auto nikon = ImageSource::open(dataPath(QStringLiteral("images/DSCN0010.jpg")));
    ASSERT_TRUE(nikon);
    // Absence is tested with contains, so even an empty ProfileName value would fail here.
    EXPECT_FALSE(nikon->propertiesAtIndex(0)->contains(QStringLiteral("ProfileName")));
}

// Reading from memory must give the same tags in the same order as reading the file. Each pair is
// compared as prefix, name and value description joined.
TEST(ImageSource, OpenDataReadsTheSameAsOpen)
{
    const QString path = dataPath(QStringLiteral("images/DSCN0010.jpg"));
    auto fromFile = ImageSource::open(path);
    auto fromBytes = ImageSource::openData(testsupport::readAll(path), path);
    ASSERT_TRUE(fromFile && fromBytes);
    ASSERT_EQ(fromFile->metadataAtIndex(0)->tags().size(), fromBytes->metadataAtIndex(0)->tags().size());
    // Comparing index by index relies on the equal sizes checked just above; ASSERT_EQ stops the
    // test before this loop could run past the shorter list.
    for (qsizetype i = 0; i < fromFile->metadataAtIndex(0)->tags().size(); ++i) {
        const auto& a = fromFile->metadataAtIndex(0)->tags()[i];
        const auto& b = fromBytes->metadataAtIndex(0)->tags()[i];
        EXPECT_EQ(a->prefix + a->name + a->valueDescription(), b->prefix + b->name + b->valueDescription());
    }
}

TEST(ImageSource, InputsThatAreNoImageAnswerNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray jpeg = testsupport::readAll(dataPath(QStringLiteral("images/DSCN0010.jpg")));
    // Four small files are written into the temporary folder: plain text, an empty file, and two
    // that hold only a few header bytes.
    const struct
    {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"photo.jpg", QByteArray("This is just text, not a photo.\n")},
        {"empty.jpg", QByteArray()},
        {"magic-only.jpg", QByteArray("\xff\xd8\xff", 3)},
        {"tiff-header.tif", QByteArray("II*\0\x08\0\0\0", 8)},
    };
    for (const auto& file : files) {
        const QString path = dir.filePath(QLatin1String(file.name));
        ASSERT_TRUE(testsupport::writeAll(path, file.bytes));
        auto source = ImageSource::open(path);
        // Either nothing, or a source that holds no readable metadata.
        if (source) {
            // Passes when there is no metadata at index 0 or when it is empty; only a non-empty
            // container fails.
            EXPECT_FALSE(source->metadataAtIndex(0) && !source->metadataAtIndex(0)->isEmpty()) << file.name;
        }
    }
    // Text and empty files must not even open, which is stricter than the loop above allowed. The
    // two short header files may still open as long as they hold nothing.
    EXPECT_FALSE(ImageSource::open(dir.filePath(QStringLiteral("photo.jpg"))));
    EXPECT_FALSE(ImageSource::open(dir.filePath(QStringLiteral("empty.jpg"))));
    // A directory path and a path that does not exist both give no source.
    EXPECT_FALSE(ImageSource::open(dir.path()));
    EXPECT_FALSE(ImageSource::open(dir.filePath(QStringLiteral("missing.jpg"))));
    // Empty bytes give no source even when a JPEG-looking name is passed along.
    EXPECT_FALSE(ImageSource::openData(QByteArray(), QStringLiteral("x.jpg")));

    // Truncated and damaged copies of a real photo must not crash the reader.
    for (int length : {2, 20, 200, 2000, 20000, 100000}) {
        // Lengths above the file's size give the whole file, because left returns everything when
        // asked for more. The results are thrown away: the loop only has to run through count()
        // images without crashing.
        auto source = ImageSource::openData(jpeg.left(length), QStringLiteral("truncated.jpg"));
        if (source) {
            for (int i = 0; i < source->count(); ++i)
                source->metadataAtIndex(i);
        }
    }
    QByteArray damaged = jpeg;
    // Every seventh byte from offset 30 up to 3999 is changed by an XOR, which leaves the first 30
    // bytes intact and damages the region that follows.
    for (qsizetype i = 30; i < 4000; i += 7)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
    auto source = ImageSource::openData(damaged, QStringLiteral("damaged.jpg"));
    if (source)
        source->metadataAtIndex(0);
}

} // namespace
