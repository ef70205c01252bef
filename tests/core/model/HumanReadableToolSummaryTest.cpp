/*
 * Checks MetaFile's summaries. displayNames() lists the readable names of the children of each
 * top-level node, each name once, in first-seen order. displayValues() maps each of those names to
 * its translated value, and a later node's value replaces an earlier one under the same name.
 * TreeFile builds the tree by hand, with nodes over ImageMetadata containers or over plain Qt maps
 * and lists. Top-level leaves, array nodes and anything below the second level add nothing to
 * either summary.
 */
#include "model/MetaFile.h"
#include "model/MetaProperty.h"
#include "platform/ImageMetadata.h"
#include "platform/ImageMetadataTag.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A file object whose tree the test builds by hand.
class TreeFile : public MetaFile
{
public:
    TreeFile()
        : MetaFile(QStringLiteral("/nonexistent/tree.jpg"))
    {
    }
    // Appends to the protected m_properties list, so the top-level order is the order of add()
    // calls, and the file's own path plays no part.
    void add(MetaPropertyPtr node) { m_properties.push_back(std::move(node)); }
};

} // namespace

TEST(DisplaySummaries, SecondLevelNamesOnceAndLaterValuesWin)
{
    auto first = std::make_shared<ImageMetadata>();
    first->appendTag(testsupport::makeTag(QStringLiteral("tiff"), QStringLiteral("Make"),
                                          ImageMetadataTag::Type::String, QStringLiteral("Canon")));
    first->appendTag(testsupport::makeTag(QStringLiteral("exif"), QStringLiteral("GPSAltitudeRef"),
                                          ImageMetadataTag::Type::String, QStringLiteral("0")));
    // This gives the same readable name as tiff:Make but comes later, so "Make" is listed once and
    // takes the value "Nikon".
    first->appendTag(testsupport::makeTag(QStringLiteral("exifEX"), QStringLiteral("Make"),
                                          ImageMetadataTag::Type::String, QStringLiteral("Nikon")));
    auto second = std::make_shared<ImageMetadata>();
    second->appendTag(testsupport::makeTag(QStringLiteral("exif"), QStringLiteral("GPSLatitude"),
                                           ImageMetadataTag::Type::String, QStringLiteral("1,30N")));

    TreeFile file;
    file.add(MetaProperty::create(QStringLiteral("Image #0"), PropertyValue(first)));
    // A top-level leaf contributes nothing.
    file.add(MetaProperty::create(QStringLiteral("Loose"), QVariant(QStringLiteral("x"))));
    // Grandchildren are not looked at; a nameless child gives "", a child without value an empty value.
    file.add(
        MetaProperty::create(QStringLiteral("Image #1"),
                             QVariant(QVariantMap{{QStringLiteral("Nested"), QVariantMap{{QStringLiteral("Deep"), 1}}},
                                                  {QStringLiteral("NoValue"), QVariant()}})));
    file.add(MetaProperty::create(QStringLiteral("Image #2"), PropertyValue(second)));
    file.add(MetaProperty::create(QStringLiteral("List"), QVariant(QVariantList{QStringLiteral("element")})));

    // Names follow first-seen order across nodes: Image #0's tags, then Image #1's map keys in map
    // order, then Image #2's tag; raw names are word-split.
    EXPECT_EQ(file.displayNames(),
              (QStringList{QStringLiteral("Make"), QStringLiteral("GPS Altitude Ref"), QStringLiteral("Nested"),
                           QStringLiteral("No Value"), QStringLiteral("GPS Latitude")}));
    const QMap<QString, QString> values = file.displayValues();
    EXPECT_EQ(values.size(), 5);
    EXPECT_EQ(values[QStringLiteral("Make")], QStringLiteral("Nikon"));
    // Values pass through the tag tables and GPS formatting: "0" becomes its meaning, and "1,30N"
    // splits into 1 degree, 30 minutes and the reference N.
    EXPECT_EQ(values[QStringLiteral("GPS Altitude Ref")], QStringLiteral("Above sea level"));
    EXPECT_EQ(values[QStringLiteral("Nested")], QStringLiteral("1"));
    EXPECT_EQ(values[QStringLiteral("No Value")], QString());
    EXPECT_EQ(values[QStringLiteral("GPS Latitude")], QString::fromUtf8("1° 30' 0.00\" N"));
}

TEST(DisplaySummaries, OnlyDictionaryNodesAreWalked)
{
    TreeFile file;
    // An array node is not a dictionary: its elements are not walked.
    file.add(MetaProperty::create(QStringLiteral("Array"), QVariant(QVariantList{1, 2})));
    EXPECT_TRUE(file.displayNames().isEmpty());
    EXPECT_TRUE(file.displayValues().isEmpty());
}
