/*
 * Tests the PDF metadata handler end to end: fixtures are built with qpdf, exiftool and the qpdf
 * library in temporary folders, loaded through MetaFileFactory, cleaned with clearProperties under
 * varied CleaningInfo settings, and then checked with independent tools (exiftool, qpdf, pdftoppm)
 * rather than with the handler itself. The helpers in the anonymous namespaces turn exiftool's
 * JSON into a "group:tag" map and split it into information-dictionary and XMP keys, so most
 * expectations compare sorted key lists. Cases cover in-place and output-folder writes, custom
 * keys, GPS, incremental updates, encryption, unreadable input and the command line. The
 * image-editor fixture checks that planted secrets vanish from every reachable object and from the
 * raw bytes while the rendered page stays pixel-identical.
 */
#include "handlers/MetaFilePDF.h"

#include "TestSupport.h"
#include "handlers/MetaFileFactory.h"
#include "model/MetaFile.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <map>
#include <string>

using namespace testsupport;

namespace {

// External program names passed to run(); both must be on the search path for any test here to
// produce its fixtures.
const QString exiftool = QStringLiteral("exiftool");
const QString qpdfTool = QStringLiteral("qpdf");

// A one-page PDF without information dictionary or XMP.
QString makeBase(const QString& folder)
{
    // The name is fixed, so each call in the same folder overwrites the previous base; makePdf and
    // makeImageEditorPdf delete it again once they have built on it.
    const QString path = folder + QStringLiteral("/base.pdf");
    // qpdf starts from an empty document and copies only page 1 of the sample, which drops the
    // sample's information dictionary and catalog metadata.
    run(qpdfTool,
        {QStringLiteral("--empty"), QStringLiteral("--pages"),
         dataPath(QStringLiteral("documents/minimal-document.pdf")), QStringLiteral("1"), QStringLiteral("--"), path});
    return path;
}

// A one-page PDF whose information dictionary holds `entries` (PDF syntax).
QString makePdf(const QString& folder, const QString& name, const std::map<std::string, std::string>& entries)
{
    // Every fixture starts from a fresh base so no entries of the sample leak into the dictionary
    // built below.
    const QString base = makeBase(folder);
    const QString path = folder + QLatin1Char('/') + name;
    QPDF pdf;
    const QByteArray baseName = QFile::encodeName(base);
    // The path goes through QFile::encodeName because qpdf takes a narrow, locale-encoded file
    // name.
    pdf.processFile(baseName.constData());
    auto info = QPDFObjectHandle::newDictionary();
    // Each value is parsed as PDF syntax, so "(Jane Secret)" becomes a literal string, "/False" a
    // name and "<FEFF...>" a hex string; keys must carry their leading slash.
    for (const auto& [key, value] : entries)
        info.replaceKey(key, QPDFObjectHandle::parse(value));
    // The dictionary is made an indirect object before it goes into the trailer, as readers expect
    // /Info to be a reference.
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));
    const QByteArray fileName = QFile::encodeName(path);
    QPDFWriter writer(pdf, fileName.constData());
    writer.write();
    QFile::remove(base);
    return path;
}

// Shorthand for the common three-entry fixture; the loaded object then has exactly 3 children,
// which several tests count on.
QString makeAuthorTitleProducer(const QString& folder, const QString& name = QStringLiteral("doc.pdf"))
{
    return makePdf(folder, name,
                   {{"/Author", "(Jane Secret)"}, {"/Title", "(Top Title)"}, {"/Producer", "(Some Producer)"}});
}

// What exiftool finds, as "group:tag" -> value, without its own and file facts.
QVariantMap exifToolTags(const QString& path, const QStringList& extra = {})
{
    // -j gives JSON, -a keeps duplicate tags, and -G1 prefixes each tag with its family-1 group,
    // so keys look like "PDF:Author" or "XMP-dc:Creator".
    const ProcessResult r = run(exiftool,
                                QStringList{QStringLiteral("-j"), QStringLiteral("-a"), QStringLiteral("-G1")} + extra
                                    + QStringList{path});
    const QJsonDocument json = QJsonDocument::fromJson(r.out.toUtf8());
    // exiftool prints an array with one object per file; an empty array or unparsable output
    // yields an empty map, so callers see no tags rather than an error.
    QVariantMap tags = json.array().isEmpty() ? QVariantMap() : json.array().first().toObject().toVariantMap();
    // Erasing while iterating needs the iterator that erase returns; incrementing only on the keep
    // branch avoids skipping the element after an erased one.
    for (auto it = tags.begin(); it != tags.end();) {
        const QString group = it.key().section(QLatin1Char(':'), 0, 0);
        // Drops exiftool's own version, file-system facts and the source path, which change with
        // every run and say nothing about document metadata.
        if (group == QStringLiteral("System") || group == QStringLiteral("File") || group == QStringLiteral("ExifTool")
            || it.key() == QStringLiteral("SourceFile"))
            it = tags.erase(it);
        else
            ++it;
    }
    return tags;
}

// Returns only information-dictionary entries; because QVariantMap is ordered, the result is
// sorted, e.g. {"PDF:Author","PDF:PDFVersion","PDF:Title"} gives {"PDF:Author","PDF:Title"}.
QStringList infoEntries(const QVariantMap& tags)
{
    // The PDF group also holds facts of the file structure, which stay.
    static const QStringList structural = {QStringLiteral("PDF:PDFVersion"), QStringLiteral("PDF:Linearized"),
                                           QStringLiteral("PDF:PageCount"),  QStringLiteral("PDF:PageLayout"),
                                           QStringLiteral("PDF:Encryption"), QStringLiteral("PDF:UserAccess")};
    QStringList keys;
    for (const QString& key : tags.keys()) {
        // Keys outside the "PDF:" group, such as "XMP-dc:Creator", never count here even when they
        // hold the same value.
        if (key.startsWith(QStringLiteral("PDF:")) && !structural.contains(key))
            keys << key;
    }
    return keys;
}

// Any group whose name starts with "XMP" counts, which covers "XMP-x", "XMP-dc", "XMP-pdf" and the
// rest of the XMP family under -G1.
QStringList xmpEntries(const QVariantMap& tags)
{
    QStringList keys;
    for (const QString& key : tags.keys()) {
        if (key.startsWith(QStringLiteral("XMP")))
            keys << key;
    }
    return keys;
}

// The document with every stream decompressed and no object streams, so a
// text search sees every string the file holds.
QByteArray expanded(const QString& path, const QString& folder)
{
    const QString out = folder + QStringLiteral("/expanded.pdf");
    // --qdf writes every stream uncompressed, and disabling object streams writes each object as
    // plain text, so objects hidden inside compressed streams become searchable bytes.
    run(qpdfTool, {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), path, out});
    QByteArray bytes = readAll(out);
    // The expanded copy is removed so later folder listings in the caller see only their own
    // files.
    QFile::remove(out);
    return bytes;
}

// Positional parameters follow CleaningInfo: clear everything, clear the listed custom keys, clear
// GPS, clear XMP; e.g. makeInfo(false, true, {"author"}, false) asks only for Author to go.
CleaningInfo makeInfo(bool all, bool custom, QStringList keys, bool gps, bool xmp = false)
{
    CleaningInfo info;
    info.clearAllProperties = all;
    info.clearCustomProperties = custom;
    info.cleaningKeyPaths = std::move(keys);
    info.clearGPSInfo = gps;
    info.clearXMPInfo = xmp;
    return info;
}

// Flattens one level below each top-level node; for a PDF that is the entries of the single
// "PDF#0" dictionary, in the order the handler stores them.
QStringList childNames(const MetaFile& file)
{
    QStringList names;
    for (const MetaPropertyPtr& node : file.properties()) {
        for (const MetaPropertyPtr& child : node->children())
            names << child->name();
    }
    return names;
}

} // namespace

TEST(MetaFilePDF, LoadShowsTheInformationDictionaryDecoded)
{
    QTemporaryDir dir;
    // Mixes a UTF-16 hex string, a PDFDocEncoding octal escape, two dates with different offsets,
    // a name object and a non-standard key to cover each decoding path.
    const QString path = makePdf(dir.path(), QStringLiteral("doc.pdf"),
                                 {{"/Title", "<FEFF0047007200FC00DF0065002027130020>"}, // UTF-16: "Grüße ✓ "
                                  {"/Author", "(Jos\\351)"}, // PDFDocEncoding é
                                  {"/CreationDate", "(D:20220403180542+02'00')"},
                                  {"/ModDate", "(D:20200101120000-05'30')"},
                                  {"/Trapped", "/False"},
                                  {"/GPSPosition", "(48,11)"}});
    // The factory chooses the PDF handler; the type is asserted before anything else depends on
    // it.
    const auto file = MetaFileFactory::create(path);
    ASSERT_EQ(file->type(), MetaFileType::PDF);
    EXPECT_TRUE(file->valid());
    // The whole information dictionary is one top-level Dict node, so all six entries sit under it
    // as children.
    ASSERT_EQ(file->properties().size(), 1u);
    const MetaProperty& node = *file->properties().front();
    EXPECT_EQ(node.name(), QStringLiteral("PDF#0"));
    EXPECT_EQ(node.nameSpace(), QStringLiteral("exif"));
    EXPECT_EQ(node.type(), MetaPropertyType::Dict);
    EXPECT_EQ(node.childCount(), 6);

    QVariantMap values;
    for (const MetaPropertyPtr& child : node.children())
        values.insert(child->name(), child->value().plain());
    EXPECT_EQ(values.value(QStringLiteral("Title")).toString(), QStringLiteral("Grüße ✓ "));
    EXPECT_EQ(values.value(QStringLiteral("Author")).toString(), QStringLiteral("José"));
    // A name object is shown without its leading slash: "/False" becomes "False".
    EXPECT_EQ(values.value(QStringLiteral("Trapped")).toString(), QStringLiteral("False"));
    // A custom key with no special meaning is still listed, keeping its literal text.
    EXPECT_EQ(values.value(QStringLiteral("GPSPosition")).toString(), QStringLiteral("48,11"));

    const QDateTime created = values.value(QStringLiteral("CreationDate")).toDateTime();
    // "D:20220403180542+02'00'" is 18:05:42 at +02:00, so 16:05:42 UTC; the offset itself is kept
    // as 7200 seconds.
    EXPECT_EQ(created.toUTC(), QDateTime(QDate(2022, 4, 3), QTime(16, 5, 42), Qt::UTC));
    EXPECT_EQ(created.offsetFromUtc(), 2 * 3600);
    const QDateTime modified = values.value(QStringLiteral("ModDate")).toDateTime();
    // "D:20200101120000-05'30'" is 12:00 at -05:30, so 17:30 UTC.
    EXPECT_EQ(modified.toUTC(), QDateTime(QDate(2020, 1, 1), QTime(17, 30, 0), Qt::UTC));
}

TEST(MetaFilePDF, SampleDocumentsLoad)
{
    // The unaltered sample loads with its six entries; the expected list is alphabetical, which is
    // the order the handler is expected to return.
    const auto latex = MetaFileFactory::create(dataPath(QStringLiteral("documents/minimal-document.pdf")));
    ASSERT_EQ(latex->properties().size(), 1u);
    EXPECT_EQ(childNames(*latex),
              (QStringList{QStringLiteral("CreationDate"), QStringLiteral("Creator"), QStringLiteral("ModDate"),
                           QStringLiteral("PTEX.Fullbanner"), QStringLiteral("Producer"), QStringLiteral("Trapped")}));
    // For the second sample only CreationDate is expected from the information dictionary; its XMP
    // does not show up as children.
    const auto withXmp = MetaFileFactory::create(
        dataPath(QStringLiteral("documents/output_with_metadata_pymupdf.pdf")));
    EXPECT_EQ(childNames(*withXmp), QStringList{QStringLiteral("CreationDate")});
}

// One row of the parameterised cleaning test: the options, exiftool's surviving PDF keys and the
// display names the handler reports as removed.
struct CleanCase
{
    const char* label;
    CleaningInfo info;
    QStringList infoLeft; // exiftool's PDF entries after cleaning
    QStringList clearedKeys; // display names reported as removed
};

// gtest calls this overload to print a parameter, so failures name the case by its label instead
// of dumping raw bytes.
void PrintTo(const CleanCase& c, std::ostream* os)
{
    *os << c.label;
}

// Empty fixture; it exists only so TEST_P can take CleanCase as its parameter type.
class MetaFilePDFClean : public testing::TestWithParam<CleanCase>
{
};

TEST_P(MetaFilePDFClean, InPlaceRewritesWithTheFilteredDictionaryAndNoXmp)
{
    const CleanCase& c = GetParam();
    QTemporaryDir dir;
    // Four entries, one of them GPS-related, so each row can show which of them a given option set
    // removes.
    const QString path = makePdf(dir.path(), QStringLiteral("doc.pdf"),
                                 {{"/Author", "(Jane Secret)"},
                                  {"/Title", "(Top Title)"},
                                  {"/Producer", "(Some Producer)"},
                                  {"/GPSPosition", "(48,11)"}});
    // exiftool adds XMP as an incremental update.
    run(exiftool, {QStringLiteral("-overwrite_original"), QStringLiteral("-XMP-dc:Creator=Xmp Person"), path});
    // Guards the fixture: without XMP present, the later check that XMP is gone would prove
    // nothing.
    ASSERT_FALSE(xmpEntries(exifToolTags(path)).isEmpty());

    // A distinctive permission set, so an in-place rewrite that created a fresh file with default
    // permissions would show up.
    const QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QFile::setPermissions(path, permissions);

    const auto file = MetaFileFactory::create(path);
    // No output folder means the input is rewritten in place, and the reported output URL is then
    // the input path itself.
    EXPECT_TRUE(file->clearProperties(c.info, std::nullopt, QDateTime::currentDateTime()));
    EXPECT_EQ(file->lastOutputFileUrl(), std::optional<QString>(path));
    // Replaced in one step: same permissions, no temporary file left behind.
    EXPECT_EQ(QFile::permissions(path) & 0x7077, permissions);
    // Hidden files are listed too, so a leftover temporary or backup file next to the document
    // fails the check.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("doc.pdf")});

    const QVariantMap tags = exifToolTags(path);
    // XMP must be gone in every row, even those that set no XMP flag, and qpdf must still accept
    // the structure.
    EXPECT_EQ(infoEntries(tags), c.infoLeft);
    EXPECT_EQ(xmpEntries(tags), QStringList());
    EXPECT_EQ(run(qpdfTool, {QStringLiteral("--check"), path}).exitCode, 0);

    // The object is left reloaded from the cleaned file.
    QStringList expectedChildren;
    // Turns exiftool keys into handler child names by dropping the group, e.g. "PDF:Producer"
    // becomes "Producer"; the test expects the same sorted order.
    for (const QString& key : c.infoLeft)
        expectedChildren << key.section(QLatin1Char(':'), 1);
    EXPECT_EQ(childNames(*file), expectedChildren);

    // Reported names are display names, so GPSPosition appears as "GPS Position".
    EXPECT_EQ(file->lastClearedKeys(), c.clearedKeys);
}

// The name generator uses each label as the test name, so labels must be unique and valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(Modes, MetaFilePDFClean,
                         testing::Values(CleanCase{"ClearAll",
                                                   makeInfo(true, false, {}, false),
                                                   {},
                                                   {QStringLiteral("Author"), QStringLiteral("GPS Position"),
                                                    QStringLiteral("Producer"), QStringLiteral("Title")}},
                                         CleanCase{"CustomKeyIgnoresCase",
                                                   makeInfo(false, true, {QStringLiteral("author")}, false),
                                                   {QStringLiteral("PDF:GPSPosition"), QStringLiteral("PDF:Producer"),
                                                    QStringLiteral("PDF:Title")},
                                                   {QStringLiteral("Author")}},
                                         CleanCase{"CustomKeyHasNoWildcards",
                                                   makeInfo(false, true, {QStringLiteral("Auth*"), QStringLiteral("*")},
                                                            false),
                                                   {QStringLiteral("PDF:Author"), QStringLiteral("PDF:GPSPosition"),
                                                    QStringLiteral("PDF:Producer"), QStringLiteral("PDF:Title")},
                                                   {}},
                                         CleanCase{"GpsAloneLeavesTheDictionary",
                                                   makeInfo(false, false, {QStringLiteral("author")}, true),
                                                   {QStringLiteral("PDF:Author"), QStringLiteral("PDF:GPSPosition"),
                                                    QStringLiteral("PDF:Producer"), QStringLiteral("PDF:Title")},
                                                   {}},
                                         CleanCase{"CustomWithGpsRemovesGpsKeys",
                                                   makeInfo(false, true, {QStringLiteral("TITLE")}, true),
                                                   {QStringLiteral("PDF:Author"), QStringLiteral("PDF:Producer")},
                                                   {QStringLiteral("GPS Position"), QStringLiteral("Title")}}),
                         [](const testing::TestParamInfo<CleanCase>& p) { return std::string(p.param.label); });

// Cleans the same input twice into one output folder and expects the input bytes to stay unchanged
// both times.
TEST(MetaFilePDF, OutputFolderLeavesTheInputAsItWas)
{
    QTemporaryDir dir;
    const QString out = dir.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QString input = makeAuthorTitleProducer(dir.path());
    const QByteArray before = readAll(input);
    const QDateTime date(QDate(2024, 5, 1), QTime(10, 11, 12), Qt::UTC);

    // The first write takes the plain name; the second finds it taken and is expected to add the
    // passed date as yyyyMMddhhmmss, i.e. 2024-05-01 10:11:12 gives "doc-20240501101112.pdf".
    for (const QString& expectedName : {QStringLiteral("doc.pdf"), QStringLiteral("doc-20240501101112.pdf")}) {
        // A fresh object each pass, so the second pass cannot rely on state left by the first.
        const auto file = MetaFileFactory::create(input);
        ASSERT_TRUE(file->clearProperties(makeInfo(true, false, {}, false), out, date));
        const QString written = out + QLatin1Char('/') + expectedName;
        EXPECT_EQ(file->lastOutputFileUrl(), std::optional<QString>(written));
        EXPECT_EQ(infoEntries(exifToolTags(written)), QStringList());
        EXPECT_EQ(readAll(input), before);
        // Reloaded from the untouched input.
        EXPECT_EQ(childNames(*file).size(), 3);
    }
    // Exactly the two outputs exist, so nothing temporary is left in the output folder either.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(MetaFilePDF, IncrementalUpdatesDoNotSurviveTheCleaning)
{
    QTemporaryDir dir;
    const QString path = makePdf(dir.path(), QStringLiteral("doc.pdf"),
                                 {{"/Author", "(Old Secret Author)"}, {"/Subject", "(Old Secret Subject)"}});
    // Each exiftool write appends an incremental update, so the old Author, Subject and XMP values
    // stay in earlier revisions of the byte stream.
    run(exiftool, {QStringLiteral("-overwrite_original"), QStringLiteral("-XMP-dc:Creator=Xmp Old Person"), path});
    run(exiftool,
        {QStringLiteral("-overwrite_original"), QStringLiteral("-Author=New Author"),
         QStringLiteral("-XMP-dc:Creator=Xmp New Person"), path});
    // The fixture really holds the old revision.
    ASSERT_TRUE(readAll(path).contains("Old Secret Author"));

    const auto file = MetaFileFactory::create(path);
    ASSERT_TRUE(file->clearProperties(makeInfo(true, false, {}, false), std::nullopt, QDateTime::currentDateTime()));

    const QVariantMap tags = exifToolTags(path);
    EXPECT_EQ(infoEntries(tags), QStringList());
    EXPECT_EQ(xmpEntries(tags), QStringList());
    // Neither among the reachable objects (streams expanded) nor anywhere in the bytes.
    const QByteArray all = expanded(path, dir.path()) + readAll(path);
    ASSERT_FALSE(all.isEmpty());
    // "xpacket" stands for any surviving XMP packet, whatever it holds.
    for (const char* secret : {"Old Secret", "New Author", "Xmp Old Person", "Xmp New Person", "xpacket"})
        EXPECT_FALSE(all.contains(secret)) << secret;

    // exiftool's undo of incremental updates finds no earlier revision.
    const QString undone = dir.path() + QStringLiteral("/undone.pdf");
    QFile::copy(path, undone);
    // Asking exiftool to revert its PDF updates would bring back an earlier revision if one were
    // still stored; afterwards neither info nor XMP entries may show.
    run(exiftool, {QStringLiteral("-overwrite_original"), QStringLiteral("-PDF-update:all="), undone});
    const QVariantMap old = exifToolTags(undone);
    EXPECT_EQ(infoEntries(old), QStringList());
    EXPECT_EQ(xmpEntries(old), QStringList());
}

TEST(MetaFilePDF, SampleWithXmpLosesItsXmpWhateverTheOptions)
{
    QTemporaryDir dir;
    // copyData puts the sample into the temporary folder, so cleaning it in place leaves the test
    // data untouched.
    const QString path = copyData(QStringLiteral("documents/output_with_metadata_pymupdf.pdf"), dir.path());
    ASSERT_FALSE(xmpEntries(exifToolTags(path)).isEmpty());
    const auto file = MetaFileFactory::create(path);
    // Only the GPS flag is set, yet XMP still has to go; the information dictionary's CreateDate
    // stays and nothing counts as cleared.
    ASSERT_TRUE(file->clearProperties(makeInfo(false, false, {}, true), std::nullopt, QDateTime::currentDateTime()));
    const QVariantMap tags = exifToolTags(path);
    EXPECT_EQ(xmpEntries(tags), QStringList());
    EXPECT_EQ(infoEntries(tags), QStringList{QStringLiteral("PDF:CreateDate")})
        << infoEntries(tags).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(file->lastClearedKeys().isEmpty());
}

TEST(MetaFilePDF, WithoutInformationDictionaryItsXmpStillGoes)
{
    QTemporaryDir dir;
    // The base has no information dictionary, so the loaded object has no properties, yet XMP
    // added by exiftool must still be removed.
    const QString path = makeBase(dir.path());
    run(exiftool, {QStringLiteral("-overwrite_original"), QStringLiteral("-XMP-dc:Creator=Xmp Person"), path});
    ASSERT_FALSE(xmpEntries(exifToolTags(path)).isEmpty());
    const auto file = MetaFileFactory::create(path);
    EXPECT_TRUE(file->properties().empty());
    // Success with an empty cleared list: removing XMP alone is not reported as cleared keys.
    EXPECT_TRUE(file->clearProperties(makeInfo(true, false, {}, false), std::nullopt, QDateTime::currentDateTime()));
    EXPECT_TRUE(file->lastClearedKeys().isEmpty());
    const QVariantMap tags = exifToolTags(path);
    EXPECT_EQ(xmpEntries(tags), QStringList());
    EXPECT_EQ(infoEntries(tags), QStringList());
}

TEST(MetaFilePDF, EncryptedWithEmptyUserPasswordStaysEncrypted)
{
    QTemporaryDir dir;
    const QString plain = makeAuthorTitleProducer(dir.path(), QStringLiteral("plain.pdf"));
    const QString path = dir.path() + QStringLiteral("/locked.pdf");
    // An empty user password with an owner password, 128-bit AES; the document opens without a
    // password, so the handler can read and rewrite it.
    ASSERT_EQ(run(qpdfTool,
                  {QStringLiteral("--encrypt"), QString(), QStringLiteral("owner-pw"), QStringLiteral("128"),
                   QStringLiteral("--use-aes=y"), QStringLiteral("--"), plain, path})
                  .exitCode,
              0);
    const auto file = MetaFileFactory::create(path);
    EXPECT_EQ(childNames(*file).size(), 3);
    ASSERT_TRUE(file->clearProperties(makeInfo(false, true, {QStringLiteral("Author")}, false), std::nullopt,
                                      QDateTime::currentDateTime()));

    // "R = 4" is the security-handler revision for 128-bit AES, so the rewrite must keep the
    // original encryption rather than drop or upgrade it.
    const ProcessResult shown = run(qpdfTool, {QStringLiteral("--show-encryption"), path});
    EXPECT_TRUE(shown.out.contains(QStringLiteral("R = 4"))) << shown.out.toStdString();
    // qpdf's --requires-password exits with 3 for a document that is encrypted but opens without a
    // password.
    EXPECT_EQ(run(qpdfTool, {QStringLiteral("--requires-password"), path}).exitCode,
              3); // encrypted, no password needed
    // Only the requested Author goes; the rest of the dictionary survives inside the
    // still-encrypted file.
    EXPECT_EQ(infoEntries(exifToolTags(path)),
              (QStringList{QStringLiteral("PDF:Producer"), QStringLiteral("PDF:Title")}));
}

// Selects whether a failing clean is asked to write in place or into an output folder; both must
// fail without writing.
struct UnreadableCase
{
    const char* label;
    bool outputFolder;
};

void PrintTo(const UnreadableCase& c, std::ostream* os)
{
    *os << c.label;
}

class MetaFilePDFUnreadable : public testing::TestWithParam<UnreadableCase>
{
};

// For each unreadable input the object still counts as valid but has no properties, and
// clearProperties answers false.
TEST_P(MetaFilePDFUnreadable, AnswersFalseAndTouchesNothing)
{
    QTemporaryDir dir;
    const QString in = dir.path() + QStringLiteral("/in");
    const QString out = dir.path() + QStringLiteral("/out");
    QDir().mkpath(in);
    QDir().mkpath(out);

    const QString broken = in + QStringLiteral("/broken.pdf");
    // The text holds an XMP packet opening though the file is no PDF; it must stay byte for byte
    // as written.
    writeAll(broken, "This is no PDF at all.\n<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n");
    const QString truncated = in + QStringLiteral("/truncated.pdf");
    // The first 200 bytes keep the PDF header but lose the body and trailer, so a parser fails
    // partway rather than at once.
    writeAll(truncated, readAll(dataPath(QStringLiteral("documents/minimal-document.pdf"))).left(200));
    const QString plain = makeAuthorTitleProducer(dir.path(), QStringLiteral("plain.pdf"));
    // A non-empty user password, so without it the document cannot be opened.
    const QString locked = in + QStringLiteral("/locked.pdf");
    run(qpdfTool,
        {QStringLiteral("--encrypt"), QStringLiteral("user-pw"), QStringLiteral("owner-pw"), QStringLiteral("256"),
         QStringLiteral("--"), plain, locked});

    for (const QString& path : {broken, truncated, locked}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray before = readAll(path);
        // Guards against a missing fixture: an empty file would make the unchanged-bytes check
        // trivially pass.
        ASSERT_FALSE(before.isEmpty());
        const auto file = MetaFileFactory::create(path);
        EXPECT_TRUE(file->valid());
        EXPECT_TRUE(file->properties().empty());
        const std::optional<QString> folder = GetParam().outputFolder ? std::optional<QString>(out) : std::nullopt;
        EXPECT_FALSE(file->clearProperties(makeInfo(true, false, {}, true), folder, QDateTime::currentDateTime()));
        EXPECT_TRUE(file->lastClearedKeys().isEmpty());
        EXPECT_EQ(readAll(path), before);
    }
    // Still the three inputs and nothing else in the input folder, and nothing at all in the
    // output folder.
    EXPECT_EQ(QDir(in).entryList(QDir::Files | QDir::Hidden).size(), 3);
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Targets, MetaFilePDFUnreadable,
                         testing::Values(UnreadableCase{"InPlace", false}, UnreadableCase{"OutputFolder", true}),
                         [](const testing::TestParamInfo<UnreadableCase>& p) { return std::string(p.param.label); });

TEST(MetaFilePDF, MissingOutputFolderAnswersFalse)
{
    QTemporaryDir dir;
    const QString input = makeAuthorTitleProducer(dir.path());
    const QByteArray before = readAll(input);
    const auto file = MetaFileFactory::create(input);
    // The folder does not exist; the call answers false and must neither write the input nor
    // create the folder.
    EXPECT_FALSE(file->clearProperties(makeInfo(true, false, {}, false), dir.path() + QStringLiteral("/missing"),
                                       QDateTime::currentDateTime()));
    EXPECT_TRUE(file->lastClearedKeys().isEmpty());
    EXPECT_EQ(readAll(input), before);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/missing")));
}

TEST(MetaFilePDFCli, PrintsAndCleansPdfs)
{
    QTemporaryDir dir;
    const QString path = makeAuthorTitleProducer(dir.path());
    run(exiftool, {QStringLiteral("-overwrite_original"), QStringLiteral("-XMP-dc:Creator=Xmp Person"), path});

    // -p prints each top-level node and its children; XMP added by exiftool does not appear in the
    // listing.
    EXPECT_EQ(runCli({QStringLiteral("-p"), path}).out,
              path
                  + QStringLiteral(
                      ":\nPDF#0: {\n  Author: Jane Secret\n  Producer: Some Producer\n  Title: Top Title\n}\n"));

    // -k names a custom key to clear, here matched case-insensitively against Author; the removed
    // value must not be echoed.
    const ProcessResult custom = runCli({QStringLiteral("-k"), QStringLiteral("author"), path});
    EXPECT_TRUE(custom.out.contains(QStringLiteral("\nCleaned.\n"))) << custom.out.toStdString();
    EXPECT_TRUE(custom.out.contains(QStringLiteral("Cleared properties: Author\n"))) << custom.out.toStdString();
    EXPECT_FALSE(custom.out.contains(QStringLiteral("Jane Secret")));

    // No options means clear everything; Author is already gone, so only the remaining two are
    // listed.
    const ProcessResult all = runCli({path});
    EXPECT_TRUE(all.out.contains(QStringLiteral("Cleared properties: Producer,Title\n"))) << all.out.toStdString();
    EXPECT_EQ(runCli({QStringLiteral("-p"), path}).out, path + QStringLiteral(":\nPDF#0: {\n}\n"));
    EXPECT_EQ(xmpEntries(exifToolTags(path)), QStringList());

    const QString broken = dir.path() + QStringLiteral("/broken.pdf");
    writeAll(broken, "no pdf\n");
    // A file that is no PDF makes the command report "No change." and leaves the bytes as they
    // were.
    const ProcessResult failed = runCli({broken});
    EXPECT_TRUE(failed.out.endsWith(QStringLiteral("No change.\n"))) << failed.out.toStdString();
    EXPECT_EQ(readAll(broken), QByteArray("no pdf\n"));
    EXPECT_EQ(runCli({QStringLiteral("-p"), broken}).out, broken + QStringLiteral(":\nNo properties.\n"));
}

namespace {

// An XMP packet naming `marker`.
std::string xmpPacket(const std::string& marker)
{
    // A minimal XMP packet whose only value is the dc:creator list item, so a marker found in the
    // bytes proves that packet survived.
    return "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
           "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
           "<rdf:Description xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:creator><rdf:Seq><rdf:li>"
        + marker + "</rdf:li></rdf:Seq></dc:creator></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
}

// The stream holds the packet uncompressed; /Type /Metadata and /Subtype /XML mark it as a
// metadata stream any object can point to.
QPDFObjectHandle xmpStream(QPDF& pdf, const std::string& marker)
{
    QPDFObjectHandle stream = pdf.newStream(xmpPacket(marker));
    stream.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
    stream.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
    return stream;
}

// Builds application piece data whose private dictionary holds the marker twice, once as an owner
// string and once inside image resources.
QPDFObjectHandle pieceInfo(const std::string& marker)
{
    return QPDFObjectHandle::parse("<< /Photoshop << /LastModified (D:20240102030405Z) /Private << /Owner (" + marker
                                   + ") /ImageResources (8BIM" + marker + ") >> >> >>");
}

// Every marker planted by makeImageEditorPdf; the fixture check asserts all are present and the
// cleaning checks assert none remains.
const char* const editorSecrets[] = {"CATALOGXMPSECRET", "PAGEXMPSECRET",   "IMAGEXMPSECRET", "FORMXMPSECRET",
                                     "PAGEPIECESECRET",  "FORMPIECESECRET", "THUMBSECRET",    "INFOAUTHORSECRET",
                                     "EXIFARTISTSECRET", "EXIFMAKESECRET",  "IPTCCITYSECRET", "JPEGCOMMENTSECRET"};

// A one-page document the way an image editor saves one: XMP on the catalog,
// the page, the picture and a form; application piece data; a page
// thumbnail; and the photo itself as a JPEG carrying Exif, IPTC, XMP, a
// comment and an ICC profile.
QString makeImageEditorPdf(const QString& folder)
{
    // The photo gets Exif, IPTC and a JPEG comment through exiftool before its bytes are embedded,
    // so cleaning has to reach inside the image data.
    const QString photo = copyData(QStringLiteral("images/BlueSquare.jpg"), folder, QStringLiteral("photo.jpg"));
    run(exiftool,
        {QStringLiteral("-overwrite_original"), QStringLiteral("-EXIF:Artist=EXIFARTISTSECRET"),
         QStringLiteral("-EXIF:Make=EXIFMAKESECRET"), QStringLiteral("-IPTC:City=IPTCCITYSECRET"),
         QStringLiteral("-Comment=JPEGCOMMENTSECRET"), photo});
    const QByteArray jpeg = readAll(photo);

    const QString base = makeBase(folder);
    QPDF pdf;
    const QByteArray baseName = QFile::encodeName(base);
    pdf.processFile(baseName.constData());
    // The catalog's /Metadata is a stream; the information dictionary gets a separate Author
    // marker.
    pdf.getRoot().replaceKey("/Metadata", xmpStream(pdf, "CATALOGXMPSECRET"));
    pdf.getTrailer().replaceKey("/Info",
                                pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Author (INFOAUTHORSECRET) >>")));

    // The JPEG bytes go in unchanged under /DCTDecode, so the stream data is a complete JPEG file
    // with its own metadata segments.
    QPDFObjectHandle image = pdf.newStream(jpeg.toStdString());
    image.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    image.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(360));
    image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(216));
    image.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
    image.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    image.getDict().replaceKey("/Filter", QPDFObjectHandle::newName("/DCTDecode"));
    image.getDict().replaceKey("/Metadata", xmpStream(pdf, "IMAGEXMPSECRET"));

    QPDFObjectHandle form = pdf.newStream("0 0 1 rg 10 10 50 50 re f");
    form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 100 100]"));
    form.getDict().replaceKey("/Metadata", xmpStream(pdf, "FORMXMPSECRET"));
    form.getDict().replaceKey("/PieceInfo", pieceInfo("FORMPIECESECRET"));
    form.getDict().replaceKey("/LastModified", QPDFObjectHandle::newString("D:20240102030405Z"));

    QPDFObjectHandle page = pdf.getAllPages().front();
    QPDFPageObjectHelper helper(page);
    // Passing true gives the page its own copy of /Resources when the dictionary is inherited or
    // shared, so the additions below affect only this page.
    QPDFObjectHandle resources = helper.getAttribute("/Resources", true);
    resources.replaceKey("/XObject", QPDFObjectHandle::parse("<< >>"));
    resources.getKey("/XObject").replaceKey("/Im0", image);
    resources.getKey("/XObject").replaceKey("/Fm0", form);
    // The added content draws the picture scaled to 180 by 108 at (100, 500) and then the form;
    // false appends it after the page's existing content.
    helper.addPageContents(pdf.newStream("q 180 0 0 108 100 500 cm /Im0 Do Q q /Fm0 Do Q"), false);
    page.replaceKey("/Metadata", xmpStream(pdf, "PAGEXMPSECRET"));
    page.replaceKey("/PieceInfo", pieceInfo("PAGEPIECESECRET"));
    page.replaceKey("/LastModified", QPDFObjectHandle::newString("D:20240102030405Z"));
    // A thumbnail stream whose data is just the marker text; it carries width, height, colour
    // space and bit depth like an image.
    QPDFObjectHandle thumb = pdf.newStream("THUMBSECRET");
    thumb.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(1));
    thumb.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(1));
    thumb.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
    thumb.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    page.replaceKey("/Thumb", thumb);

    const QString path = folder + QStringLiteral("/edited.pdf");
    const QByteArray fileName = QFile::encodeName(path);
    QPDFWriter writer(pdf, fileName.constData());
    // Writing streams uncompressed keeps every marker readable in the raw bytes, which the fixture
    // check at the start of the test depends on.
    writer.setStreamDataMode(qpdf_s_uncompress);
    writer.write();
    QFile::remove(base);
    QFile::remove(photo);
    return path;
}

// The raw bytes of the page's picture, as an independent reader finds them.
QByteArray embeddedJpeg(const QString& path)
{
    QPDF pdf;
    const QByteArray fileName = QFile::encodeName(path);
    // An empty password opens both plain files and files encrypted with an empty user password.
    pdf.processFile(fileName.constData(), "");
    // Follows page 1, its resources and the /Im0 entry, the same path makeImageEditorPdf used to
    // place the picture.
    QPDFObjectHandle image = QPDFPageObjectHelper(pdf.getAllPages().front())
                                 .getAttribute("/Resources", false)
                                 .getKey("/XObject")
                                 .getKey("/Im0");
    // Raw stream data is not passed through the DCT filter, so the bytes are the embedded JPEG
    // file, ready for exiftool.
    const auto data = image.getRawStreamData();
    return QByteArray(reinterpret_cast<const char*>(data->getBuffer()), static_cast<qsizetype>(data->getSize()));
}

// The permanent half of the document's identifier (the other changes with every write).
std::string permanentId(const QString& path)
{
    QPDF pdf;
    const QByteArray fileName = QFile::encodeName(path);
    pdf.processFile(fileName.constData(), "");
    // unparse gives the first ID string in PDF syntax, enough to compare two files for equality.
    return pdf.getTrailer().getKey("/ID").getArrayItem(0).unparse();
}

// The first page at 50 dpi as a PPM image.
QByteArray rendered(const QString& path)
{
    const QString prefix = path + QStringLiteral(".render");
    // pdftoppm at 50 dpi renders only the first page; -singlefile makes it write "<prefix>.ppm"
    // without a page number.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-singlefile"), path, prefix});
    QByteArray pixels = readAll(prefix + QStringLiteral(".ppm"));
    QFile::remove(prefix + QStringLiteral(".ppm"));
    return pixels;
}

// Decrypts into a scratch file and expands it, so a byte search works on encrypted documents; the
// intermediate file is removed.
QByteArray decrypted(const QString& path, const QString& folder)
{
    const QString out = folder + QStringLiteral("/decrypted.pdf");
    run(qpdfTool, {QStringLiteral("--decrypt"), path, out});
    QByteArray bytes = expanded(out, folder);
    QFile::remove(out);
    return bytes;
}

} // namespace

TEST(MetaFilePDF, ImageEditorDocumentKeepsNothingDescriptive)
{
    QTemporaryDir dir;
    const QString original = makeImageEditorPdf(dir.path());
    // The pixels of the uncleaned page are the reference every cleaned copy must match exactly.
    const QByteArray originalPixels = rendered(original);
    ASSERT_FALSE(originalPixels.isEmpty());
    const std::string originalId = permanentId(original);
    // The fixture really carries every secret where an image editor puts it.
    const QByteArray before = readAll(original);
    for (const char* secret : editorSecrets)
        ASSERT_TRUE(before.contains(secret)) << secret;

    struct Mode
    {
        const char* label;
        CleaningInfo info;
        bool freshId;
    };
    // ClearAll is expected to give the document a fresh permanent ID, while clearing one key keeps
    // it; both must remove every marker.
    for (const Mode& mode : {Mode{"ClearAll", makeInfo(true, false, {}, false), true},
                             Mode{"OneKey", makeInfo(false, true, {QStringLiteral("Author")}, false), false}}) {
        SCOPED_TRACE(mode.label);
        const QString path = dir.path() + QStringLiteral("/cleaned.pdf");
        // Each mode starts from a fresh copy of the fixture, so the second mode is not working on
        // the first mode's output.
        QFile::remove(path);
        QFile::copy(original, path);
        ASSERT_TRUE(
            MetaFileFactory::create(path)->clearProperties(mode.info, std::nullopt, QDateTime::currentDateTime()));

        EXPECT_EQ(run(qpdfTool, {QStringLiteral("--check"), path}).exitCode, 0);
        const QByteArray all = expanded(path, dir.path()) + readAll(path);
        for (const char* secret : editorSecrets)
            EXPECT_FALSE(all.contains(secret)) << secret;
        // Beyond the markers, no XMP packet, piece data, thumbnail or modification stamp may
        // survive anywhere, whatever the mode.
        for (const char* xmp : {"x:xmpmeta", "<rdf:", "xpacket", "/PieceInfo", "/Thumb", "/LastModified"})
            EXPECT_FALSE(all.contains(xmp)) << xmp;

        const QVariantMap tags = exifToolTags(path);
        EXPECT_EQ(infoEntries(tags), QStringList());
        EXPECT_EQ(xmpEntries(tags), QStringList());

        // The picture keeps what decoding needs and nothing that describes it.
        const QString jpeg = dir.path() + QStringLiteral("/extracted.jpg");
        writeAll(jpeg, embeddedJpeg(path));
        // Group names exiftool reports for decoding data: JFIF and Adobe segments, the ICC profile
        // groups and its own derived Composite tags.
        static const QStringList decoding = {QStringLiteral("JFIF"),       QStringLiteral("Adobe"),
                                             QStringLiteral("ICC-header"), QStringLiteral("ICC_Profile"),
                                             QStringLiteral("ICC-view"),   QStringLiteral("ICC-meas"),
                                             QStringLiteral("Composite")};
        const QVariantMap imageTags = exifToolTags(jpeg);
        EXPECT_FALSE(imageTags.isEmpty());
        // Each tag of the extracted picture must belong to one of those groups; any Exif, IPTC,
        // XMP or comment tag fails here.
        for (const QString& key : imageTags.keys())
            EXPECT_TRUE(decoding.contains(key.section(QLatin1Char(':'), 0, 0))) << key.toStdString();

        // Equal pixels show the cleaning changed nothing that affects how the page looks.
        EXPECT_EQ(rendered(path), originalPixels);
        if (mode.freshId)
            EXPECT_NE(permanentId(path), originalId);
        else
            EXPECT_EQ(permanentId(path), originalId);
    }
}

TEST(MetaFilePDF, EncryptedDocumentLosesXmpBelowTheCatalog)
{
    QTemporaryDir dir;
    const QString plain = makeImageEditorPdf(dir.path());
    const QByteArray originalPixels = rendered(plain);
    // Runs once with 128-bit AES and once with 256-bit encryption, both with an empty user
    // password.
    for (const QStringList& strength :
         {QStringList{QStringLiteral("128"), QStringLiteral("--use-aes=y")}, QStringList{QStringLiteral("256")}}) {
        SCOPED_TRACE(strength.first().toStdString());
        const QString path = dir.path() + QStringLiteral("/locked.pdf");
        QFile::remove(path);
        ASSERT_EQ(run(qpdfTool,
                      QStringList{QStringLiteral("--encrypt"), QString(), QStringLiteral("owner-pw")} + strength
                          + QStringList{QStringLiteral("--"), plain, path})
                      .exitCode,
                  0);
        // Guards the fixture: the page-level XMP must really be inside the encrypted file before
        // cleaning.
        ASSERT_TRUE(decrypted(path, dir.path()).contains("PAGEXMPSECRET"));

        ASSERT_TRUE(MetaFileFactory::create(path)->clearProperties(makeInfo(true, false, {}, false), std::nullopt,
                                                                   QDateTime::currentDateTime()));
        EXPECT_EQ(run(qpdfTool, {QStringLiteral("--check"), path}).exitCode, 0);
        // Exit code 3 again: after cleaning the file is still encrypted but still opens without a
        // password.
        EXPECT_EQ(run(qpdfTool, {QStringLiteral("--requires-password"), path}).exitCode, 3);
        // The search runs on decrypted, expanded bytes, since the encrypted file's strings are not
        // readable as plain text.
        const QByteArray all = decrypted(path, dir.path());
        ASSERT_FALSE(all.isEmpty());
        for (const char* secret : editorSecrets)
            EXPECT_FALSE(all.contains(secret)) << secret;
        for (const char* xmp : {"x:xmpmeta", "<rdf:"})
            EXPECT_FALSE(all.contains(xmp)) << xmp;
        EXPECT_EQ(xmpEntries(exifToolTags(path)), QStringList());
        EXPECT_EQ(rendered(path), originalPixels);
    }
}
