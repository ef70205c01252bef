/*
 * Checks the text that printTree writes for a node tree. A leaf is one line "Label: value"; a
 * dictionary opens with "{" and an array with "[", and each closes on its own line. Each nested
 * level is indented two more spaces. Labels and values pass through the shared HumanReadableTool
 * texts, so the expected strings fix both the layout and the readable wording that raw names and
 * codes turn into.
 */
#include "model/HumanReadableTool.h"
#include "model/MetaArrayProperty.h"
#include "model/MetaDictProperty.h"
#include "model/MetaProperty.h"
#include "platform/ImageMetadata.h"
#include "platform/ImageMetadataTag.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Collects the lines that printTree appends to the list and joins them with newlines. It adds one
// final newline, so each expected text ends with "\n"; indent is the number of leading spaces for
// the top line.
QString dump(const MetaProperty& node, int indent = 0)
{
    QStringList lines;
    node.printTree(lines, indent, HumanReadableTool::shared().texts());
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

// QVariantMap orders its entries by key, so GPSAltitudeRef prints before Speed. The braces of
// "{GPS}" are dropped from the label, and the camel-case keys are split into words. The raw "1" is
// replaced by the tool's text for that field, while Speed prints its number as is.
TEST(PrintTree, DictionaryWithTwoLeaves)
{
    const auto node = MetaProperty::create(QStringLiteral("{GPS}"),
                                           QVariant(QVariantMap{{QStringLiteral("GPSAltitudeRef"), QStringLiteral("1")},
                                                                {QStringLiteral("Speed"), 12}}));
    EXPECT_EQ(dump(*node),
              QStringLiteral("GPS: {\n"
                             "  GPS Altitude Ref: Below sea level\n"
                             "  Speed: 12\n"
                             "}\n"));
    // The indent applies to every line, the closing one included.
    EXPECT_EQ(dump(*node, 3),
              QStringLiteral("   GPS: {\n"
                             "     GPS Altitude Ref: Below sea level\n"
                             "     Speed: 12\n"
                             "   }\n"));
}

// Children print in the order their tags were appended, not sorted. Array elements print as bare
// values without a label, and the structure fields keyed "exif:Fired" and "exif:Mode" print as
// "Fired" and "Mode". A tag without a value still prints its label, a colon and a space.
TEST(PrintTree, ImageContainerWithArraysStructuresAndGps)
{
    auto subject = testsupport::makeTag(QStringLiteral("dc"), QStringLiteral("subject"),
                                        ImageMetadataTag::Type::ArrayUnordered);
    subject->elements = {testsupport::makeTag({}, {}, ImageMetadataTag::Type::String, QStringLiteral("sea")),
                         testsupport::makeTag({}, {}, ImageMetadataTag::Type::String, QStringLiteral("sky"))};
    auto flash = testsupport::makeTag(QStringLiteral("exif"), QStringLiteral("Flash"),
                                      ImageMetadataTag::Type::Structure);
    flash->fields = {{QStringLiteral("exif:Fired"),
                      testsupport::makeTag({}, {}, ImageMetadataTag::Type::String, QStringLiteral("False"))},
                     {QStringLiteral("exif:Mode"),
                      testsupport::makeTag({}, {}, ImageMetadataTag::Type::String, QStringLiteral("2"))}};
    auto container = std::make_shared<ImageMetadata>();
    container->appendTag(testsupport::makeTag(QStringLiteral("tiff"), QStringLiteral("Orientation"),
                                              ImageMetadataTag::Type::String, QStringLiteral("6")));
    container->appendTag(testsupport::makeTag(QStringLiteral("exif"), QStringLiteral("GPSLatitude"),
                                              ImageMetadataTag::Type::String, QStringLiteral("43,28.0469N")));
    container->appendTag(subject);
    container->appendTag(flash);
    container->appendTag(
        testsupport::makeTag(QStringLiteral("xmp"), QStringLiteral("Empty"), ImageMetadataTag::Type::String));
    // The name "Image #0" is printed unchanged as the top label.
    const auto image = MetaProperty::create(QStringLiteral("Image #0"), PropertyValue(container));

    EXPECT_EQ(dump(*image),
              QString::fromUtf8("Image #0: {\n"
                                "  Orientation: Right-top (rotate 90° clockwise to view)\n"
                                "  GPS Latitude: 43° 28' 2.81\" N\n"
                                "  subject: [\n"
                                "    sea\n"
                                "    sky\n"
                                "  ]\n"
                                "  Flash: {\n"
                                "    Fired: Flash did not fire\n"
                                "    Mode: Compulsory flash suppression\n"
                                "  }\n"
                                "  Empty: \n"
                                "}\n"));
}

// Array elements have no name, so a map or list inside an array prints with an empty label before
// the colon, while a plain value inside it prints alone, without ": ".
TEST(PrintTree, NamelessNodesInsideArrays)
{
    const auto node = MetaProperty::create(
        QStringLiteral("Items"),
        QVariant(QVariantList{QVariant(QVariantMap{{QStringLiteral("Name"), QStringLiteral("x")}}),
                              QVariant(QVariantList{1, 2}), QVariant(QStringLiteral("plain"))}));
    EXPECT_EQ(dump(*node),
              QStringLiteral("Items: [\n"
                             "  : {\n"
                             "    Name: x\n"
                             "  }\n"
                             "  : [\n"
                             "    1\n"
                             "    2\n"
                             "  ]\n"
                             "  plain\n"
                             "]\n"));
}

// A leaf without a value keeps the space after the colon, and an empty map still prints both
// braces, one per line.
TEST(PrintTree, LeavesWithAndWithoutValue)
{
    EXPECT_EQ(dump(*MetaProperty::create(QStringLiteral("exif:FNumber"), QVariant(QStringLiteral("2.8")))),
              QStringLiteral("F Number: 2.8\n"));
    EXPECT_EQ(dump(*MetaProperty::create(QStringLiteral("ProfileName"), PropertyValue())),
              QStringLiteral("Profile Name: \n"));
    EXPECT_EQ(dump(*MetaProperty::create(QStringLiteral("Empty"), QVariant(QVariantMap{}))),
              QStringLiteral("Empty: {\n}\n"));
}
