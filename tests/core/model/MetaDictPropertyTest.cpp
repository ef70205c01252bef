/*
 * Tests MetaDictProperty, the dictionary node of the metadata tree, and its removal of tags. Nodes
 * are built over ImageMetadata containers of plain string tags, or over a real JPEG's metadata.
 * removeMatching and removeProperties delete matching tags from the node's container, prune its
 * children and record each removed "prefix:name" path. The tests read that record through
 * removedPaths or takeRemovedPaths. wildcardMatch and the fixed group and name lists are checked
 * on their own, and protected names stay as tree children even when their tags leave the
 * container.
 */
#include "model/MetaDictProperty.h"

#include "TestSupport.h"
#include "model/MetaArrayProperty.h"
#include "platform/ImageSource.h"
#include "platform/private/ImageMetadataNative.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The whole "prefix:name" text is compared exactly, with case.
bool hasPath(const ImageMetadata& container, const QString& path)
{
    for (const auto& tag : container.tags()) {
        if (tag->prefix + QLatin1Char(':') + tag->name == path)
            return true;
    }
    return false;
}

// The "removed: " lines the command-line tool prints for the node's removals so far.
std::string takePrinted(MetaDictProperty& node)
{
    // One "removed: " line per recorded path, in recorded order.
    std::string printed;
    for (const QString& path : node.takeRemovedPaths())
        printed += "removed: " + path.toStdString() + "\n";
    return printed;
}

// A container of plain string tags, one per "prefix:name".
ImageMetadataRef containerWith(const QStringList& paths)
{
    auto container = std::make_shared<ImageMetadata>();
    for (const QString& path : paths) {
        auto tag = std::make_shared<ImageMetadataTag>();
        // The prefix is the text before the first colon. With no colon, indexOf gives -1, so
        // left(-1) gives the whole text as prefix and mid(0) the whole text as name.
        const qsizetype colon = path.indexOf(QLatin1Char(':'));
        tag->prefix = path.left(colon);
        tag->name = path.mid(colon + 1);
        tag->type = ImageMetadataTag::Type::String;
        // Every tag gets the same text, so only the paths tell tags apart.
        tag->text = QStringLiteral("value");
        container->appendTag(tag);
    }
    return container;
}

QStringList childPaths(const MetaProperty& node)
{
    QStringList paths;
    for (const MetaPropertyPtr& child : node.children())
        paths << child->nameSpace() + QLatin1Char(':') + child->name();
    return paths;
}

QStringList tagPaths(const ImageMetadata& container)
{
    QStringList paths;
    for (const ImageMetadataTagRef& tag : container.tags())
        paths << tag->prefix + QLatin1Char(':') + tag->name;
    return paths;
}

struct Tree
{
    // Holding the container keeps it alive beside the node and lets tests inspect what removal
    // left in it.
    ImageMetadataRef container;
    std::unique_ptr<MetaDictProperty> root;
};

Tree treeWith(const QStringList& paths)
{
    Tree tree;
    tree.container = containerWith(paths);
    // The node is built directly over the shared container, with no parent, so its removals edit
    // that same container.
    tree.root = std::make_unique<MetaDictProperty>(QStringLiteral("Image #0"), tree.container, QVariant(), nullptr,
                                                   false);
    return tree;
}

TEST(MetaDictPropertyTest, WildcardMatchIsWholeTextCaseInsensitiveLike)
{
    struct Case
    {
        const char* subject;
        const char* pattern;
        bool matches;
    };
    // The subject is the full "prefix:name" text. '*' matches any run, even an empty one, case is
    // folded per character, and every other pattern character is literal.
    const Case cases[] = {
        {"exif:GPSLatitude", "*:*gps*", true},
        {"exif:GPSLatitude", "EXIF:*", true},
        {"exif:GPSLatitude", "gps:*", false},
        {"exif:GPSLatitude", "*GPS*", true}, // '*' runs across the colon
        {"exif:GPSLatitude", "*:exif:GPSLatitude", false},
        {"exif:Make", "*:make", true},
        {"exif:Make", "*:Mak", false}, // whole text only
        {"exif:Make", "*:?ake", true},
        {"exif:Make", "*:??ake", false}, // '?' is exactly one character
        {"exif:Make", "*:Make?", false},
        {"exif:Mäke", "*:m?ke", true}, // '?' takes one non-ASCII character
        {"exif:ÄRGER", "*:ärger", true}, // case-insensitive beyond ASCII
        {"exif:\U00010400", "*:\U00010428", true}, // and beyond the 16-bit range
        {"exif:a\U00010400b", "*:a?b", true}, // '?' takes a surrogate pair as one character
        {"exif:a.b", "*:a.b", true},
        {"exif:axb", "*:a.b", false}, // '.' is literal
        {"exif:[ab]", "*:[ab]", true}, // brackets are literal
        {"exif:a", "*:[ab]", false},
        {"exif:", "*:", true}, // empty name
        {"exif:x", "*:", false},
        {"xmpMM:DocumentID", "xmp:*", false},
        {"XMP-dc:creator", "XMP-*:*", true},
        {"exif:PixelXDimension", "EXIF:*", true},
        {"tiff:Orientation", "EXIF:*", false},
        {"exif:GPSLatitude", "*", true},
        {"", "*", true},
        {"", "", true},
        {"a", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MetaDictProperty::wildcardMatch(QString::fromUtf8(c.subject), QString::fromUtf8(c.pattern)),
                  c.matches)
            << c.subject << " LIKE " << c.pattern;
    }
}

TEST(MetaDictPropertyTest, RemoveMatchingEditsContainerAndReportsEveryMatch)
{
    Tree tree = treeWith({QStringLiteral("exif:GPSLatitude"), QStringLiteral("tiff:Make"),
                          QStringLiteral("exif:PixelXDimension"), QStringLiteral("exif:GPSLongitude")});
    // The namespace "EXIF" matches the tags' "exif" prefix whatever the case.
    const bool answer = tree.root->removeMatching(QStringLiteral("*"), QStringLiteral("EXIF"));
    const std::string out = takePrinted(*tree.root);

    EXPECT_TRUE(answer);
    // Reports follow the container's tag order.
    EXPECT_EQ(out, "removed: exif:GPSLatitude\nremoved: exif:PixelXDimension\nremoved: exif:GPSLongitude\n");
    // The protected name stays in the tree but leaves the container.
    EXPECT_EQ(childPaths(*tree.root),
              (QStringList{QStringLiteral("tiff:Make"), QStringLiteral("exif:PixelXDimension")}));
    EXPECT_EQ(tagPaths(*tree.container), QStringList{QStringLiteral("tiff:Make")});
}

TEST(MetaDictPropertyTest, RemoveMatchingWithoutNamespaceMatchesNameInAnyNamespace)
{
    Tree tree = treeWith({QStringLiteral("tiff:Make"), QStringLiteral("exifEX:LensMake"), QStringLiteral("xmp:make")});
    // With no namespace, only the name is matched, as a whole: "make" finds tiff:Make and xmp:make
    // but not exifEX:LensMake.
    EXPECT_TRUE(tree.root->removeMatching(QStringLiteral("make"), std::nullopt));
    EXPECT_EQ(takePrinted(*tree.root), "removed: tiff:Make\nremoved: xmp:make\n");
    EXPECT_EQ(childPaths(*tree.root), QStringList{QStringLiteral("exifEX:LensMake")});

    // A name pattern holding a colon cannot match a name without one.
    EXPECT_FALSE(tree.root->removeMatching(QStringLiteral("exifEX:LensMake"), std::nullopt));
    EXPECT_EQ(takePrinted(*tree.root), "");
}

TEST(MetaDictPropertyTest, RemoveMatchingOnNodesWithoutContainerAnswersFalse)
{
    // No value at all: nothing to match, nothing printed.
    MetaDictProperty empty(QStringLiteral("x"), PropertyValue(), QVariant(), nullptr, false);
    EXPECT_FALSE(empty.removeMatching(QStringLiteral("*"), std::nullopt));
    EXPECT_EQ(takePrinted(empty), "");

    // A plain dictionary: children are pruned, but the answer is false and nothing is printed.
    MetaDictProperty dict(QStringLiteral("PDF#0"),
                          QVariant(QVariantMap{{QStringLiteral("Author"), QStringLiteral("a")},
                                               {QStringLiteral("XResolution"), 72}}),
                          QVariant(), nullptr, false);
    EXPECT_FALSE(dict.removeMatching(QStringLiteral("*"), std::nullopt));
    EXPECT_EQ(takePrinted(dict), "");
    // The surviving child takes the namespace "exif", though the map key had none.
    EXPECT_EQ(childPaths(dict), QStringList{QStringLiteral("exif:XResolution")});
}

TEST(MetaDictPropertyTest, CustomKeyStarRemovesAllTagsButKeepsProtectedNodes)
{
    Tree tree = treeWith({QStringLiteral("tiff:Make"), QStringLiteral("tiff:xresolution"),
                          QStringLiteral("exif:PixelYDimension"), QStringLiteral("tiff:YResolution"),
                          QStringLiteral("dc:creator")});
    // Going by the cases below, the flags after the custom keys are GPS, XMP, custom and all; here
    // only custom is on, with the key "*".
    const CleaningInfo info{{QStringLiteral("*")}, false, false, true, false};
    EXPECT_TRUE(tree.root->removeProperties(info));
    EXPECT_TRUE(tagPaths(*tree.container).isEmpty());
    // The resolution and pixel-dimension names are kept as nodes whatever their case,
    // tiff:xresolution included, though their tags are gone.
    EXPECT_EQ(childPaths(*tree.root),
              (QStringList{QStringLiteral("tiff:xresolution"), QStringLiteral("exif:PixelYDimension"),
                           QStringLiteral("tiff:YResolution")}));
}

TEST(MetaDictPropertyTest, RemovePropertiesFollowsTheOptions)
{
    struct Case
    {
        const char* what;
        QStringList tags;
        CleaningInfo info;
        bool answer;
        const char* printed;
        QStringList left; // tags left in the container
    };
    // These GPS tags sit under two namespaces, to show the order of the GPS steps.
    const QStringList gpsTags = {QStringLiteral("exif:GPSLatitude"), QStringLiteral("exif:GPSLongitude"),
                                 QStringLiteral("gps:Other")};
    // In every case below, the answer is true exactly when at least one path was reported.
    const Case cases[] = {
        // The first GPS pattern matched, so the namespace "gps" is never tried.
        {"gps only",
         gpsTags,
         CleaningInfo{{}, true, false, false, false},
         true,
         "removed: exif:GPSLatitude\nremoved: exif:GPSLongitude\n",
         {QStringLiteral("gps:Other")}},
        {"gps namespace fallback",
         {QStringLiteral("gps:Position"), QStringLiteral("tiff:Make")},
         CleaningInfo{{}, true, false, false, false},
         true,
         "removed: gps:Position\n",
         {QStringLiteral("tiff:Make")}},
        {"gps nothing",
         {QStringLiteral("tiff:Make")},
         CleaningInfo{{}, true, false, false, false},
         false,
         "",
         {QStringLiteral("tiff:Make")}},
        {"xmp only",
         {QStringLiteral("xmp:CreatorTool"), QStringLiteral("xmpMM:DocumentID")},
         CleaningInfo{{}, false, true, false, false},
         true,
         "removed: xmp:CreatorTool\n",
         {QStringLiteral("xmpMM:DocumentID")}},
        // Earlier custom matches still count when the GPS steps find nothing.
        {"custom then gps",
         {QStringLiteral("tiff:Make"), QStringLiteral("tiff:Model")},
         CleaningInfo{{QStringLiteral("make")}, true, false, true, false},
         true,
         "removed: tiff:Make\n",
         {QStringLiteral("tiff:Model")}},
        {"custom keys ignored when custom is off",
         {QStringLiteral("tiff:Make")},
         CleaningInfo{{QStringLiteral("Make")}, false, false, false, false},
         false,
         "",
         {QStringLiteral("tiff:Make")}},
        {"wildcard custom key",
         {QStringLiteral("exif:GPSLatitude"), QStringLiteral("tiff:Make")},
         CleaningInfo{{QStringLiteral("GPS*")}, false, false, true, false},
         true,
         "removed: exif:GPSLatitude\n",
         {QStringLiteral("tiff:Make")}},
        {"empty custom key matches only empty names",
         {QStringLiteral("tiff:Make"), QStringLiteral("tiff:")},
         CleaningInfo{{QString()}, false, false, true, false},
         true,
         "removed: tiff:\n",
         {QStringLiteral("tiff:Make")}},
        {"all: tiff stays",
         {QStringLiteral("tiff:Orientation"), QStringLiteral("tiff:XResolution")},
         CleaningInfo{{}, false, false, false, true},
         false,
         "",
         {QStringLiteral("tiff:Orientation"), QStringLiteral("tiff:XResolution")}},
        // Descriptive tags outside the fixed lists go too; layout tags stay.
        {"all: descriptive tags of other namespaces",
         {QStringLiteral("tiff:Artist"), QStringLiteral("tiff:Orientation"), QStringLiteral("dc:creator"),
          QStringLiteral("exifEX:CameraOwnerName"), QStringLiteral("tiff:Compression")},
         CleaningInfo{{}, false, false, false, true},
         true,
         "removed: tiff:Artist\nremoved: dc:creator\nremoved: exifEX:CameraOwnerName\n",
         {QStringLiteral("tiff:Orientation"), QStringLiteral("tiff:Compression")}},
        // Groups first (in list order), then identifying names; other options are ignored.
        {"all: groups then names",
         {QStringLiteral("tiff:Make"), QStringLiteral("XMP-dc:Title"), QStringLiteral("exif:PixelXDimension"),
          QStringLiteral("exif:GPSLatitude"), QStringLiteral("xmp:CreatorTool")},
         CleaningInfo{{QStringLiteral("CreatorTool")}, false, true, true, true},
         true,
         "removed: exif:PixelXDimension\nremoved: exif:GPSLatitude\nremoved: xmp:CreatorTool\nremoved: XMP-dc:Title\n"
         "removed: tiff:Make\n",
         {}},
    };
    for (const Case& c : cases) {
        // Each case builds a fresh tree, so removals never carry over between cases.
        Tree tree = treeWith(c.tags);
        const bool answer = tree.root->removeProperties(c.info);
        std::string printed;
        for (const QString& path : tree.root->removedPaths())
            printed += "removed: " + path.toStdString() + "\n";
        EXPECT_EQ(printed, c.printed) << c.what;
        EXPECT_EQ(answer, c.answer) << c.what;
        EXPECT_EQ(tagPaths(*tree.container), c.left) << c.what;
    }
}

TEST(MetaDictPropertyTest, ClearAllKeepsProtectedNodeButDropsItsTag)
{
    // Clear-all protects the node as well, but the tag is reported and dropped, so the answer is
    // true.
    Tree tree = treeWith({QStringLiteral("exif:PixelXDimension")});
    EXPECT_TRUE(tree.root->removeProperties(CleaningInfo{{}, false, false, false, true}));
    EXPECT_EQ(takePrinted(*tree.root), "removed: exif:PixelXDimension\n");
    EXPECT_EQ(childPaths(*tree.root), QStringList{QStringLiteral("exif:PixelXDimension")});
    EXPECT_TRUE(tagPaths(*tree.container).isEmpty());
}

TEST(MetaDictPropertyTest, FixedListsHaveTheirSizesAndOrder)
{
    // These checks pin each list's size and ends, so any edit to the lists shows up here.
    EXPECT_EQ(MetaDictProperty::metadataGroups().size(), 76);
    EXPECT_EQ(MetaDictProperty::metadataGroups().front(), QStringLiteral("AFCP"));
    EXPECT_EQ(MetaDictProperty::metadataGroups().back(), QStringLiteral("XMP-*"));
    EXPECT_EQ(MetaDictProperty::identifyingNames().size(), 11);
    EXPECT_EQ(MetaDictProperty::identifyingNames().back(), QStringLiteral("ProfileName"));
}

} // namespace

// The tree over a container read from a real file, and removal through it.
TEST(MetaDictPropertyTest, TreeOverARealContainer)
{
    // A real JPEG exercises tree building for plain strings, arrays and nested structures.
    auto source = ImageSource::open(testsupport::dataPath(QStringLiteral("images/BlueSquare.jpg")));
    ASSERT_TRUE(source);
    auto container = source->metadataAtIndex(0);
    ASSERT_TRUE(container);
    // The node is built over a mutable copy, so removals below must leave the source's container
    // untouched.
    auto node = MetaProperty::create(QStringLiteral("Image #0"), container->mutableCopy());
    auto* image = dynamic_cast<MetaDictProperty*>(node.get());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->nameSpace(), QStringLiteral("exif"));
    // The node has one child per tag in the container.
    EXPECT_EQ(image->childCount(), container->tags().size());

    auto child = [&](const QString& ns, const QString& name) -> const MetaProperty* {
        for (const auto& c : image->children()) {
            if (c->nameSpace() == ns && c->name() == name)
                return c.get();
        }
        return nullptr;
    };
    const MetaProperty* tool = child(QStringLiteral("xmp"), QStringLiteral("CreatorTool"));
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->type(), MetaPropertyType::String);
    // key() is the tag name without its prefix.
    EXPECT_EQ(tool->key().toString(), QStringLiteral("CreatorTool"));
    EXPECT_EQ(tool->valueDescription(), QStringLiteral("Adobe Photoshop CS2 Macintosh"));

    const MetaProperty* subject = child(QStringLiteral("dc"), QStringLiteral("subject"));
    // dc:subject becomes an array node whose children are named by index, so the fifth is "4".
    ASSERT_TRUE(dynamic_cast<const MetaArrayProperty*>(subject));
    EXPECT_EQ(subject->childCount(), 5);
    EXPECT_EQ(subject->children()[4]->name(), QStringLiteral("4"));
    EXPECT_EQ(subject->children()[4]->valueDescription(), QStringLiteral(".jpg"));

    const MetaProperty* derived = child(QStringLiteral("xmpMM"), QStringLiteral("DerivedFrom"));
    // xmpMM:DerivedFrom becomes a dictionary node whose fields carry their own stRef namespace.
    ASSERT_TRUE(dynamic_cast<const MetaDictProperty*>(derived));
    ASSERT_EQ(derived->childCount(), 2);
    EXPECT_EQ(derived->children()[0]->nameSpace(), QStringLiteral("stRef"));
    EXPECT_EQ(derived->children()[0]->name(), QStringLiteral("instanceID"));

    // Removing through the tree edits the node's own container.
    EXPECT_TRUE(image->removeMatching(QStringLiteral("*"), QStringLiteral("xmp")));
    // value().container() is the copy the node was built over.
    auto edited = node->value().container();
    EXPECT_FALSE(hasPath(*edited, QStringLiteral("xmp:CreatorTool")));
    const auto& xmp = edited->native().xmp;
    // The Exiv2 XMP data behind the copy no longer holds the key, so the removal reaches the
    // native metadata as well.
    EXPECT_EQ(xmp.findKey(Exiv2::XmpKey("Xmp.xmp.CreatorTool")), xmp.end());
    // The container read from the file still has the tag.
    EXPECT_TRUE(hasPath(*container, QStringLiteral("xmp:CreatorTool")));
}
