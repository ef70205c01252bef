/*
 * Builds a dictionary node's children and removes children whose namespace:name matches the
 * cleaning options. The constructor fills m_children once, from a metadata container, a structure
 * tag's fields or a plain map or hash. Every removal goes through removeInTurn, which marks
 * children against a list of tests, erases the marked ones from the tree and hands all matched
 * paths to the container in one call. The static lists build the clear-all tests, and
 * removeMatching builds one pattern per call for the other options.
 */
#include "model/MetaDictProperty.h"

#include "platform/WildcardMatcher.h"

#include <vector>

MetaDictProperty::MetaDictProperty(const QString& name, PropertyValue value, QVariant key, MetaProperty* parent,
                                   bool nameUnavailable)
    : MetaProperty(name, std::move(value), std::move(key), parent, nameUnavailable)
{
    const PropertyValue& v = this->value();
    // Container children are named prefix:name and keyed by the bare name. m_mutable is set only
    // here, once a non-null tag exists, so an empty container leaves it unchanged.
    if (auto container = v.container()) {
        for (const ImageMetadataTagRef& tag : container->tags()) {
            if (!tag)
                continue;
            m_children.push_back(
                MetaProperty::create(tag->prefix + QLatin1Char(':') + tag->name, tag, tag->name, this, false));
            m_mutable = true;
        }
    } else if (auto tag = v.tag()) {
        // Null fields are skipped, so the child count can be below the field count.
        for (const auto& [fieldName, fieldTag] : tag->fields) {
            if (!fieldTag)
                continue;
            m_children.push_back(MetaProperty::create(fieldName, fieldTag, fieldName, this, false));
        }
    } else if (v.isPlain()) {
        // Only a QVariantMap or QVariantHash gives children; any other plain value, a list
        // included, leaves the node empty. A map yields children in key order, a hash in its own
        // order.
        const QVariant plain = v.plain();
        if (plain.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = plain.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                m_children.push_back(MetaProperty::create(it.key(), it.value(), it.key(), this, false));
        } else if (plain.typeId() == QMetaType::QVariantHash) {
            const QVariantHash hash = plain.toHash();
            for (auto it = hash.cbegin(); it != hash.cend(); ++it)
                m_children.push_back(MetaProperty::create(it.key(), it.value(), it.key(), this, false));
        }
    }
}

int MetaDictProperty::childCount() const
{
    return static_cast<int>(m_children.size());
}

QString MetaDictProperty::valueDescription() const
{
    // With no children the description is empty; three children read "3 properties".
    if (m_children.empty())
        return QString();
    if (m_children.size() == 1)
        return m_children.front()->valueDescription();
    return QStringLiteral("%1 properties").arg(m_children.size());
}

const MetaPropertyList& MetaDictProperty::children() const
{
    return m_children;
}

const QStringList& MetaDictProperty::metadataGroups()
{
    // Each group becomes a "group:*" test in clear-all. "XML-*" and "XMP-*" carry their own
    // wildcard, so "XMP-*:*" takes every namespace beginning with XMP- at once.
    static const QStringList groups = {
        QStringLiteral("AFCP"),        QStringLiteral("APP0"),      QStringLiteral("APP1"),
        QStringLiteral("APP10"),       QStringLiteral("APP11"),     QStringLiteral("APP12"),
        QStringLiteral("APP13"),       QStringLiteral("APP14"),     QStringLiteral("APP15"),
        QStringLiteral("APP2"),        QStringLiteral("APP3"),      QStringLiteral("APP4"),
        QStringLiteral("APP5"),        QStringLiteral("APP6"),      QStringLiteral("APP7"),
        QStringLiteral("APP8"),        QStringLiteral("APP9"),      QStringLiteral("Adobe"),
        QStringLiteral("Audio"),       QStringLiteral("Author"),    QStringLiteral("CIFF"),
        QStringLiteral("Camera"),      QStringLiteral("CanonVRD"),  QStringLiteral("Document"),
        QStringLiteral("Ducky"),       QStringLiteral("EXIF"),      QStringLiteral("ExifIFD"),
        QStringLiteral("ExifTool"),    QStringLiteral("File"),      QStringLiteral("FlashPix"),
        QStringLiteral("FotoStation"), QStringLiteral("GPS"),       QStringLiteral("GlobParamIFD"),
        QStringLiteral("ICC_Profile"), QStringLiteral("IFD0"),      QStringLiteral("IFD1"),
        QStringLiteral("IPTC"),        QStringLiteral("Image"),     QStringLiteral("Insta360"),
        QStringLiteral("InteropIFD"),  QStringLiteral("ItemList"),  QStringLiteral("JFIF"),
        QStringLiteral("JUMBF"),       QStringLiteral("Jpeg2000"),  QStringLiteral("Keys"),
        QStringLiteral("Location"),    QStringLiteral("MIE"),       QStringLiteral("MPF"),
        QStringLiteral("MakerNotes"),  QStringLiteral("Meta"),      QStringLiteral("MetaIFD"),
        QStringLiteral("Microsoft"),   QStringLiteral("NikonApp"),  QStringLiteral("NikonCapture"),
        QStringLiteral("Other"),       QStringLiteral("PDF"),       QStringLiteral("PDF-update"),
        QStringLiteral("PNG"),         QStringLiteral("PNG-pHYs"),  QStringLiteral("PhotoMechanic"),
        QStringLiteral("Photoshop"),   QStringLiteral("Preview"),   QStringLiteral("PrintIM"),
        QStringLiteral("Printing"),    QStringLiteral("QuickTime"), QStringLiteral("RMETA"),
        QStringLiteral("RSRC"),        QStringLiteral("SubIFD"),    QStringLiteral("Time"),
        QStringLiteral("Trailer"),     QStringLiteral("UserData"),  QStringLiteral("Video"),
        QStringLiteral("XML"),         QStringLiteral("XML-*"),     QStringLiteral("XMP"),
        QStringLiteral("XMP-*"),
    };
    return groups;
}

const QStringList& MetaDictProperty::identifyingNames()
{
    // Each name becomes a "*:name" test in clear-all, so it goes from whatever namespace holds it.
    static const QStringList names = {
        QStringLiteral("LensModel"),  QStringLiteral("HostComputer"), QStringLiteral("Model"),
        QStringLiteral("Make"),       QStringLiteral("CreateDate"),   QStringLiteral("DateCreated"),
        QStringLiteral("ModifyDate"), QStringLiteral("FileSource"),   QStringLiteral("description"),
        QStringLiteral("rights"),     QStringLiteral("ProfileName"),
    };
    return names;
}

const QStringList& MetaDictProperty::protectedNames()
{
    // Compared case-insensitively with the bare name in removeInTurn. A matching child still has
    // its path recorded but is never marked gone, so it stays in m_children.
    static const QStringList names = {
        QStringLiteral("XResolution"),
        QStringLiteral("YResolution"),
        QStringLiteral("PixelXDimension"),
        QStringLiteral("PixelYDimension"),
    };
    return names;
}

// Compared case-sensitively with the whole namespace by the last clear-all test.
const QStringList& MetaDictProperty::renderingNamespaces()
{
    // An Ultra HDR gain map's parameters and the primary's directory of the
    // images in the file: without them the picture no longer shows in HDR.
    static const QStringList namespaces = {QStringLiteral("hdrgm"), QStringLiteral("Container")};
    return namespaces;
}

const QStringList& MetaDictProperty::pictureLayoutNames()
{
    // Compared case-insensitively with the bare name, in any namespace. The group and name tests
    // run first and may already have taken such a child.
    static const QStringList names = {
        QStringLiteral("Orientation"),
        QStringLiteral("XResolution"),
        QStringLiteral("YResolution"),
        QStringLiteral("ResolutionUnit"),
        QStringLiteral("PixelXDimension"),
        QStringLiteral("PixelYDimension"),
        QStringLiteral("ProfileName"),
        QStringLiteral("ImageWidth"),
        QStringLiteral("ImageLength"),
        QStringLiteral("BitsPerSample"),
        QStringLiteral("Compression"),
        QStringLiteral("PhotometricInterpretation"),
        QStringLiteral("SamplesPerPixel"),
        QStringLiteral("RowsPerStrip"),
        QStringLiteral("PlanarConfiguration"),
        QStringLiteral("Predictor"),
        QStringLiteral("ExtraSamples"),
        QStringLiteral("SampleFormat"),
        QStringLiteral("TileWidth"),
        QStringLiteral("TileLength"),
        QStringLiteral("FillOrder"),
        QStringLiteral("YCbCrSubSampling"),
        QStringLiteral("YCbCrPositioning"),
        QStringLiteral("YCbCrCoefficients"),
        QStringLiteral("ReferenceBlackWhite"),
        QStringLiteral("ColorMap"),
        QStringLiteral("TransferFunction"),
        QStringLiteral("WhitePoint"),
        QStringLiteral("PrimaryChromaticities"),
        QStringLiteral("NewSubfileType"),
        QStringLiteral("SubfileType"),
        QStringLiteral("PageNumber"),
        QStringLiteral("ColorSpace"),
    };
    return names;
}

bool MetaDictProperty::wildcardMatch(const QString& subject, const QString& pattern)
{
    return WildcardMatcher::match(subject, pattern);
}

bool MetaDictProperty::removeMatching(const QString& namePattern, const std::optional<QString>& namespacePattern)
{
    // With no namespace pattern the namespace part is "*": clearXMPInfo gives "xmp:*" and a custom
    // key "Artist" gives "*:Artist".
    const WildcardMatcher matcher((namespacePattern ? *namespacePattern : QStringLiteral("*")) + QLatin1Char(':')
                                  + namePattern);
    return removeInTurn(
        {[&](const MetaProperty& child) { return matcher.matchesJoined(child.nameSpace(), child.name()); }});
}

bool MetaDictProperty::removeInTurn(const std::vector<ChildTest>& tests)
{
    // gone is indexed like m_children, and nothing is erased until every test has run, so the
    // indices stay valid across tests and a child marked by one test is skipped by the later ones.
    std::vector<bool> gone(m_children.size(), false);
    QStringList paths;
    for (const ChildTest& test : tests) {
        for (size_t i = 0; i < m_children.size(); ++i) {
            const MetaProperty& child = *m_children[i];
            if (gone[i] || !test(child))
                continue;
            paths.append(child.nameSpace() + QLatin1Char(':') + child.name());
            gone[i] = !protectedNames().contains(child.name(), Qt::CaseInsensitive);
        }
    }
    if (paths.isEmpty())
        return false;

    // Whether a child matched depends only on its namespace and name, so
    // every child sharing a matched path is itself marked.
    size_t index = 0;
    // The lambda ignores its argument; index counts its calls to pair each child with the flag set
    // in the first pass.
    std::erase_if(m_children, [&](const MetaPropertyPtr&) { return gone[index++]; });

    // The tree is already trimmed here. A structure or plain node loses its marked children but
    // returns false, and m_removedPaths and the container never see their paths.
    auto container = value().container();
    if (!container)
        return false;
    // The list grows across calls until takeRemovedPaths empties it.
    m_removedPaths += paths;
    container->removeTagsWithPaths(paths);
    return true;
}

bool MetaDictProperty::removeProperties(const CleaningInfo& info)
{
    if (info.clearAllProperties) {
        // Every group, then every identifying name, then what the lists
        // miss: descriptive tags of other namespaces (an artist or copyright
        // in tiff:, an owner in exifEX:, a creator in dc:); left alone they
        // would survive a clean that reports "no change".
        static const std::vector<WildcardMatcher> matchers = [] {
            std::vector<WildcardMatcher> list;
            for (const QString& group : metadataGroups())
                list.emplace_back(group + QStringLiteral(":*"));
            for (const QString& name : identifyingNames())
                list.emplace_back(QStringLiteral("*:") + name);
            return list;
        }();
        static const std::vector<ChildTest> tests = [] {
            std::vector<ChildTest> list;
            for (const WildcardMatcher& matcher : matchers)
                list.emplace_back([&matcher](const MetaProperty& child) {
                    return matcher.matchesJoined(child.nameSpace(), child.name());
                });
            // The last test sees only what the group and name tests left, and removes all of it
            // except layout names and rendering namespaces: tiff:Artist goes, while
            // tiff:Orientation and hdrgm:Version stay.
            list.emplace_back([](const MetaProperty& child) {
                return !pictureLayoutNames().contains(child.name(), Qt::CaseInsensitive)
                    && !renderingNamespaces().contains(child.nameSpace());
            });
            return list;
        }();
        // When clearAllProperties is set, the other options are not read.
        return removeInTurn(tests);
    }

    // Each option below runs when set, and answer records whether any matched. The call stands
    // before "|| answer" so that an earlier match never skips it.
    bool answer = false;
    if (info.clearCustomProperties) {
        for (const QString& key : info.cleaningKeyPaths)
            answer = removeMatching(key, std::nullopt) || answer;
    }
    if (info.clearXMPInfo)
        answer = removeMatching(QStringLiteral("*"), QStringLiteral("xmp")) || answer;
    if (info.clearGPSInfo) {
        // GPS tags are first sought by name in every namespace ("*:*gps*"). A match returns true
        // at once, without the "gps:*" pass, which runs only when no name contains gps.
        if (removeMatching(QStringLiteral("*gps*"), QStringLiteral("*")))
            return true;
        return removeMatching(QStringLiteral("*"), QStringLiteral("gps")) || answer;
    }
    return answer;
}

void MetaDictProperty::printTree(QStringList& lines, int indent, const Texts& texts) const
{
    // A negative indent counts as zero, and a nameless node, such as a dictionary inside an array,
    // prints as ": {".
    const QString blanks(qMax(indent, 0), QLatin1Char(' '));
    const QString name = nameUnavailable() ? QString() : texts.name(*this);
    lines.append(blanks + name + QStringLiteral(": {"));
    for (const MetaPropertyPtr& child : m_children)
        child->printTree(lines, indent + 2, texts);
    lines.append(blanks + QStringLiteral("}"));
}
