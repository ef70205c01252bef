/*
 * Finds and removes personal metadata inside zip office packages, both Office Open XML (marked by
 * [Content_Types].xml) and OpenDocument (mimetype or manifest). properties and clean share one
 * pass, run. It picks the parts that go whole, then rewrites relationship files and collects the
 * ids that pointed at removed parts, then scrubs every other XML part with a per-part policy,
 * optionally cleans embedded images, and rebuilds the package. Each stage reads the `removed` set
 * and `removedIds` map the earlier stages filled, so the order matters.
 */
#include "handlers/OfficePackageCleaner.h"

#include "handlers/MetaFileFactory.h"
#include "model/MetaFile.h"
#include "platform/ImageTypes.h"
#include "platform/OfficePackage.h"
#include "platform/OfficeXmlScrubber.h"
#include "platform/WildcardMatcher.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

using Element = OfficeXmlScrubber::Element;
using Edit = OfficeXmlScrubber::Edit;
using Name = QPair<QString, QString>;

namespace {

namespace ns {
// These URIs are compared exactly with Element::namespaceUri, so the prefix a document uses never
// matters.
const QString cp = QStringLiteral("http://schemas.openxmlformats.org/package/2006/metadata/core-properties");
const QString extended = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/extended-properties");
const QString custom = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/custom-properties");
const QString relationships = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString contentTypes = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
const QString r = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString w = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString wcex = QStringLiteral("http://schemas.microsoft.com/office/word/2018/wordml/cex");
const QString x = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString x15ac = QStringLiteral("http://schemas.microsoft.com/office/spreadsheetml/2010/11/ac");
const QString xr = QStringLiteral("http://schemas.microsoft.com/office/spreadsheetml/2014/revision");
const QString xpersons = QStringLiteral("http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments");
const QString p = QStringLiteral("http://schemas.openxmlformats.org/presentationml/2006/main");
const QString p188 = QStringLiteral("http://schemas.microsoft.com/office/powerpoint/2018/8/main");
const QString dc = QStringLiteral("http://purl.org/dc/elements/1.1/");
const QString office = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString meta = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:meta:1.0");
const QString config = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:config:1.0");
const QString manifest = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
const QString officeooo = QStringLiteral("http://openoffice.org/2009/office");
const QString loext = QStringLiteral("urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0");
} // namespace ns

// The neutral name that authors of comments and changes get: what the office
// suites themselves write when personal information is removed.
const QString neutralAuthor = QStringLiteral("Author");
// Put in place of a presentation comment author's initials, alongside neutralAuthor for the name.
const QString neutralInitials = QStringLiteral("A");
// Change records of OpenDocument must carry a date.
const QString neutralDate = QStringLiteral("1970-01-01T00:00:00");

// Statistics of app.xml and the layout facts the application needs; they say
// nothing about the author.
bool isStatistic(const QString& name)
{
    // Direct children of app.xml with these names are neither shown nor removed, whatever the
    // options.
    static const QSet<QString> names = {
        QStringLiteral("Pages"),         QStringLiteral("Words"),
        QStringLiteral("Characters"),    QStringLiteral("Lines"),
        QStringLiteral("Paragraphs"),    QStringLiteral("CharactersWithSpaces"),
        QStringLiteral("Slides"),        QStringLiteral("Notes"),
        QStringLiteral("HiddenSlides"),  QStringLiteral("MMClips"),
        QStringLiteral("ScaleCrop"),     QStringLiteral("HeadingPairs"),
        QStringLiteral("TitlesOfParts"), QStringLiteral("LinksUpToDate"),
        QStringLiteral("SharedDoc"),     QStringLiteral("HyperlinksChanged"),
        QStringLiteral("DocSecurity"),   QStringLiteral("PresentationFormat"),
    };
    return names.contains(name);
}

QString capitalised(const QString& name)
{
    // Upper-cases only the first character; an empty name stays empty.
    return name.isEmpty() ? name : name.left(1).toUpper() + name.mid(1);
}

// The property names follow what users know from the office suites' dialogs
// (and exiftool): the same name for the same fact in both formats.
QString corePropertyKey(const QString& local)
{
    static const QHash<QString, QString> keys = {
        {QStringLiteral("creator"), QStringLiteral("Author")},
        {QStringLiteral("lastModifiedBy"), QStringLiteral("LastModifiedBy")},
        {QStringLiteral("created"), QStringLiteral("CreateDate")},
        {QStringLiteral("modified"), QStringLiteral("ModifyDate")},
        {QStringLiteral("revision"), QStringLiteral("RevisionNumber")},
    };
    // Unmapped names are capitalised, e.g. "title" gives "Title".
    return keys.value(local, capitalised(local));
}

// Turns an OpenDocument meta element into the key the Open XML side uses. user-defined fields take
// their key from the meta:name attribute, and known names map through the table. Any other name is
// joined from its capitalised hyphen parts, e.g. "editing-cycles" gives "EditingCycles".
QString metaPropertyKey(const Element& element)
{
    static const QHash<QString, QString> keys = {
        {QStringLiteral("initial-creator"), QStringLiteral("Author")},
        {QStringLiteral("creator"), QStringLiteral("LastModifiedBy")},
        {QStringLiteral("creation-date"), QStringLiteral("CreateDate")},
        {QStringLiteral("date"), QStringLiteral("ModifyDate")},
        {QStringLiteral("keyword"), QStringLiteral("Keywords")},
    };
    if (element.name == QLatin1String("user-defined"))
        return element.attribute(ns::meta, QStringLiteral("name"));
    if (const auto it = keys.constFind(element.name); it != keys.cend())
        return *it;
    QString key;
    for (const QString& part : element.name.split(QLatin1Char('-')))
        key += capitalised(part);
    return key;
}

bool isPropertyOf(const Element& element, const QString& rootNamespace, const QString& rootName)
{
    // True only for a direct child of the root: exactly one ancestor, and it is the root with this
    // namespace and name.
    return element.ancestors.size() == 1 && element.ancestors.front() == Name(rootNamespace, rootName);
}

bool isMetaProperty(const Element& element)
{
    // Meta properties sit two levels deep, under office:meta below the document root; the
    // statistics element is left out, like the statistics of app.xml.
    return element.ancestors.size() == 2 && element.ancestors.back() == Name(ns::office, QStringLiteral("meta"))
        && element.name != QLatin1String("document-statistic");
}

// The part a relationship file describes ("" for the package itself).
QString sourceOfRelationships(const QString& rels)
{
    // Example: "word/_rels/document.xml.rels" gives "word/" plus "document.xml", skipping the 6
    // characters of "_rels/" and chopping the 5 of ".rels". "_rels/.rels" gives the empty name,
    // and so does any name that is not a relationship file.
    const int slash = rels.lastIndexOf(QStringLiteral("_rels/"));
    if (slash < 0 || !rels.endsWith(QStringLiteral(".rels")))
        return QString();
    return rels.left(slash) + rels.mid(slash + 6).chopped(5);
}

QString resolveTarget(const QString& rels, const QString& target)
{
    // Targets are percent-decoded so they compare with entry names. A leading slash means
    // package-relative; otherwise the target is relative to the source part's folder, e.g.
    // "../media/image1.png" from "word/_rels/document.xml.rels" resolves to "media/image1.png".
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    if (decoded.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(decoded.mid(1));
    const QString source = sourceOfRelationships(rels);
    const QString folder = source.left(source.lastIndexOf(QLatin1Char('/')) + 1);
    return QDir::cleanPath(folder + decoded);
}

bool isImage(const QString& name)
{
    // Only suffixes the image handlers can write count, so any other embedded picture is left as
    // it is.
    return ImageTypes::writableExtensions().contains(QFileInfo(name).suffix().toLower());
}

} // namespace

OfficePackageCleaner::OfficePackageCleaner(const OfficePackage& package)
    : m_package(package)
{
    // A package that has [Content_Types].xml is Open XML even if it also holds a mimetype, so the
    // two flags are never both set.
    m_openXml = package.contains(QStringLiteral("[Content_Types].xml"));
    m_openDocument = !m_openXml
        && (package.contains(QStringLiteral("mimetype")) || package.contains(QStringLiteral("META-INF/manifest.xml")));
}

std::optional<QVariantMap> OfficePackageCleaner::properties(QString* problem) const
{
    QVariantMap values;
    // With every option on, every key counts as wanted and is noted in `values`; images are
    // skipped, and only the values are returned.
    CleaningInfo all;
    all.clearAllProperties = true;
    if (!run(all, false, &values, problem))
        return std::nullopt;
    return values;
}

std::optional<OfficePackageCleaner::Result> OfficePackageCleaner::clean(const CleaningInfo& info,
                                                                        QString* problem) const
{
    // Nothing is noted; embedded images are cleaned too.
    return run(info, true, nullptr, problem);
}

std::optional<QByteArray> OfficePackageCleaner::cleanedImage(const QString& name, const QByteArray& bytes,
                                                             const CleaningInfo& info, bool* changed,
                                                             QString* problem) const
{
    *changed = false;
    // The image is cleaned in a private folder under the configured temporary directory, or the
    // system one; QTemporaryDir removes that folder when it goes out of scope.
    const QString base = info.temporaryDirectory.value_or(QDir::tempPath());
    QTemporaryDir folder(QDir(base).filePath(QStringLiteral("nixora-office-XXXXXX")));
    if (!folder.isValid()) {
        *problem = QStringLiteral("no private folder for the embedded image %1").arg(name);
        return std::nullopt;
    }
    // The lowercased suffix is kept so MetaFileFactory picks the handler for the image's format.
    const QString path = folder.filePath(QStringLiteral("image.") + QFileInfo(name).suffix().toLower());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        *problem = QStringLiteral("the embedded image %1 cannot be written aside").arg(name);
        return std::nullopt;
    }
    file.close();
    CleaningInfo imageInfo = info;
    // The nested handler gets this folder as its own temporary directory.
    imageInfo.temporaryDirectory = folder.path();
    const std::unique_ptr<MetaFile> image = MetaFileFactory::create(path);
    const bool cleaned = image->clearProperties(imageInfo, std::nullopt, QDateTime::currentDateTime());
    // A failed image clean aborts the whole package. A clean that removed nothing returns the
    // original bytes with `changed` still false.
    if (image->lastCleanFailed()) {
        *problem = QStringLiteral("the embedded image %1 cannot be cleaned").arg(name);
        return std::nullopt;
    }
    if (!cleaned || image->lastClearedKeys().isEmpty())
        return bytes;
    QFile result(path);
    if (!result.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("the cleaned image %1 cannot be read back").arg(name);
        return std::nullopt;
    }
    *changed = true;
    return result.readAll();
}

std::optional<OfficePackageCleaner::Result> OfficePackageCleaner::run(const CleaningInfo& info, bool images,
                                                                      QVariantMap* values, QString* problem) const
{
    // With clearAllProperties every key is wanted; otherwise a key is wanted only when
    // clearCustomProperties is set and a wildcard in cleaningKeyPaths matches it.
    auto wants = [&](const QString& key) {
        return info.clearAllProperties
            || (info.clearCustomProperties && WildcardMatcher::matchesAny(key, info.cleaningKeyPaths));
    };
    Result result;
    // Keeps clearedKeys free of duplicates, in the order the keys were first found.
    auto commit = [&](const QStringList& keys) {
        for (const QString& key : keys) {
            if (!result.clearedKeys.contains(key))
                result.clearedKeys.append(key);
        }
    };
    // What the tree shows for a key that has no value of its own.
    auto note = [&](const QString& key, const QString& detail) {
        // Only works when a values map was given, that is, for properties(). A bare key becomes
        // "yes" only when absent, so a real value noted earlier is kept. A detail is added once to
        // the key's list.
        if (!values)
            return;
        if (detail.isEmpty()) {
            if (!values->contains(key))
                (*values)[key] = QStringLiteral("yes");
            return;
        }
        QStringList list = values->value(key).toStringList();
        if (!list.contains(detail))
            list.append(detail);
        (*values)[key] = list;
    };

    // OpenDocument encrypts parts inside an ordinary zip; the manifest says so.
    if (m_openDocument && m_package.contains(QStringLiteral("META-INF/manifest.xml"))) {
        const auto manifest = m_package.read(QStringLiteral("META-INF/manifest.xml"), problem);
        if (!manifest)
            return std::nullopt;
        // A plain byte search in the manifest; an encrypted document is refused before any other
        // part is read.
        if (manifest->contains(":encryption-data")) {
            if (problem)
                *problem = QStringLiteral("the document is encrypted; encrypted documents are not supported");
            return std::nullopt;
        }
    }

    // Parts that go as a whole.
    QSet<QString> removed;
    // A part goes whole only when its key is wanted, e.g. "docProps/thumbnail.jpeg" under
    // Thumbnail or "customXml/item1.xml" under CustomXml. Names are compared lowercased, but
    // `removed` keeps each entry's own spelling for later lookups.
    for (const OfficePackage::Entry& entry : m_package.entries()) {
        const QString lower = entry.name.toLower();
        QString key;
        if (m_openXml) {
            if (lower.startsWith(QStringLiteral("docprops/thumbnail")))
                key = QStringLiteral("Thumbnail");
            else if (lower.startsWith(QStringLiteral("customxml/")))
                key = QStringLiteral("CustomXml");
            else if (lower == QLatin1String("word/people.xml"))
                key = QStringLiteral("People");
            else if (lower.contains(QStringLiteral("/printersettings/")))
                key = QStringLiteral("PrinterSettings");
            else if (lower == QLatin1String("word/websettings.xml"))
                key = QStringLiteral("WebSettings");
        } else if (lower.startsWith(QStringLiteral("thumbnails/"))) {
            key = QStringLiteral("Thumbnail");
        }
        if (!key.isEmpty() && wants(key)) {
            removed.insert(entry.name);
            commit({key});
            note(key, entry.name);
        }
    }

    // Relationships to removed parts, and to the template a document was
    // made from (a path on the author's machine), go; the ids they had are
    // removed from the part that used them.
    QHash<QString, QSet<QString>> removedIds;
    // New bytes for parts, keyed by entry name; the written package takes these in place of the
    // originals.
    QHash<QString, QByteArray> edited;
    for (const OfficePackage::Entry& entry : m_package.entries()) {
        // Only Open XML has relationship files, and any already removed are skipped.
        if (!m_openXml || !entry.name.endsWith(QStringLiteral(".rels")) || removed.contains(entry.name))
            continue;
        const QString source = sourceOfRelationships(entry.name);
        // The relationships of a removed part go with it.
        if (!source.isEmpty() && removed.contains(source)) {
            removed.insert(entry.name);
            continue;
        }
        const auto bytes = m_package.read(entry.name, problem);
        if (!bytes)
            return std::nullopt;
        QStringList keys;
        bool changed = false;
        const auto scrubbed = OfficeXmlScrubber::scrub(
            *bytes,
            [&](const Element& element) {
                Edit edit;
                if (element.namespaceUri != ns::relationships || element.name != QLatin1String("Relationship"))
                    return edit;
                const QString id = element.attribute(QString(), QStringLiteral("Id"));
                const QString type = element.attribute(QString(), QStringLiteral("Type"));
                const bool external = element.attribute(QString(), QStringLiteral("TargetMode"))
                    == QLatin1String("External");
                const QString target = element.attribute(QString(), QStringLiteral("Target"));
                // A template link goes whether its target is internal or external, and the tree
                // shows the target path as the detail.
                if (type.endsWith(QStringLiteral("/attachedTemplate")) && wants(QStringLiteral("Template"))) {
                    keys.append(QStringLiteral("Template"));
                    note(QStringLiteral("Template"), target);
                    edit.remove = true;
                } else if (!external && removed.contains(resolveTarget(entry.name, target))) {
                    edit.remove = true;
                }
                // Ids are filed under the source part, the name policyFor looks up later; the
                // package's own relationships go under the empty name.
                if (edit.remove)
                    removedIds[source].insert(id);
                return edit;
            },
            &changed, problem);
        if (!scrubbed)
            return std::nullopt;
        // Only changed files enter `edited`, and their keys count only then, so an untouched file
        // reports nothing.
        if (changed) {
            edited.insert(entry.name, *scrubbed);
            commit(keys);
        }
    }

    // The policy for every other XML part; `keys` collects what it found.
    auto policyFor = [&](const QString& name, QStringList& keys) -> OfficeXmlScrubber::Policy {
        const QString lower = name.toLower();
        const QSet<QString> ids = removedIds.value(name);
        return [&, lower, ids](const Element& element) {
            Edit edit;
            auto found = [&](const QString& key, const QString& detail) {
                if (!keys.contains(key))
                    keys.append(key);
                note(key, detail);
            };
            // A reference to a removed relationship: the element goes when
            // the reference was all it held, else the attribute.
            if (!ids.isEmpty()) {
                for (const auto& [attribute, value] : element.attributes) {
                    if (attribute.first == ns::r && ids.contains(value))
                        edit.removedAttributes.append(attribute);
                }
                // Example: an element whose only attribute is r:embed="rId5", with rId5 removed,
                // goes entirely; one that has r:id="rId5" and other attributes loses just that
                // one.
                if (!edit.removedAttributes.isEmpty() && edit.removedAttributes.size() == element.attributes.size()) {
                    edit.remove = true;
                    return edit;
                }
            }
            if (m_openXml) {
                // The content-type list and the three property parts each return early, so the
                // checks further down run only on other parts.
                if (lower == QLatin1String("[content_types].xml")) {
                    if (element.namespaceUri == ns::contentTypes && element.name == QLatin1String("Override")) {
                        // PartName starts with a slash and entry names do not; the comparison
                        // ignores case.
                        const QString part = element.attribute(QString(), QStringLiteral("PartName")).mid(1);
                        for (const QString& gone : removed) {
                            if (gone.compare(part, Qt::CaseInsensitive) == 0)
                                edit.remove = true;
                        }
                    }
                    return edit;
                }
                if (lower == QLatin1String("docprops/core.xml")) {
                    if (isPropertyOf(element, ns::cp, QStringLiteral("coreProperties"))) {
                        const QString key = corePropertyKey(element.name);
                        if (wants(key)) {
                            // The tree's value was noted by noteValues before the scrub, so this
                            // only marks the key.
                            found(key, QString());
                            edit.remove = true;
                        }
                    }
                    return edit;
                }
                if (lower == QLatin1String("docprops/app.xml")) {
                    // Statistics stay; any other direct child of the root is a property keyed by
                    // its own element name.
                    if (isPropertyOf(element, ns::extended, QStringLiteral("Properties")) && !isStatistic(element.name)
                        && wants(element.name)) {
                        found(element.name, QString());
                        edit.remove = true;
                    }
                    return edit;
                }
                if (lower == QLatin1String("docprops/custom.xml")) {
                    if (isPropertyOf(element, ns::custom, QStringLiteral("Properties"))) {
                        // Custom properties are keyed by their name attribute, so cleaningKeyPaths
                        // can match the names users chose.
                        const QString key = element.attribute(QString(), QStringLiteral("name"));
                        if (wants(key)) {
                            found(key, QString());
                            edit.remove = true;
                        }
                    }
                    return edit;
                }
                // Word: reviewers' names, initials and dates; revision session ids.
                if (element.namespaceUri == ns::w && element.name == QLatin1String("rsids")
                    && wants(QStringLiteral("RevisionIds"))) {
                    found(QStringLiteral("RevisionIds"), QString());
                    edit.remove = true;
                    return edit;
                }
                // For w attributes, any rsid attribute is dropped, an author that is not yet
                // neutral is replaced, and initials and dates are dropped. One element can collect
                // several of these edits.
                for (const auto& [attribute, value] : element.attributes) {
                    if (attribute.first == ns::w) {
                        if (attribute.second.startsWith(QStringLiteral("rsid"))
                            && wants(QStringLiteral("RevisionIds"))) {
                            found(QStringLiteral("RevisionIds"), QString());
                            edit.removedAttributes.append(attribute);
                        } else if (attribute.second == QLatin1String("author") && value != neutralAuthor
                                   && wants(QStringLiteral("CommentAuthors"))) {
                            found(QStringLiteral("CommentAuthors"), value);
                            edit.replacedAttributes.append({attribute, neutralAuthor});
                        } else if (attribute.second == QLatin1String("initials")
                                   && wants(QStringLiteral("CommentAuthors"))) {
                            found(QStringLiteral("CommentAuthors"), value);
                            edit.removedAttributes.append(attribute);
                        } else if (attribute.second == QLatin1String("date") && wants(QStringLiteral("CommentDates"))) {
                            found(QStringLiteral("CommentDates"), value);
                            edit.removedAttributes.append(attribute);
                        }
                    } else if (attribute.first == ns::wcex && attribute.second == QLatin1String("dateUtc")
                               && wants(QStringLiteral("CommentDates"))) {
                        found(QStringLiteral("CommentDates"), value);
                        edit.removedAttributes.append(attribute);
                    }
                }
                // Excel: comment authors, people of threaded comments, the
                // folder the workbook was saved in, its revision pointer.
                if (element.namespaceUri == ns::x && element.name == QLatin1String("author")
                    && element.text != neutralAuthor && wants(QStringLiteral("CommentAuthors"))) {
                    found(QStringLiteral("CommentAuthors"), element.text);
                    edit.text = neutralAuthor;
                } else if (element.namespaceUri == ns::xpersons && element.name == QLatin1String("person")
                           && wants(QStringLiteral("CommentAuthors"))) {
                    const QString shown = element.attribute(QString(), QStringLiteral("displayName"));
                    // Only a person who is not yet neutral is rewritten; userId and providerId are
                    // replaced with it, so no account identifier remains.
                    if (shown != neutralAuthor) {
                        found(QStringLiteral("CommentAuthors"), shown);
                        edit.replacedAttributes.append({{QString(), QStringLiteral("displayName")}, neutralAuthor});
                        edit.replacedAttributes.append({{QString(), QStringLiteral("userId")}, neutralAuthor});
                        edit.replacedAttributes.append(
                            {{QString(), QStringLiteral("providerId")}, QStringLiteral("None")});
                    }
                } else if (element.namespaceUri == ns::x15ac && element.name == QLatin1String("absPath")
                           && wants(QStringLiteral("FilePath"))) {
                    // The saved folder is noted from the url attribute before the element goes.
                    found(QStringLiteral("FilePath"), element.attribute(QString(), QStringLiteral("url")));
                    edit.remove = true;
                } else if (element.namespaceUri == ns::xr && element.name == QLatin1String("revisionPtr")
                           && wants(QStringLiteral("RevisionIds"))) {
                    found(QStringLiteral("RevisionIds"), QString());
                    edit.remove = true;
                }
                // PowerPoint: comment authors and dates.
                if ((element.namespaceUri == ns::p && element.name == QLatin1String("cmAuthor"))
                    || (element.namespaceUri == ns::p188 && element.name == QLatin1String("author"))) {
                    const QString shown = element.attribute(QString(), QStringLiteral("name"));
                    if (shown != neutralAuthor && wants(QStringLiteral("CommentAuthors"))) {
                        found(QStringLiteral("CommentAuthors"), shown);
                        edit.replacedAttributes.append({{QString(), QStringLiteral("name")}, neutralAuthor});
                        edit.replacedAttributes.append({{QString(), QStringLiteral("initials")}, neutralInitials});
                        if (!element.attribute(QString(), QStringLiteral("userId")).isEmpty())
                            edit.replacedAttributes.append({{QString(), QStringLiteral("userId")}, neutralAuthor});
                        if (!element.attribute(QString(), QStringLiteral("providerId")).isEmpty())
                            edit.replacedAttributes.append(
                                {{QString(), QStringLiteral("providerId")}, QStringLiteral("None")});
                    }
                } else if (element.namespaceUri == ns::p && element.name == QLatin1String("cm")
                           && !element.attribute(QString(), QStringLiteral("dt")).isEmpty()
                           && wants(QStringLiteral("CommentDates"))) {
                    found(QStringLiteral("CommentDates"), element.attribute(QString(), QStringLiteral("dt")));
                    edit.removedAttributes.append({QString(), QStringLiteral("dt")});
                }
                // Every Open XML element ends here, so the OpenDocument checks below never see
                // one.
                return edit;
            }

            // OpenDocument.
            if (lower == QLatin1String("meta.xml")) {
                // Keys come from metaPropertyKey, so a user-defined field can be chosen by its own
                // name.
                if (isMetaProperty(element)) {
                    const QString key = metaPropertyKey(element);
                    if (wants(key)) {
                        found(key, QString());
                        edit.remove = true;
                    }
                }
                return edit;
            }
            // Manifest entries for removed parts go, so the manifest matches the written package.
            if (lower == QLatin1String("meta-inf/manifest.xml")) {
                if (element.namespaceUri == ns::manifest && element.name == QLatin1String("file-entry")
                    && removed.contains(element.attribute(ns::manifest, QStringLiteral("full-path"))))
                    edit.remove = true;
                return edit;
            }
            if (lower == QLatin1String("settings.xml")) {
                if (element.namespaceUri == ns::config && element.name == QLatin1String("config-item")) {
                    const QString item = element.attribute(ns::config, QStringLiteral("name"));
                    // Example: an item named "RsidRoot" counts as RevisionIds and "PrinterName" as
                    // PrinterSettings, while "PrinterIndependentLayout" is a layout choice and
                    // stays. The conditional parses as a ? x : ((b && c) ? y : z).
                    const QString key = item.startsWith(QStringLiteral("Rsid")) ? QStringLiteral("RevisionIds")
                        : item.startsWith(QStringLiteral("Printer"))
                            && item != QLatin1String("PrinterIndependentLayout")
                        ? QStringLiteral("PrinterSettings")
                        : QString();
                    if (!key.isEmpty() && wants(key)) {
                        found(key, QString());
                        edit.remove = true;
                    }
                }
                return edit;
            }
            // The direct parent decides; the root element has no ancestors and gets an empty name.
            const Name parent = element.ancestors.isEmpty() ? Name() : element.ancestors.back();
            // Inside a comment, the author, initials and date elements go entirely.
            if (parent == Name(ns::office, QStringLiteral("annotation"))) {
                if (element.namespaceUri == ns::dc && element.name == QLatin1String("creator")
                    && wants(QStringLiteral("CommentAuthors"))) {
                    found(QStringLiteral("CommentAuthors"), element.text);
                    edit.remove = true;
                } else if (((element.namespaceUri == ns::meta && element.name == QLatin1String("creator-initials"))
                            || (element.namespaceUri == ns::loext && element.name == QLatin1String("sender-initials")))
                           && wants(QStringLiteral("CommentAuthors"))) {
                    found(QStringLiteral("CommentAuthors"), QString());
                    edit.remove = true;
                } else if (element.namespaceUri == ns::dc && element.name == QLatin1String("date")
                           && wants(QStringLiteral("CommentDates"))) {
                    found(QStringLiteral("CommentDates"), element.text);
                    edit.remove = true;
                }
            } else if (parent == Name(ns::office, QStringLiteral("change-info")) && element.namespaceUri == ns::dc) {
                if (element.name == QLatin1String("creator") && element.text != neutralAuthor
                    && wants(QStringLiteral("CommentAuthors"))) {
                    found(QStringLiteral("CommentAuthors"), element.text);
                    edit.text = neutralAuthor;
                } else if (element.name == QLatin1String("date") && element.text != neutralDate
                           && wants(QStringLiteral("CommentDates"))) {
                    found(QStringLiteral("CommentDates"), element.text);
                    edit.text = neutralDate;
                }
            }
            // Any officeooo attribute whose local name ends in "rsid", such as "rsid" or
            // "paragraph-rsid", is dropped on every element of the remaining parts.
            for (const auto& attribute : element.attributes) {
                if (attribute.first.first == ns::officeooo && attribute.first.second.endsWith(QStringLiteral("rsid"))
                    && wants(QStringLiteral("RevisionIds"))) {
                    found(QStringLiteral("RevisionIds"), QString());
                    edit.removedAttributes.append(attribute.first);
                }
            }
            return edit;
        };
    };

    // The values the tree shows for the document properties.
    auto noteValues = [&](const QByteArray& bytes, const QString& lower) {
        const auto fields = OfficeXmlScrubber::fields(bytes);
        // The fields come from the bytes before scrubbing; when they cannot be read, or no map was
        // given, nothing is noted.
        if (!fields || !values)
            return;
        for (const OfficeXmlScrubber::Field& field : *fields) {
            QString key;
            QString value = field.text;
            const Element& element = field.element;
            if (lower == QLatin1String("docprops/core.xml")
                && isPropertyOf(element, ns::cp, QStringLiteral("coreProperties")))
                key = corePropertyKey(element.name);
            else if (lower == QLatin1String("docprops/app.xml")
                     && isPropertyOf(element, ns::extended, QStringLiteral("Properties")) && !isStatistic(element.name))
                key = element.name;
            else if (lower == QLatin1String("docprops/custom.xml") && field.parent.namespaceUri == ns::custom
                     && field.parent.name == QLatin1String("property"))
                key = field.parent.attribute(QString(), QStringLiteral("name"));
            else if (lower == QLatin1String("meta.xml") && isMetaProperty(element)) {
                key = metaPropertyKey(element);
                // A template is shown by the link in its xlink:href attribute rather than by its
                // text.
                if (element.name == QLatin1String("template"))
                    value = element.attribute(QStringLiteral("http://www.w3.org/1999/xlink"), QStringLiteral("href"));
            }
            // Empty values are not shown, and a later field with the same key overwrites an
            // earlier one.
            if (!key.isEmpty() && !value.isEmpty())
                (*values)[key] = value;
        }
    };

    for (const OfficePackage::Entry& entry : m_package.entries()) {
        const QString lower = entry.name.toLower();
        // Skipped: removed parts, relationship files already rewritten, and anything that is not
        // XML.
        if (removed.contains(entry.name) || edited.contains(entry.name)
            || !(lower.endsWith(QStringLiteral(".xml")) || lower.endsWith(QStringLiteral(".rels"))))
            continue;
        const auto bytes = m_package.read(entry.name, problem);
        if (!bytes)
            return std::nullopt;
        // Values are noted before the scrub, so the bare key that found() notes afterwards does
        // not replace them.
        if (lower.startsWith(QStringLiteral("docprops/")) || lower == QLatin1String("meta.xml"))
            noteValues(*bytes, lower);
        QStringList keys;
        bool changed = false;
        // `keys` is filled while scrubbing and counts only if the part changed.
        const auto scrubbed = OfficeXmlScrubber::scrub(*bytes, policyFor(entry.name, keys), &changed, problem);
        if (!scrubbed) {
            // The part's name is put in front of the scrubber's reason, giving e.g.
            // "word/document.xml: " followed by it.
            if (problem)
                *problem = entry.name + QStringLiteral(": ") + *problem;
            return std::nullopt;
        }
        if (changed) {
            edited.insert(entry.name, *scrubbed);
            commit(keys);
        }
    }

    // Only when cleaning, and never for images already removed as part of a whole part.
    if (images) {
        for (const OfficePackage::Entry& entry : m_package.entries()) {
            if (removed.contains(entry.name) || !isImage(entry.name))
                continue;
            const auto bytes = m_package.read(entry.name, problem);
            if (!bytes)
                return std::nullopt;
            bool changed = false;
            QString why;
            const auto cleaned = cleanedImage(entry.name, *bytes, info, &changed, &why);
            if (!cleaned) {
                if (problem)
                    *problem = why;
                return std::nullopt;
            }
            if (changed) {
                edited.insert(entry.name, *cleaned);
                // EmbeddedImages is recorded without asking `wants`, because the image handler has
                // already applied the same options.
                commit({QStringLiteral("EmbeddedImages")});
            }
        }
    }

    // The zip's own entry times, comments or extra fields count as a finding when the package has
    // them; no part is edited for this.
    if (m_package.hasZipMetadata() && wants(QStringLiteral("ZipModifyDate"))) {
        commit({QStringLiteral("ZipModifyDate")});
        if (values)
            (*values)[QStringLiteral("ZipModifyDate")] = QStringLiteral("entry times, comments or extra fields");
    }

    // With nothing found, the result returns before any package is written.
    if (result.clearedKeys.isEmpty())
        return result;
    std::vector<OfficePackage::Output> outputs;
    // The mimetype entry goes first, as OpenDocument packaging requires, with its flag set; the
    // loop below skips it so it appears once.
    if (m_openDocument && m_package.contains(QStringLiteral("mimetype"))) {
        const auto mimetype = m_package.read(QStringLiteral("mimetype"), problem);
        if (!mimetype)
            return std::nullopt;
        outputs.push_back({QStringLiteral("mimetype"), *mimetype, true});
    }
    for (const OfficePackage::Entry& entry : m_package.entries()) {
        if (removed.contains(entry.name) || (m_openDocument && entry.name == QLatin1String("mimetype")))
            continue;
        // Edited parts get their new bytes, and every other kept part is passed without bytes of
        // its own.
        if (const auto it = edited.constFind(entry.name); it != edited.cend())
            outputs.push_back({entry.name, *it, false});
        else
            outputs.push_back({entry.name, std::nullopt, false});
    }
    // A failed write returns none, with the writer's reason in `problem`.
    result.bytes = m_package.write(outputs, problem);
    if (!result.bytes)
        return std::nullopt;
    return result;
}
