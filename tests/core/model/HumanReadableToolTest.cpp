/*
 * Tests HumanReadableTool, which turns metadata names and values into display text. readableName
 * splits raw tag names into words, and formatGPS writes degree-minute text as degrees, minutes and
 * seconds. A tool built over a folder of JSON tag tables maps coded values to their meanings and
 * maker-note numbers to tag names. displayName and displayValue combine these for MetaProperty
 * nodes and choose the table by the node's namespace. Small tables written into temporary folders
 * pin the parsing rules, while the tables in the source tree check real translations, the shared
 * instance and the NIXORA_TAGS_DIR override.
 */
#include "model/HumanReadableTool.h"

#include "model/MetaDictProperty.h"
#include "model/MetaProperty.h"
#include "platform/ImageMetadata.h"
#include "platform/ImageMetadataTag.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <thread>

namespace {

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A folder of tag tables written by the test.
class TagFolder
{
public:
    // A failing ASSERT_TRUE in this void helper returns only from the helper, so the calling test
    // goes on without that table.
    void write(const char* name, const char* json) const
    {
        QFile file(m_dir.filePath(s(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }
    QString path() const { return m_dir.path(); }

private:
    // QTemporaryDir removes the folder and the tables written into it when the TagFolder goes out
    // of scope.
    QTemporaryDir m_dir;
};

QString shippedTables()
{
    // NIXORA_SOURCE_DIR is joined to the rest by string-literal concatenation, so the path points
    // at the tables in the source tree.
    return QStringLiteral(NIXORA_SOURCE_DIR "/resources/Tags");
}

} // namespace

struct ReadableCase
{
    const char* name;
    const char* expected;
};

class ReadableNameTest : public testing::TestWithParam<ReadableCase>
{
};

TEST_P(ReadableNameTest, SplitsWordsOnWholeCharacters)
{
    EXPECT_EQ(HumanReadableTool::readableName(s(GetParam().name)), s(GetParam().expected));
}

// Splits fall before a capital that starts a lower-case run ("GPSLatitude"), between letters and
// digits ("APP14"), and around a lone capital inside a word ("PixelXDimension"). A capital at the
// end stays attached ("ModelX"). Surrounding braces go from "{TIFF}", yet "{}" is kept as it is.
INSTANTIATE_TEST_SUITE_P(
    Names, ReadableNameTest,
    testing::Values(ReadableCase{"{MakerApple}", "Maker Apple"}, ReadableCase{"GPSLatitude", "GPS Latitude"},
                    ReadableCase{"FNumber", "F Number"}, ReadableCase{"PixelXDimension", "Pixel X Dimension"},
                    ReadableCase{"ISOSpeedRatings", "ISO Speed Ratings"},
                    ReadableCase{"YCbCrPositioning", "Y Cb Cr Positioning"}, ReadableCase{"APP14", "APP 14"},
                    ReadableCase{"{TIFF}", "TIFF"}, ReadableCase{"Image #0", "Image #0"},
                    ReadableCase{"ModelX", "ModelX"}, ReadableCase{"{}", "{}"}, ReadableCase{"ab", "ab"},
                    ReadableCase{"", ""}, ReadableCase{"Make", "Make"}, ReadableCase{"ISO2Value", "ISO 2 Value"},
                    // Non-ASCII letters are classified by their Unicode category.
                    ReadableCase{"ÄrgerÖffnung", "Ärger Öffnung"}, ReadableCase{"straßeÜber", "straße Über"},
                    // Arabic-Indic digits count as numeric.
                    ReadableCase{"Page٣Size", "Page ٣ Size"},
                    // A letter with a combining mark is one character: no blank inside it.
                    ReadableCase{"ae\u0301Bc", "ae\u0301 Bc"}, ReadableCase{"{A\u0301}", "A\u0301"},
                    // Only a brace at either end is dropped.
                    ReadableCase{"a{b}c", "a{b}c"}));

struct GpsCase
{
    const char* coordinate;
    const char* reference;
    const char* expected;
};

class FormatGpsTest : public testing::TestWithParam<GpsCase>
{
};

TEST_P(FormatGpsTest, WritesDegreesMinutesSeconds)
{
    EXPECT_EQ(HumanReadableTool::formatGPS(s(GetParam().coordinate), s(GetParam().reference)), s(GetParam().expected));
}

// The fraction of the minutes becomes seconds: "37,46.494" gives 46' and 0.494 × 60 = 29.64". In
// "43,28.0469", 0.0469 × 60 = 2.814 is shown as 2.81. The reference always follows a blank, even
// when empty, and unreadable minutes count as 0.
INSTANTIATE_TEST_SUITE_P(
    Coordinates, FormatGpsTest,
    testing::Values(GpsCase{"37,46.494", "N", "37° 46' 29.64\" N"}, GpsCase{"37,46.494", "", "37° 46' 29.64\" "},
                    GpsCase{"43,28.0469", "N", "43° 28' 2.81\" N"}, GpsCase{"12,abc", "N", "12° 0' 0.00\" N"},
                    // Not exactly two parts: unchanged.
                    GpsCase{"37.7749", "", "37.7749 "}, GpsCase{"1,2,3", "E", "1,2,3 E"}, GpsCase{"", "", " "},
                    // Leading or trailing white space makes the minutes unreadable.
                    GpsCase{"12, 30.5", "N", "12° 0' 0.00\" N"}, GpsCase{"12,30.5 ", "N", "12° 0' 0.00\" N"},
                    GpsCase{"12,+30.5", "N", "12° 30' 30.00\" N"}, GpsCase{"12,3.05e1", "N", "12° 30' 30.00\" N"},
                    GpsCase{"-12,-30.25", "S", "-12° -30' -15.00\" S"}, GpsCase{"12,", "N", "12° 0' 0.00\" N"},
                    // Minutes that can't be truncated to 64 bits are shown unchanged.
                    GpsCase{"1,inf", "E", "1,inf E"}, GpsCase{"1,nan", "E", "1,nan E"},
                    GpsCase{"1,1e30", "E", "1,1e30 E"}, GpsCase{"1,1e400", "E", "1,1e400 E"},
                    GpsCase{"1,1e-400", "E", "1° 0' 0.00\" E"}));

// Both Qt's default locale and C's LC_NUMERIC are set to German, whose decimal separator is a
// comma, to show the seconds still use a point.
TEST(FormatGps, WritesAPointWhateverTheLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // setlocale answers null when the German locale is not installed; the test then runs with only
    // the Qt locale changed.
    const char* c = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const QString answer = HumanReadableTool::formatGPS(QStringLiteral("37,46.494"), QStringLiteral("N"));
    // Both locales are restored before the answer is checked, so later tests start from the C
    // numeric locale and the earlier Qt default.
    if (c)
        std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(previous);
    EXPECT_EQ(answer, s("37° 46' 29.64\" N"));
}

TEST(ValueName, TakesTheMeaningOfLinesWithExactlyOneSeparator)
{
    TagFolder folder;
    // Entries split on '=', single quote and double quote. Exactly two parts give key and meaning,
    // both trimmed, so " 2  =\n Normal program " maps "2" to "Normal program". A list holding any
    // non-string, like Mixed, or a value that is not a list leaves the tag untranslated.
    folder.write("EXIF.json", R"([[{"Tag Name": "ExposureProgram", "Values /Notes": [
        "0 = Not Defined", "1 = Manual", "'MM' = Big-endian", " 2  =\n Normal program ", "3 'Quoted",
        "4 \"Double", "5 = a = b", "7 = "]},
        {"Tag Name": "Mixed", "Values /Notes": ["1 = One", 2]},
        {"Tag Name": "NotAList", "Values /Notes": "1 = One"}]])");
    // A second table for the tiff namespace, to show which table the lookup tries first.
    folder.write("TIFF.json", R"([[{"Tag Name": "ExposureProgram", "Values /Notes": ["1 = From TIFF"]}]])");
    const HumanReadableTool tool(folder.path());

    struct Case
    {
        const char* tag;
        const char* value;
        const char* nameSpace;
        const char* expected;
    };
    // The raw value is compared with each parsed key as given. Anything unmatched comes back
    // unchanged, and "7 = " maps to an empty meaning.
    const Case cases[] = {
        {"ExposureProgram", "1", "exif", "Manual"},
        {"ExposureProgram", "0", "exif", "Not Defined"},
        {"ExposureProgram", "2", "exif", "Normal program"},
        {"ExposureProgram", "3", "exif", "Quoted"},
        {"ExposureProgram", "4", "exif", "Double"},
        {"ExposureProgram", "7", "exif", ""},
        {"ExposureProgram", "5", "exif", "5"}, // three parts
        {"ExposureProgram", "'MM'", "exif", "'MM'"}, // four parts
        {"ExposureProgram", "MM", "exif", "MM"},
        {"ExposureProgram", " 1", "exif", " 1"}, // the value is not trimmed
        {"ExposureProgram", "9", "exif", "9"},
        {"ExposureProgram", "1", "tiff", "From TIFF"}, // own table first
        {"ExposureProgram", "1", "dc", "Manual"}, // then EXIF
        {"Mixed", "1", "exif", "1"},
        {"NotAList", "1", "exif", "1"},
        {"Unknown", "1", "exif", "1"},
        {"ExposureProgram", "", "exif", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tool.valueName(s(c.tag), s(c.value), s(c.nameSpace)), s(c.expected)) << c.tag << " " << c.value;
}

TEST(TagTables, LoadsEveryWellShapedFileAndSkipsTheRest)
{
    TagFolder folder;
    // EXIF ends up with two rows, A and B. Rows whose Tag Name is empty, not a string or absent
    // are skipped, and A's second row replaces its first.
    folder.write("EXIF.json", R"([[{"Tag Name": "A", "v": 1}, {"Tag Name": "B", "v": 1}],
                                  [{"Tag Name": "A", "v": 2}, {"Tag Name": ""}, {"Tag Name": 5}, {"Other": 1}]])");
    // Each rejected file breaks the required shape, an outer array of arrays of objects. Flat has
    // objects at the top, Mixed a string row, Nested an object beside a row, and Object has no
    // outer array. Broken and Empty do not parse, and Latin1 is not valid UTF-8.
    folder.write("Flat.json", R"([{"Tag Name": "A"}])");
    folder.write("Mixed.json", R"([[{"Tag Name": "A"}, "row"]])");
    folder.write("Nested.json", R"([[{"Tag Name": "A"}], {"Tag Name": "B"}])");
    folder.write("Object.json", R"({"Tag Name": "A"})");
    folder.write("Broken.json", R"([[{"Tag Name": "A"})");
    folder.write("Latin1.json", "[[{\"Tag Name\": \"\xE9\"}]]");
    folder.write("Empty.json", "");
    // A file without an extension is read too, and its key is upper-cased to "NOEXTENSION".
    folder.write("NoExtension", R"([[{"Tag Name": "N"}]])");
    folder.write("MakerApple.json", R"([[{"Tag Name": "M", "v": 1}]])");
    // The key is the part before the first dot, upper-cased, so this file and MakerApple.json both
    // claim "MAKERAPPLE".
    folder.write("makerapple.v2.json", R"([[{"Tag Name": "M", "v": 2}]])");
    // An empty outer array is well shaped and yields an empty table.
    folder.write("Zero.json", "[]");
    // A folder named like a table is not read as one.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Sub.json")));
    const HumanReadableTool tool(folder.path());

    const QStringList names = tool.tags().keys();
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()),
              (QSet<QString>{QStringLiteral("EXIF"), QStringLiteral("NOEXTENSION"), QStringLiteral("MAKERAPPLE"),
                             QStringLiteral("ZERO")}));
    const HumanReadableTool::TagTable& exif = tool.tags()[QStringLiteral("EXIF")];
    EXPECT_EQ(exif.size(), 2);
    EXPECT_EQ(exif[QStringLiteral("A")][QStringLiteral("v")].toInt(), 2); // later row wins
    // Same table name: the file listed later replaces the earlier one.
    EXPECT_EQ(tool.tags()[QStringLiteral("MAKERAPPLE")][QStringLiteral("M")][QStringLiteral("v")].toInt(), 2);
    EXPECT_TRUE(tool.tags()[QStringLiteral("ZERO")].isEmpty());
}

TEST(TagTables, MissingFolderMeansUntranslatedNamesAndValues)
{
    QTemporaryDir dir;
    // A folder that does not exist leaves the tool with no tables: names are still word-split, but
    // values pass through untranslated.
    const HumanReadableTool tool(dir.filePath(QStringLiteral("nothing-here")));
    EXPECT_TRUE(tool.tags().isEmpty());
    // The part before the colon is the node's namespace; displayName word-splits only the name
    // after it.
    const auto node = MetaProperty::create(QStringLiteral("exif:GPSAltitudeRef"), QVariant(QStringLiteral("0")));
    EXPECT_EQ(tool.displayName(*node), QStringLiteral("GPS Altitude Ref"));
    EXPECT_EQ(tool.displayValue(*node), QStringLiteral("0"));
    // tagEntry gives a false result when no table holds the tag.
    EXPECT_FALSE(tool.tagEntry(QStringLiteral("GPSAltitudeRef"), QStringLiteral("exif")));
}

TEST(TagTables, ShippedTablesAllLoadAndTranslate)
{
    const HumanReadableTool tool(shippedTables());
    // QDir::Files lists plain files only; each must give one table, so a table count below the
    // file count means a file failed to load.
    const QStringList files = QDir(shippedTables()).entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    EXPECT_EQ(tool.tags().size(), files.size()) << "a shipped table does not parse";

    struct Case
    {
        const char* name;
        const char* value;
        const char* expected;
    };
    // One coded value per tag across several namespaces; the last case has no entry and comes back
    // unchanged.
    const Case cases[] = {
        {"tiff:Orientation", "6", "Right-top (rotate 90° clockwise to view)"},
        {"tiff:ResolutionUnit", "2", "Inches"},
        {"tiff:YCbCrPositioning", "1", "Centered"},
        {"tiff:Compression", "6", "JPEG (old-style, as in EXIF thumbnails)"},
        {"exif:ExposureProgram", "1", "Manual"},
        {"exif:MeteringMode", "5", "Pattern"},
        {"exif:LightSource", "0", "Unknown"},
        {"exif:Flash", "16", "Flash did not fire, compulsory flash mode"},
        {"exif:ColorSpace", "65535", "Uncalibrated"},
        {"exif:SensingMethod", "2", "One-chip color area sensor"},
        {"exif:FileSource", "3", "Digital still camera"},
        {"exif:SceneType", "1", "Directly photographed"},
        {"exif:WhiteBalance", "0", "Auto white balance"},
        {"exif:SceneCaptureType", "3", "Night scene"},
        {"exif:GainControl", "1", "Low gain up"},
        {"exif:SubjectDistanceRange", "2", "Close view"},
        {"exif:GPSAltitudeRef", "0", "Above sea level"},
        {"exif:GPSSpeedRef", "K", "Kilometers per hour"},
        {"exif:GPSImgDirectionRef", "T", "True direction"},
        {"exif:GPSStatus", "A", "Measurement in progress"},
        {"exif:GPSMeasureMode", "3", "Three-dimensional measurement"},
        {"exif:GPSDifferential", "1", "Differential correction applied"},
        {"exifEX:SensitivityType", "2", "Recommended exposure index"},
        {"photoshop:Urgency", "5", "Normal"},
        {"exif:ExposureProgram", "42", "42"},
    };
    for (const Case& c : cases) {
        const auto node = MetaProperty::create(s(c.name), QVariant(s(c.value)));
        EXPECT_EQ(tool.displayValue(*node), s(c.expected)) << c.name;
    }
}

TEST(DisplayName, MakerNoteKeysBecomeTagNames)
{
    TagFolder folder;
    // EXIF rows named by four-digit hex IDs hold one object per maker with its own TagID and Tag
    // Name. The maker-note lookup reads these objects, and the later rows break one part of them
    // each.
    folder.write("EXIF.json", R"([[
        {"Tag Name": "0x000A", "Apple": {"TagID": "0x000A", "Tag Name": "HDRImageType"}},
        {"Tag Name": "0x0001", "Apple": {"TagID": "0x0001", "Tag Name": ""}},
        {"Tag Name": "0x0002", "Apple": {"TagID": "0x0002"}, "Zeta": {"TagID": "0x0002", "Tag Name": "Later"}},
        {"Tag Name": "0x0003", "Apple": {"TagID": "0x03", "Tag Name": "WrongId"}},
        {"Tag Name": "0x0004", "Apple": "0x0004"}]])");
    const HumanReadableTool tool(folder.path());
    // Keys are decimal tag numbers: "10" becomes 0x000A, and "+10" parses the same. " 10", "1.5"
    // and "abc" are not whole integers and are only word-split.
    const QVariantMap notes{{QStringLiteral("10"), 1},  {QStringLiteral("+10"), 1},     {QStringLiteral("14"), 1},
                            {QStringLiteral("1"), 1},   {QStringLiteral("2"), 1},       {QStringLiteral("3"), 1},
                            {QStringLiteral("4"), 1},   {QStringLiteral("abc"), 1},     {QStringLiteral("1.5"), 1},
                            {QStringLiteral(" 10"), 1}, {QStringLiteral("RunTimeX"), 1}};
    // QVariantMap sorts its keys, so "{MakerApple}" becomes child 0 and "{Other}" child 1.
    const auto root = MetaProperty::create(QStringLiteral("Root"),
                                           QVariant(QVariantMap{{QStringLiteral("{MakerApple}"), notes},
                                                                {QStringLiteral("{Other}"), notes}}));
    ASSERT_EQ(root->children().size(), 2u);
    const MetaProperty& maker = *root->children()[0];
    ASSERT_EQ(maker.name(), QStringLiteral("{MakerApple}"));
    EXPECT_EQ(tool.displayName(maker), QStringLiteral("Maker Apple"));

    QMap<QString, QString> shown;
    for (const MetaPropertyPtr& child : maker.children())
        shown[child->key().toString()] = tool.displayName(*child);
    EXPECT_EQ(shown[QStringLiteral("10")], QStringLiteral("HDR Image Type"));
    EXPECT_EQ(shown[QStringLiteral("+10")], QStringLiteral("HDR Image Type"));
    // No row holds 0x000E, so the fallback is "Apple" and 14 written as four hex digits.
    EXPECT_EQ(shown[QStringLiteral("14")], QStringLiteral("Apple 0x000E"));
    EXPECT_EQ(shown[QStringLiteral("1")], QStringLiteral("Apple 0x0001")); // empty tag name
    EXPECT_EQ(shown[QStringLiteral("2")], QStringLiteral("Apple 0x0002")); // first matching object decides
    EXPECT_EQ(shown[QStringLiteral("3")], QStringLiteral("Apple 0x0003")); // no object with that TagID
    EXPECT_EQ(shown[QStringLiteral("4")], QStringLiteral("Apple 0x0004"));
    EXPECT_EQ(shown[QStringLiteral("abc")], QStringLiteral("abc"));
    EXPECT_EQ(shown[QStringLiteral("1.5")], QStringLiteral("1 .5")); // word-split
    // The leading blank is kept, and word-splitting adds another before the digit run.
    EXPECT_EQ(shown[QStringLiteral(" 10")], QStringLiteral("  10"));
    EXPECT_EQ(shown[QStringLiteral("RunTimeX")], QStringLiteral("Run TimeX"));

    // Only children of a node named exactly {MakerApple} get this treatment.
    for (const MetaPropertyPtr& child : root->children()[1]->children()) {
        if (child->key() == QStringLiteral("14")) {
            EXPECT_EQ(tool.displayName(*child), QStringLiteral("14"));
        }
    }
}

TEST(DisplayName, ShippedAppleMappingIsReachable)
{
    const HumanReadableTool tool(shippedTables());
    // The shipped EXIF table must carry the Apple row for 10, reached through a {MakerApple}
    // parent.
    const auto root = MetaProperty::create(
        QStringLiteral("Root"),
        QVariant(QVariantMap{{QStringLiteral("{MakerApple}"), QVariantMap{{QStringLiteral("10"), 3}}}}));
    EXPECT_EQ(tool.displayName(*root->children()[0]->children()[0]), QStringLiteral("HDR Image Type"));
}

TEST(DisplayValue, GpsCoordinatesAndContainers)
{
    // An empty table folder keeps value translation out of the GPS checks.
    QTemporaryDir empty;
    const HumanReadableTool tool(empty.path());
    struct Case
    {
        const char* name;
        QVariant value;
        const char* expected;
    };
    // GPSLatitude and GPSLongitude values are formatted after a trailing reference letter is split
    // off: "11,53.1234W" gives 0.1234 × 60 = 7.40" and reference W. A value of "N" alone leaves an
    // empty coordinate, while GPSLatitudeRef and GPSDestLatitude pass through.
    const Case cases[] = {
        {"exif:GPSLatitude", QVariant(s("43,28.0469N")), "43° 28' 2.81\" N"},
        {"exif:GPSLongitude", QVariant(s("11,53.1234W")), "11° 53' 7.40\" W"},
        {"exif:GPSLatitude", QVariant(s("37,46.494")), "37° 46' 29.64\" "},
        {"exif:GPSLatitude", QVariant(s("37.7749")), "37.7749 "},
        {"exif:GPSLatitude", QVariant(s("")), " "},
        {"exif:GPSLatitude", QVariant(s("N")), " N"},
        {"exif:GPSLatitudeRef", QVariant(s("N")), "N"},
        {"exif:GPSDestLatitude", QVariant(s("43,28.0469N")), "43,28.0469N"},
    };
    for (const Case& c : cases) {
        const auto node = MetaProperty::create(s(c.name), c.value);
        EXPECT_EQ(tool.displayValue(*node), s(c.expected)) << c.name;
    }

    // Containers show their description unchanged, unless named like a coordinate.
    const auto dict = MetaProperty::create(QStringLiteral("exif:Flash"),
                                           QVariant(QVariantMap{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}}));
    // A dictionary shows its entry count as its description.
    EXPECT_EQ(tool.displayValue(*dict), QStringLiteral("2 properties"));
    const auto list = MetaProperty::create(QStringLiteral("exif:GPSLatitude"),
                                           QVariant(QVariantList{QVariant(s("10,30.5N"))}));
    EXPECT_EQ(list->type(), MetaPropertyType::Array);
    // The list's single element is formatted, so a one-element coordinate array reads like a plain
    // coordinate.
    EXPECT_EQ(tool.displayValue(*list), s("10° 30' 30.00\" N"));
}

TEST(DisplayValue, UsesTheTagTextOfMetadataTags)
{
    const HumanReadableTool tool(shippedTables());
    // The nodes come from an ImageMetadata container, whose tags' prefixes become the children's
    // namespaces and pick their tables.
    auto container = std::make_shared<ImageMetadata>();
    container->appendTag(testsupport::makeTag(QStringLiteral("tiff"), QStringLiteral("Orientation"),
                                              ImageMetadataTag::Type::String, QStringLiteral("1")));
    container->appendTag(testsupport::makeTag(QStringLiteral("exif"), QStringLiteral("GPSLatitude"),
                                              ImageMetadataTag::Type::String, QStringLiteral("1,6N")));
    const auto image = MetaProperty::create(QStringLiteral("Image #0"), PropertyValue(container));
    ASSERT_EQ(image->children().size(), 2u);
    // "Image #0" has no namespace and no split point, so it is shown unchanged.
    EXPECT_EQ(tool.displayName(*image), QStringLiteral("Image #0"));
    EXPECT_EQ(tool.displayValue(*image->children()[0]), QStringLiteral("Top-left (normal)"));
    EXPECT_EQ(tool.displayValue(*image->children()[1]), s("1° 6' 0.00\" N"));
}

TEST(SharedTool, IsMadeOnceAcrossThreads)
{
    // Each thread writes only its own slot, and every pointer must equal the first.
    const HumanReadableTool* seen[4] = {};
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = &HumanReadableTool::shared(); });
    for (auto& t : threads)
        t.join();
    for (const auto* p : seen)
        EXPECT_EQ(p, seen[0]);
    // The test binary lies in the build tree's bin folder, beside share/nixora/Tags.
    EXPECT_TRUE(seen[0]->tags().contains(QStringLiteral("EXIF")));
}

TEST(SharedTool, TagsFolderCanBeOverridden)
{
    // The current value is saved so the override can be undone for later tests.
    const QByteArray previous = qgetenv("NIXORA_TAGS_DIR");
    qputenv("NIXORA_TAGS_DIR", "/somewhere/Tags");
    EXPECT_EQ(HumanReadableTool::defaultTagsFolder(), QStringLiteral("/somewhere/Tags"));
    qunsetenv("NIXORA_TAGS_DIR");
    // Without the variable, the folder ends in share/nixora/Tags under a base the tool works out
    // itself.
    EXPECT_TRUE(HumanReadableTool::defaultTagsFolder().endsWith(QStringLiteral("/share/nixora/Tags")));
    // An empty earlier value is treated as unset and is not restored.
    if (!previous.isEmpty())
        qputenv("NIXORA_TAGS_DIR", previous);
}
