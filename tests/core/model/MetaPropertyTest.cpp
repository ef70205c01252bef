/*
 * Checks how MetaProperty turns a name and a value into a tree of nodes. The tests cover how a
 * given name splits into namespace and bare name, which node class and MetaPropertyType create
 * picks for each kind of value, and how containers, maps, arrays and structures become children.
 * Each test builds nodes only through the constructor or MetaProperty::create and reads them back
 * through the accessors, so the expectations fix the rules those accessors follow. Tags come from
 * testsupport::makeTag, and tests that share one check over many inputs run a table of cases.
 */
#include "model/MetaArrayProperty.h"
#include "model/MetaDictProperty.h"
#include "model/MetaProperty.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Only a string with exactly one colon is split; anything else keeps the whole string as the name
// under the exif namespace. For example, "a:b:c" has two colons and stays whole, ":Make" gives an
// empty namespace, and "exif:" gives an empty name.
TEST(MetaPropertyTest, NamespaceSplitsOnlyAtExactlyOneColon)
{
    // One row: the input name and the namespace and bare name expected from it.
    struct Case
    {
        const char* given;
        const char* nameSpace;
        const char* name;
    };
    // Empty input has no colon, so it maps to exif with an empty name rather than to two empty
    // parts.
    const Case cases[] = {
        {"tiff:Make", "tiff", "Make"},    {":Make", "", "Make"},      {"exif:", "exif", ""},
        {"Image #0", "exif", "Image #0"}, {"PDF#0", "exif", "PDF#0"}, {"{MakerApple}", "exif", "{MakerApple}"},
        {"a:b:c", "exif", "a:b:c"},       {"", "exif", ""},
    };
    for (const Case& c : cases) {
        // Every case uses the same value and the same remaining arguments, so only the name
        // varies; streaming c.given labels a failing row.
        const MetaProperty node(QString::fromUtf8(c.given), QVariant(1), {}, nullptr, false);
        EXPECT_EQ(node.nameSpace(), QString::fromUtf8(c.nameSpace)) << c.given;
        EXPECT_EQ(node.name(), QString::fromUtf8(c.name)) << c.given;
    }
}

// In this table, create picks the node class from the value. An ImageMetadata container, a
// Structure tag and a map give a dictionary node, and the array-like tags and a list give an array
// node. Everything else gives a leaf.
TEST(MetaPropertyTest, CreateChoosesClassAndTypeFromTheValue)
{
    using T = ImageMetadataTag::Type;
    struct Case
    {
        const char* what;
        PropertyValue value;
        MetaPropertyType type;
        int kind; // 0 leaf, 1 dict, 2 array
    };
    // An empty PropertyValue gives Null and an Invalid tag gives Unknown, both as leaves. A plain
    // QString value gives Default, not String; only a String-typed tag gives String. Both
    // ArrayAlternate and AlternateText count as Array.
    const Case cases[] = {
        {"no value", PropertyValue(), MetaPropertyType::Null, 0},
        {"container", PropertyValue(std::make_shared<ImageMetadata>()), MetaPropertyType::Dict, 1},
        {"default tag", PropertyValue(testsupport::makeTag(QStringLiteral("tiff"), QStringLiteral("Make"), T::Default)),
         MetaPropertyType::Default, 0},
        {"string tag", PropertyValue(testsupport::makeTag(QStringLiteral("tiff"), QStringLiteral("Make"), T::String)),
         MetaPropertyType::String, 0},
        {"unordered array tag",
         PropertyValue(testsupport::makeTag(QStringLiteral("dc"), QStringLiteral("subject"), T::ArrayUnordered)),
         MetaPropertyType::Array, 2},
        {"ordered array tag",
         PropertyValue(testsupport::makeTag(QStringLiteral("dc"), QStringLiteral("creator"), T::ArrayOrdered)),
         MetaPropertyType::Array, 2},
        {"alternate array tag",
         PropertyValue(testsupport::makeTag(QStringLiteral("dc"), QStringLiteral("x"), T::ArrayAlternate)),
         MetaPropertyType::Array, 2},
        {"alternate text tag",
         PropertyValue(testsupport::makeTag(QStringLiteral("dc"), QStringLiteral("title"), T::AlternateText)),
         MetaPropertyType::Array, 2},
        {"structure tag",
         PropertyValue(testsupport::makeTag(QStringLiteral("exif"), QStringLiteral("Flash"), T::Structure)),
         MetaPropertyType::Dict, 1},
        {"invalid tag", PropertyValue(testsupport::makeTag(QStringLiteral("x"), QStringLiteral("y"), T::Invalid)),
         MetaPropertyType::Unknown, 0},
        {"list", PropertyValue(QVariant(QVariantList{1, 2})), MetaPropertyType::Array, 2},
        {"map", PropertyValue(QVariant(QVariantMap{{QStringLiteral("Make"), QStringLiteral("Nikon")}})),
         MetaPropertyType::Dict, 1},
        {"string", PropertyValue(QVariant(QStringLiteral("Nikon"))), MetaPropertyType::Default, 0},
        {"number", PropertyValue(QVariant(42)), MetaPropertyType::Default, 0},
    };
    for (const Case& c : cases) {
        // The name is the same for every case, so only the value decides the type and class.
        const MetaPropertyPtr node = MetaProperty::create(QStringLiteral("n"), c.value);
        EXPECT_EQ(node->type(), c.type) << c.what;
        // The class is told apart by dynamic_cast; a node is a leaf exactly when it is neither
        // subclass.
        const bool isDict = dynamic_cast<MetaDictProperty*>(node.get()) != nullptr;
        const bool isArray = dynamic_cast<MetaArrayProperty*>(node.get()) != nullptr;
        EXPECT_EQ(isDict, c.kind == 1) << c.what;
        EXPECT_EQ(isArray, c.kind == 2) << c.what;
        // None of these nodes is mutable, the container included, because that container is empty;
        // the next test shows that a filled one is mutable.
        EXPECT_FALSE(node->isMutable()) << c.what;
    }
}

// Each tag of an ImageMetadata container becomes one child, in append order, keyed by its bare
// name.
TEST(MetaPropertyTest, ContainerTagsBecomeChildrenWithBareNameAsKey)
{
    auto container = std::make_shared<ImageMetadata>();
    container->appendTag(testsupport::makeTag(QStringLiteral("tiff"), QStringLiteral("Make"),
                                              ImageMetadataTag::Type::String, QStringLiteral("NIKON")));
    // A tag without prefix or name is kept, its missing part read as empty text.
    container->appendTag(testsupport::makeTag(QString(), QStringLiteral("Orphan"), ImageMetadataTag::Type::Default));
    // Even the tag with an empty name is kept, so all three appended tags count as children.
    container->appendTag(testsupport::makeTag(QStringLiteral("xmp"), QString(), ImageMetadataTag::Type::Default));

    // "Image #0" has no colon, so the root itself is not split.
    const MetaPropertyPtr root = MetaProperty::create(QStringLiteral("Image #0"), container);
    ASSERT_EQ(root->childCount(), 3);
    // A container holding tags is mutable, unlike the empty one checked at the end.
    EXPECT_TRUE(root->isMutable());
    const MetaProperty& make = *root->children()[0];
    EXPECT_EQ(make.nameSpace(), QStringLiteral("tiff"));
    EXPECT_EQ(make.name(), QStringLiteral("Make"));
    // The key drops the namespace, so the tag in tiff named Make is keyed "Make".
    EXPECT_EQ(make.key().toString(), QStringLiteral("Make"));
    EXPECT_EQ(make.type(), MetaPropertyType::String);
    // Each child points back to the node that owns it.
    EXPECT_EQ(make.parent(), root.get());
    EXPECT_FALSE(make.nameUnavailable());
    // A String leaf describes itself by its text value.
    EXPECT_EQ(make.valueDescription(), QStringLiteral("NIKON"));
    EXPECT_EQ(root->children()[1]->nameSpace(), QString());
    EXPECT_EQ(root->children()[1]->name(), QStringLiteral("Orphan"));
    EXPECT_EQ(root->children()[2]->nameSpace(), QStringLiteral("xmp"));
    EXPECT_EQ(root->children()[2]->name(), QString());
    // With more than one child, the description is a count; three children read "3 properties".
    EXPECT_EQ(root->valueDescription(), QStringLiteral("3 properties"));

    // An empty container is not mutable.
    EXPECT_FALSE(MetaProperty::create(QStringLiteral("Image #0"), std::make_shared<ImageMetadata>())->isMutable());
}

// A map entry becomes a child keyed by the map key, with type Default.
TEST(MetaPropertyTest, DictionaryEntryIsExifDefaultWithItsKey)
{
    const MetaPropertyPtr root = MetaProperty::create(
        QStringLiteral("PDF#0"), QVariant(QVariantMap{{QStringLiteral("Make"), QStringLiteral("Nikon")}}));
    ASSERT_EQ(root->childCount(), 1);
    const MetaProperty& make = *root->children()[0];
    // A map key carries no namespace, so the child falls back to exif, as a name without a colon
    // does in the first test.
    EXPECT_EQ(make.nameSpace(), QStringLiteral("exif"));
    EXPECT_EQ(make.name(), QStringLiteral("Make"));
    EXPECT_EQ(make.key().toString(), QStringLiteral("Make"));
    EXPECT_EQ(make.type(), MetaPropertyType::Default);
    // One child: the container describes itself by that child.
    EXPECT_EQ(root->valueDescription(), QStringLiteral("Nikon"));
}

// Array elements become children named by position, with no usable key.
TEST(MetaPropertyTest, ArrayTagElementsAreNumberedAndNameless)
{
    using T = ImageMetadataTag::Type;
    auto array = testsupport::makeTag(QStringLiteral("dc"), QStringLiteral("creator"), T::ArrayOrdered);
    for (const char* text : {"Ann", "Bob", "Cy"})
        array->elements.append(
            testsupport::makeTag(QStringLiteral("dc"), QStringLiteral("creator"), T::String, QString::fromUtf8(text)));

    // The sub-element tags are appended to elements before create is called, so the node is built
    // with all three.
    const MetaPropertyPtr node = MetaProperty::create(QStringLiteral("dc:creator"), array, QStringLiteral("creator"));
    ASSERT_EQ(node->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const MetaProperty& child = *node->children()[static_cast<size_t>(i)];
        // Element i is named QString::number(i), giving 0, 1 and 2. Each element has the exif
        // namespace, nameUnavailable set and an invalid key.
        EXPECT_EQ(child.name(), QString::number(i));
        EXPECT_EQ(child.nameSpace(), QStringLiteral("exif"));
        EXPECT_TRUE(child.nameUnavailable());
        EXPECT_FALSE(child.key().isValid());
        EXPECT_EQ(child.parent(), node.get());
    }
    // Three elements describe as a count, as the container does.
    EXPECT_EQ(node->valueDescription(), QStringLiteral("3 properties"));

    // An array with one element describes itself by that element, so this AlternateText reads
    // "Hello".
    auto single = testsupport::makeTag(QStringLiteral("dc"), QStringLiteral("title"), T::AlternateText);
    single->elements.append(
        testsupport::makeTag(QStringLiteral("xml"), QStringLiteral("lang"), T::String, QStringLiteral("Hello")));
    EXPECT_EQ(MetaProperty::create(QStringLiteral("dc:title"), single)->valueDescription(), QStringLiteral("Hello"));

    // An array with no elements describes as empty text rather than as "0 properties".
    EXPECT_EQ(MetaProperty::create(QStringLiteral("dc:subject"),
                                   testsupport::makeTag(QStringLiteral("dc"), QStringLiteral("subject"),
                                                        T::ArrayUnordered))
                  ->valueDescription(),
              QString());
}

// Structure fields become children named and keyed by their field names, in the order they were
// appended.
TEST(MetaPropertyTest, StructureFieldsBecomeNamedChildren)
{
    using T = ImageMetadataTag::Type;
    auto flash = testsupport::makeTag(QStringLiteral("exif"), QStringLiteral("Flash"), T::Structure);
    // Each field is a pair of a field name and its tag.
    flash->fields.append(
        {QStringLiteral("Fired"),
         testsupport::makeTag(QStringLiteral("exif"), QStringLiteral("Fired"), T::Default, QStringLiteral("False"))});
    flash->fields.append(
        {QStringLiteral("Mode"),
         testsupport::makeTag(QStringLiteral("exif"), QStringLiteral("Mode"), T::Default, QStringLiteral("2"))});

    const MetaPropertyPtr node = MetaProperty::create(QStringLiteral("exif:Flash"), flash);
    ASSERT_EQ(node->childCount(), 2);
    EXPECT_EQ(node->children()[0]->name(), QStringLiteral("Fired"));
    // The field name also serves as the child's key.
    EXPECT_EQ(node->children()[0]->key().toString(), QStringLiteral("Fired"));
    EXPECT_EQ(node->children()[1]->name(), QStringLiteral("Mode"));
    // A structure node stays immutable even with two children, unlike a filled container.
    EXPECT_FALSE(node->isMutable());
}

TEST(MetaPropertyTest, LeafWithoutValueDescribesAsEmpty)
{
    // An empty PropertyValue makes a leaf with no children and an empty description.
    const MetaPropertyPtr node = MetaProperty::create(QStringLiteral("exif:Nothing"), PropertyValue());
    EXPECT_EQ(node->childCount(), 0);
    EXPECT_EQ(node->valueDescription(), QString());
}

} // namespace
