/*
 * Checks how ImageMetadata removes tags by path. Removing a path from a mutable copy must drop
 * exactly the native Exif, IPTC, XMP and pseudo entries behind it, and leave unrelated entries and
 * the original container alone. Paths removed together must give the same result as the same paths
 * removed one at a time. Containers come from the first image of sample files through load, and
 * native entries are counted by key with countKey. The last test writes an edited container into a
 * JPEG through ImageWriter, then lists the file with the exiv2 tool to check that only what the
 * container still holds reaches the file.
 */
#include "platform/ImageMetadata.h"

#include "TestSupport.h"
#include "platform/ImageSource.h"
#include "platform/ImageWriter.h"
#include "platform/private/ImageMetadataNative.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::dataPath;

namespace {

// Null when the sample cannot be opened or its first image yields no container.
ImageMetadataRef load(const char* file)
{
    auto source = ImageSource::open(dataPath(QStringLiteral("images/") + QLatin1String(file)));
    return source ? source->metadataAtIndex(0) : nullptr;
}

// Exif keys match exactly or, when key ends in '*', by prefix, so "Exif.Nikon3.*" counts every key
// starting "Exif.Nikon3.". XMP keys also count their children after '/' or '['. IPTC and pseudo
// keys match only exactly, and the comment key counts one when a comment exists. key must not be
// empty, since its last character is read.
int countKey(const ImageMetadata::Native& native, const std::string& key)
{
    int n = 0;
    for (const auto& d : native.exif)
        n += d.key() == key || (key.back() == '*' && d.key().rfind(key.substr(0, key.size() - 1), 0) == 0);
    for (const auto& d : native.iptc)
        n += d.key() == key;
    for (const auto& d : native.xmp)
        n += d.key() == key || d.key().rfind(key + "/", 0) == 0 || d.key().rfind(key + "[", 0) == 0;
    for (const auto& p : native.pseudo)
        n += p.key == key;
    if (key == nativekeys::comment)
        n += !native.comment.empty();
    return n;
}

// Paths take the form prefix:name, as in "exif:GPSLatitude"; the path matches if any tag has it.
bool hasPath(const ImageMetadata& container, const QString& path)
{
    for (const auto& tag : container.tags()) {
        if (tag->prefix + QLatin1Char(':') + tag->name == path)
            return true;
    }
    return false;
}

// One removal: the sample, the tag path to remove, the native keys that must go with it and nearby
// keys that must stay, all matched as in countKey.
struct RemovalCase
{
    const char* file;
    const char* path;
    std::vector<std::string> gone;
    std::vector<std::string> kept;
};

class ImageMetadataRemoval : public ::testing::TestWithParam<RemovalCase>
{
};

TEST_P(ImageMetadataRemoval, RemovesExactlyTheNativeEntriesOfThePath)
{
    const RemovalCase& c = GetParam();
    auto original = load(c.file);
    ASSERT_TRUE(original);
    // Every gone key must be present first, or its absence afterwards would prove nothing.
    for (const auto& key : c.gone)
        ASSERT_GT(countKey(original->native(), key), 0) << key << " missing before removal";

    auto copy = original->mutableCopy();
    // This count leaves out pseudo entries; the comparison below adds them back from the original,
    // whose counts the copy still shares at this point.
    const size_t exifBefore = copy->native().exif.count() + copy->native().iptc.size() + copy->native().xmp.count();
    copy->removeTagWithPath(QLatin1String(c.path));

    EXPECT_FALSE(hasPath(*copy, QLatin1String(c.path)));
    for (const auto& key : c.gone)
        EXPECT_EQ(countKey(copy->native(), key), 0) << key;
    for (const auto& key : c.kept)
        EXPECT_GT(countKey(copy->native(), key), 0) << key;
    // The total must fall, so a removal cannot just hide the tag while keeping its entries.
    EXPECT_LT(copy->native().exif.count() + copy->native().iptc.size() + copy->native().xmp.count()
                  + copy->native().pseudo.size(),
              exifBefore + original->native().pseudo.size());

    // The container it was copied from is untouched.
    EXPECT_TRUE(hasPath(*original, QLatin1String(c.path)));
    for (const auto& key : c.gone)
        EXPECT_GT(countKey(original->native(), key), 0) << key;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ImageMetadataRemoval,
    ::testing::Values(RemovalCase{"DSCN0010.jpg",
                                  "exif:GPSLatitude",
                                  {"Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef"},
                                  {"Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef"}},
                      RemovalCase{"DSCN0010.jpg",
                                  "exif:GPSTimeStamp",
                                  {"Exif.GPSInfo.GPSTimeStamp", "Exif.GPSInfo.GPSDateStamp"},
                                  {"Exif.GPSInfo.GPSMapDatum"}},
                      RemovalCase{"DSCN0010.jpg",
                                  "MakerNotes:Nikon3",
                                  {"Exif.Photo.MakerNote", "Exif.Nikon3.*", "Exif.NikonAf.*", "Exif.MakerNote.*"},
                                  {"Exif.Photo.FNumber", "Exif.Image.Make"}},
                      RemovalCase{"DSCN0010.jpg", "IFD1:Thumbnail", {"Exif.Thumbnail.*"}, {"Exif.Image.XResolution"}},
                      RemovalCase{"Canon_40D.jpg",
                                  "tiff:DateTime",
                                  {"Exif.Image.DateTime", "Exif.Photo.SubSecTime"},
                                  {"Exif.Photo.SubSecTimeOriginal"}},
                      RemovalCase{"BlueSquare.jpg",
                                  "dc:subject",
                                  {"Xmp.dc.subject", "Iptc.Application2.Keywords"},
                                  {"Xmp.dc.title", "Iptc.Application2.ObjectName"}},
                      RemovalCase{"BlueSquare.jpg",
                                  "tiff:Orientation",
                                  {"Xmp.tiff.Orientation", "Exif.Image.Orientation"},
                                  {"Xmp.tiff.XResolution"}},
                      RemovalCase{"BlueSquare.jpg",
                                  "xmpMM:DerivedFrom",
                                  {"Xmp.xmpMM.DerivedFrom", "Xmp.xmpMM.DerivedFrom/stRef:instanceID"},
                                  {"Xmp.xmpMM.DocumentID"}},
                      RemovalCase{"gps-text.png", "PNG:Author", {"PNG.Text.Author"}, {"PNG.Text.Comment"}}),
    [](const auto& test) {
        // Test names allow only letters, digits and underscores, so every other character becomes
        // '_': DSCN0010.jpg with exif:GPSLatitude gives DSCN0010_jpg_exif_GPSLatitude. The cast
        // keeps std::isalnum defined for bytes above 127.
        std::string name = std::string(test.param.file) + "_" + test.param.path;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        }
        return name;
    });

TEST(ImageMetadata, CopyIsDeepAndRemovingAMissingPathIsHarmless)
{
    auto original = load("BlueSquare.jpg");
    ASSERT_TRUE(original);
    auto copy = original->mutableCopy();
    ASSERT_EQ(copy->tags().size(), original->tags().size());
    // Changing the copy's first tag must leave the original's text as it was, which shows the tags
    // are not shared.
    copy->tags().front()->text = QStringLiteral("changed");
    copy->tags().front()->elements.clear();
    EXPECT_NE(original->tags().front()->text, QStringLiteral("changed"));

    const qsizetype before = copy->tags().size();
    // Of these four removals only the first xmp:CreatorTool finds a tag. The unknown name, the
    // path without a colon and the repeat remove nothing, so exactly one tag goes.
    copy->removeTagWithPath(QStringLiteral("tiff:Nothing"));
    copy->removeTagWithPath(QStringLiteral("no-colon"));
    copy->removeTagWithPath(QStringLiteral("xmp:CreatorTool"));
    copy->removeTagWithPath(QStringLiteral("xmp:CreatorTool"));
    EXPECT_EQ(copy->tags().size(), before - 1);
}

// Every other top-level path at once leaves the same entries, in the same
// order, as removing them one by one.
TEST(ImageMetadata, RemovingSeveralPathsEqualsRemovingThemInTurn)
{
    for (const char* file : {"BlueSquare.jpg", "DSCN0010.jpg", "gps-text.png"}) {
        auto original = load(file);
        ASSERT_TRUE(original) << file;
        QStringList paths;
        // The path list takes every other tag, starting at index 0.
        for (qsizetype i = 0; i < original->tags().size(); i += 2)
            paths.append(original->tags()[i]->prefix + QLatin1Char(':') + original->tags()[i]->name);
        auto together = original->mutableCopy();
        together->removeTagsWithPaths(paths);
        auto inTurn = original->mutableCopy();
        for (const QString& path : paths)
            inTurn->removeTagWithPath(path);

        // keys flattens the native entries with their values, the pseudo keys, the comment and the
        // tag paths in order, so any difference in content or order fails the comparison.
        const auto keys = [](const ImageMetadata& container) {
            std::vector<std::string> all;
            const auto& native = container.native();
            for (const auto& d : native.exif)
                all.push_back(d.key() + "=" + d.toString());
            for (const auto& d : native.iptc)
                all.push_back(d.key() + "=" + d.toString());
            for (const auto& d : native.xmp)
                all.push_back(d.key() + "=" + d.toString());
            for (const auto& p : native.pseudo)
                all.push_back(p.key);
            all.push_back(native.comment);
            for (const auto& tag : container.tags())
                all.push_back((tag->prefix + QLatin1Char(':') + tag->name).toStdString());
            return all;
        };
        EXPECT_EQ(keys(*together), keys(*inTurn)) << file;
        // The removal must also have taken something away.
        EXPECT_LT(keys(*together).size(), keys(*original).size()) << file;
    }
}

// The writer's contract: the edited container written into the file leaves
// exactly what the container still holds (checked with exiv2).
TEST(ImageMetadata, WriterWritesWhatIsLeft)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = testsupport::copyData(QStringLiteral("images/DSCN0010.jpg"), dir.path());
    // The edited container and the unedited original given as plan.original come from two separate
    // loads.
    auto container = load("DSCN0010.jpg")->mutableCopy();
    container->removeTagWithPath(QStringLiteral("exif:GPSLatitude"));
    container->removeTagWithPath(QStringLiteral("MakerNotes:Nikon3"));
    container->removeTagWithPath(QStringLiteral("MicrosoftPhoto:Rating"));

    WritePlan plan;
    plan.replaceMetadata = true;
    plan.replacement = container;
    plan.original = load("DSCN0010.jpg");
    QString reason;
    const auto written = ImageWriter::copyImage(testsupport::readAll(path), plan, &reason);
    ASSERT_TRUE(written.has_value()) << reason.toStdString();
    testsupport::writeAll(path, *written);

    // exiv2 -pa prints every Exif, IPTC and XMP entry of the written file, and the text is
    // searched for the removed and kept keys.
    const auto listed = testsupport::run(QStringLiteral("exiv2"), {QStringLiteral("-pa"), path});
    EXPECT_FALSE(listed.out.contains(QStringLiteral("GPSLatitude")));
    EXPECT_FALSE(listed.out.contains(QStringLiteral("Nikon3")));
    EXPECT_FALSE(listed.out.contains(QStringLiteral("MakerNote")));
    EXPECT_FALSE(listed.out.contains(QStringLiteral("Xmp.")));
    // Longitude and Make must remain, which shows the writer kept what the container still holds
    // rather than dropping whole groups.
    EXPECT_TRUE(listed.out.contains(QStringLiteral("GPSLongitude")));
    EXPECT_TRUE(listed.out.contains(QStringLiteral("Exif.Image.Make")));
}

} // namespace
