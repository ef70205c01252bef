/*
 * Tests the office-document cleaner. Inputs are samples from the test data's documents folder
 * (OOXML and ODF) plus RTF, legacy, broken and hostile files written by the tests. Each is cleaned
 * through MetaFileFactory::create and clearProperties. Results are checked with exiftool, unzip, a
 * Python package checker and, for rendering, soffice with pdftotext and pdfinfo. Refusals must set
 * lastCleanFailed and leave the input bytes unchanged.
 */
#include "handlers/MetaFileOffice.h"

#include "TestSupport.h"
#include "handlers/MetaFileFactory.h"
#include "model/MetaFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace testsupport;

namespace {

// Clear-all options: no keys and only the last of the four flags set.
const CleaningInfo clearAll{{}, false, false, false, true};

// What exiftool reads from a document, as "group:tag" -> value, without its
// own facts, the file system's and the zip directory's (checked apart).
QMap<QString, QString> exiftoolTags(const QString& path)
{
    // -j gives JSON and -G1 prefixes each tag with its specific group, e.g. XMP-dc:Creator.
    const ProcessResult r = run(QStringLiteral("exiftool"), {QStringLiteral("-j"), QStringLiteral("-G1"), path});
    QMap<QString, QString> tags;
    const QJsonArray array = QJsonDocument::fromJson(r.out.toUtf8()).array();
    // Output that is not a JSON array, or an empty array, gives an empty map.
    if (array.isEmpty())
        return tags;
    const QJsonObject object = array.first().toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The group is the text before the first colon; SourceFile has no group and is dropped by
        // name.
        const QString group = it.key().section(QLatin1Char(':'), 0, 0);
        if (group == QLatin1String("ExifTool") || group == QLatin1String("System") || group == QLatin1String("File")
            || group == QLatin1String("ZIP") || it.key() == QLatin1String("SourceFile"))
            continue;
        // Counts of words, pages and the like say nothing about the author.
        if (it.key().contains(QStringLiteral("statistic"), Qt::CaseInsensitive))
            continue;
        // Values go through QVariant to become strings, so numbers and text compare alike.
        tags.insert(it.key(), it.value().toVariant().toString());
    }
    return tags;
}

// The package checks of tests/support/office-package-check.py; the embedded
// images are extracted into `images` when given.
ProcessResult checkPackage(const QString& path, const QString& images = QString())
{
    // The script path is fixed at build time from NIXORA_SOURCE_DIR; the images folder is added
    // only when one is given.
    QStringList arguments{QStringLiteral(NIXORA_SOURCE_DIR "/tests/support/office-package-check.py"), path};
    if (!images.isEmpty())
        arguments << images;
    return run(QStringLiteral("python3"), arguments);
}

// Cleans with no output folder and records a non-fatal failure when the answer differs from
// expected. The handler is returned so callers can inspect its reports.
std::unique_ptr<MetaFile> cleaned(const QString& path, const CleaningInfo& info, bool expected = true)
{
    auto file = MetaFileFactory::create(path);
    EXPECT_EQ(file->clearProperties(info, std::nullopt, QDateTime::currentDateTime()), expected) << path.toStdString();
    return file;
}

// A text document, a spreadsheet and a presentation, each in OOXML and in ODF.
const QStringList samples = {QStringLiteral("report.docx"), QStringLiteral("report.odt"),
                             QStringLiteral("budget.xlsx"), QStringLiteral("budget.ods"),
                             QStringLiteral("slides.pptx"), QStringLiteral("slides.odp")};

} // namespace

// Every sample, cleaned of everything: exiftool finds no property, the
// package is consistent and its zip carries no time, comment or extra field,
// and the photos inside have no EXIF or GPS left.
TEST(MetaFileOfficeTest, ClearAllLeavesNothingAndAConsistentPackage)
{
    for (const QString& sample : samples) {
        SCOPED_TRACE(sample.toStdString());
        QTemporaryDir dir;
        const QString path = copyData(QStringLiteral("documents/") + sample, dir.path());
        // Each sample must start with something exiftool reports, or an empty map after the clean
        // would prove nothing.
        ASSERT_FALSE(exiftoolTags(path).isEmpty());
        const auto before = MetaFileFactory::create(path);
        // An office document shows as a single top-level node.
        ASSERT_EQ(before->properties().size(), 1u);

        const auto file = cleaned(path, clearAll);
        EXPECT_TRUE(file->lastClearedKeys().contains(QStringLiteral("Author")));
        // The report also names zip-level data such as ZipModifyDate, not only document
        // properties.
        EXPECT_TRUE(file->lastClearedKeys().contains(QStringLiteral("ZipModifyDate")));
        EXPECT_EQ(exiftoolTags(path), (QMap<QString, QString>()));
        // After a clear-all the handler's own tree is empty too.
        EXPECT_TRUE(file->properties().empty());

        const QString images = dir.filePath(QStringLiteral("images"));
        QDir().mkpath(images);
        // The checker extracts the embedded images into this folder for the EXIF checks below.
        const ProcessResult check = checkPackage(path, images);
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
        for (const QString& image : QDir(images).entryList(QDir::Files)) {
            // The image pipeline's clear-all keeps how the picture is laid
            // out (orientation, resolution, size) and nothing else.
            const ProcessResult exif = run(
                QStringLiteral("exiftool"),
                {QStringLiteral("-s"), QStringLiteral("-GPS:all"), QStringLiteral("-XMP:all"),
                 QStringLiteral("-IPTC:all"), QStringLiteral("-MakerNotes:all"), QStringLiteral("-Make"),
                 QStringLiteral("-Model"), QStringLiteral("-Artist"), QStringLiteral("-Software"),
                 QStringLiteral("-DateTimeOriginal"), QDir(images).filePath(image)});
            // exiftool prints nothing when none of the requested tags exists.
            EXPECT_TRUE(exif.out.trimmed().isEmpty()) << image.toStdString() << exif.out.toStdString();
        }

        // What is left is content: a second clean finds nothing.
        const auto again = cleaned(path, clearAll, false);
        // Answering false here means nothing was left, not a failure.
        EXPECT_FALSE(again->lastCleanFailed());
    }
}

// Comments and tracked changes stay, with a neutral author and no date; the
// revision ids and the template path are gone; the text is unchanged.
TEST(MetaFileOfficeTest, ReviewersAreNeutralisedAndContentStays)
{
    QTemporaryDir dir;
    const QString path = copyData(QStringLiteral("documents/report.docx"), dir.path());
    cleaned(path, clearAll);
    // Reads one part of the package as text through unzip -p.
    const auto part = [&](const QString& name) {
        return run(QStringLiteral("unzip"), {QStringLiteral("-p"), path, name}).out;
    };
    const QString document = part(QStringLiteral("word/document.xml"));
    // The tracked insertion keeps its id, but its author becomes the neutral name Author.
    EXPECT_TRUE(document.contains(QStringLiteral("<w:ins w:id=\"0\" w:author=\"Author\">")));
    EXPECT_TRUE(document.contains(QStringLiteral("growth of 12 percent")));
    EXPECT_TRUE(document.contains(QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/>")));
    // Revision-session ids are removed from the body and from the settings part.
    EXPECT_FALSE(document.contains(QStringLiteral("rsid")));
    const QString comments = part(QStringLiteral("word/comments.xml"));
    EXPECT_TRUE(comments.contains(QStringLiteral("Check these numbers.")));
    EXPECT_FALSE(comments.contains(QStringLiteral("Jane")));
    EXPECT_FALSE(comments.contains(QStringLiteral("w:date")));
    const QString settings = part(QStringLiteral("word/settings.xml"));
    EXPECT_FALSE(settings.contains(QStringLiteral("rsid")));
    EXPECT_FALSE(settings.contains(QStringLiteral("attachedTemplate")));
    // The rewritten settings part still begins with a standalone XML declaration.
    EXPECT_TRUE(settings.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>")));
    // The relationship that pointed at the default template is gone too.
    EXPECT_FALSE(part(QStringLiteral("word/_rels/settings.xml.rels")).contains(QStringLiteral("Normal.dotm")));

    QTemporaryDir odfDir;
    const QString odt = copyData(QStringLiteral("documents/report.odt"), odfDir.path());
    cleaned(odt, clearAll);
    // The ODF content part keeps the comment text but loses the reviewers' names and the
    // officeooo:rsid attributes.
    const QString content
        = run(QStringLiteral("unzip"), {QStringLiteral("-p"), odt, QStringLiteral("content.xml")}).out;
    EXPECT_TRUE(content.contains(QStringLiteral("Check these numbers.")));
    EXPECT_FALSE(content.contains(QStringLiteral("Jane Doe")));
    EXPECT_FALSE(content.contains(QStringLiteral("John Roe")));
    EXPECT_FALSE(content.contains(QStringLiteral("officeooo:rsid")));
}

// Named properties go alone; wildcards match as they do for images.
TEST(MetaFileOfficeTest, KeysRemoveOnlyThoseProperties)
{
    // Per sample: the keys to remove, the exiftool tags that must disappear and those that must
    // stay, and one value that no remaining tag may hold.
    struct Case
    {
        const char* sample;
        QStringList keys;
        QStringList gone; // exiftool tags that must be gone
        QStringList kept; // and tags that must stay
        QString goneValue;
    };
    // The ODF case uses lowercase names and the wildcard Cli*, and the value it removes must
    // appear under no remaining tag.
    const QList<Case> cases = {
        {"report.docx",
         {QStringLiteral("Author"), QStringLiteral("Company")},
         {QStringLiteral("XMP-dc:Creator"), QStringLiteral("XML:Company")},
         {QStringLiteral("XMP-dc:Title"), QStringLiteral("XML:LastModifiedBy"), QStringLiteral("XML:Manager")},
         QStringLiteral("Jane Doe")},
        {"report.odt",
         {QStringLiteral("author"), QStringLiteral("Cli*")},
         {QStringLiteral("XMP-meta:Initial-creator")},
         {QStringLiteral("XMP-dc:Creator"), QStringLiteral("XMP-dc:Title"),
          QStringLiteral("XMP-meta:User-definedName")},
         QStringLiteral("ACME Corp")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        QTemporaryDir dir;
        const QString path = copyData(QStringLiteral("documents/") + QString::fromLatin1(c.sample), dir.path());
        // The fourth flag marks a custom-key clean, as in the image tests.
        const auto file = cleaned(path, CleaningInfo(c.keys, false, false, true, false));
        const auto tags = exiftoolTags(path);
        for (const QString& tag : c.gone)
            EXPECT_FALSE(tags.contains(tag)) << tag.toStdString();
        for (const QString& tag : c.kept)
            EXPECT_TRUE(tags.contains(tag)) << tag.toStdString();
        EXPECT_FALSE(tags.values().contains(c.goneValue));
        // A partial removal must still leave a package the checker accepts.
        EXPECT_EQ(checkPackage(path).exitCode, 0);
    }
}

// RTF: the \info group, the generator and the revision ids go; the text stays.
TEST(MetaFileOfficeTest, RtfInfoGroupIsCleaned)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("memo.rtf"));
    // A small RTF with a generator group, an rsid table, an \info group with several entries, and
    // an \insrsid in the body.
    ASSERT_TRUE(writeAll(path,
                         "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\generator Riched20 10.0.19041}"
                         "{\\*\\rsidtbl \\rsid123\\rsid456}"
                         "{\\info{\\title Plan}{\\author Jane Doe}{\\operator John Roe}{\\*\\company ACME}"
                         "{\\creatim\\yr2024\\mo3\\dy1\\hr9\\min10}{\\version2}{\\nofpages1}}"
                         "\\pard\\insrsid123 Hello {\\b bold} \\'e9t\\'e9 world\\par}"));
    const auto before = MetaFileFactory::create(path);
    ASSERT_EQ(before->properties().size(), 1u);
    EXPECT_TRUE(before->displayNames().contains(QStringLiteral("Author")));

    const auto file = cleaned(path, clearAll);
    // The generator, the rsid table and every \info entry except \nofpages are gone, and
    // \insrsid123 is dropped from the body. The text, including its escaped characters, stays byte
    // for byte.
    EXPECT_EQ(readAll(path),
              QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\info{\\nofpages1}}"
                         "\\pard Hello {\\b bold} \\'e9t\\'e9 world\\par}"));
    const auto tags = exiftoolTags(path);
    EXPECT_FALSE(tags.contains(QStringLiteral("RTF:Author"))) << tags.keys().join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(tags.contains(QStringLiteral("RTF:Title")));

    // Braces that do not balance: refused, the file stays.
    const QString broken = dir.filePath(QStringLiteral("broken.rtf"));
    // Three opening braces and two closing ones.
    ASSERT_TRUE(writeAll(broken, "{\\rtf1{\\info{\\author Jane}}"));
    const auto refused = cleaned(broken, clearAll, false);
    EXPECT_TRUE(refused->lastCleanFailed());
    EXPECT_EQ(readAll(broken), QByteArray("{\\rtf1{\\info{\\author Jane}}"));
}

// What cannot be cleaned says so (a failure, the file left as it was); plain
// text has nothing to clean.
TEST(MetaFileOfficeTest, UnsupportedAndBadDocumentsAreRefused)
{
    QTemporaryDir dir;
    // 21 bytes: an 8-byte header and then the 13-character text.
    const QByteArray ole2("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"
                          "compound file",
                          21);
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool failed;
    };
    // Legacy binaries (one under a .docx name), a non-zip and a cut-off package must fail. Plain
    // text and CSV have nothing to clean and answer false without failing. Every file must keep
    // its bytes.
    const QList<Case> cases = {
        {"old.doc", ole2, true},
        {"old.xls", ole2, true},
        {"locked.docx", ole2, true},
        {"garbage.docx", QByteArray("not a zip at all"), true},
        {"truncated.odt", readAll(dataPath(QStringLiteral("documents/report.odt"))).left(4000), true},
        {"notes.txt", QByteArray("Author: me"), false},
        {"table.csv", QByteArray("a,b\n1,2\n"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeAll(path, c.bytes));
        const auto file = cleaned(path, clearAll, false);
        EXPECT_EQ(file->lastCleanFailed(), c.failed);
        EXPECT_EQ(readAll(path), c.bytes);
    }
    // For the legacy document, the CLI exits with 1 and prints the reason.
    const ProcessResult cli = runCli({dir.filePath(QStringLiteral("old.doc"))});
    EXPECT_EQ(cli.exitCode, 1);
    EXPECT_TRUE(cli.out.contains(QStringLiteral("not cleaned: Word 97 documents are not supported")))
        << cli.out.toStdString();
}

// Zip bombs, encrypted entries or parts and duplicate part names are refused
// before anything is unpacked.
TEST(MetaFileOfficeTest, HostilePackagesAreRefused)
{
    QTemporaryDir dir;
    // The script builds four packages. One has a part that inflates to 64 MiB of spaces, and one
    // has two part names that differ only in case. One sets bit 0 of the general-purpose flags in
    // each local and central zip header, which marks the entries as encrypted. The last is an ODF
    // whose manifest declares encryption for content.xml.
    const QString script = QStringLiteral(
        "import sys, zipfile\n"
        "kind, path = sys.argv[1], sys.argv[2]\n"
        "z = zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED)\n"
        "z.writestr('mimetype' if kind == 'odf' else '[Content_Types].xml', "
        "'application/vnd.oasis.opendocument.text' if kind == 'odf' else '<Types/>')\n"
        "if kind == 'bomb': z.writestr('word/document.xml', b'<a>' + b' ' * 64 * 1024 * 1024 + b'</a>')\n"
        "if kind == 'dup':\n"
        "    z.writestr('docProps/core.xml', '<a/>')\n"
        "    z.writestr('docProps/Core.xml', '<b/>')\n"
        "if kind == 'encrypted': z.writestr('docProps/core.xml', '<a>Jane</a>')\n"
        "if kind == 'odf':\n"
        "    z.writestr('META-INF/manifest.xml', '<m:manifest "
        "xmlns:m=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
        "<m:file-entry m:full-path=\"content.xml\"><m:encryption-data/></m:file-entry></m:manifest>')\n"
        "    z.writestr('content.xml', b'\\x93\\x11 encrypted')\n"
        "z.close()\n"
        "if kind == 'encrypted':\n"
        "    data = bytearray(open(path, 'rb').read())\n"
        "    for sig, at in ((b'PK\\x03\\x04', 6), (b'PK\\x01\\x02', 8)):\n"
        "        i = data.find(sig)\n"
        "        while i >= 0:\n"
        "            data[i + at] |= 1\n"
        "            i = data.find(sig, i + 4)\n"
        "    open(path, 'wb').write(data)\n");
    for (const QString& kind :
         {QStringLiteral("bomb"), QStringLiteral("dup"), QStringLiteral("encrypted"), QStringLiteral("odf")}) {
        SCOPED_TRACE(kind.toStdString());
        const QString path = dir.filePath(
            kind + (kind == QLatin1String("odf") ? QStringLiteral(".odt") : QStringLiteral(".docx")));
        // A script failure stops the test, because without the package the refusal would prove
        // nothing.
        ASSERT_EQ(run(QStringLiteral("python3"), {QStringLiteral("-c"), script, kind, path}).exitCode, 0);
        const QByteArray before = readAll(path);
        const auto file = cleaned(path, clearAll, false);
        EXPECT_TRUE(file->lastCleanFailed());
        // The refusal comes before anything is written, so the bytes are identical.
        EXPECT_EQ(readAll(path), before);
    }
}

// -p shows the document's properties as a tree, named as for images.
TEST(MetaFileOfficeTest, PrintModeShowsTheProperties)
{
    QTemporaryDir dir;
    const QString path = copyData(QStringLiteral("documents/report.docx"), dir.path());
    // -p prints the tree: an Office#0 root and indented display names such as Last Modified By.
    const ProcessResult result = runCli({QStringLiteral("-p"), path});
    EXPECT_EQ(result.exitCode, 0);
    for (const char* line : {"Office#0: {", "  Author: Jane Doe", "  Company: ACME Corp",
                             "  Last Modified By: John Roe", "  Client: ACME Corp"})
        EXPECT_TRUE(result.out.contains(QString::fromLatin1(line) + QLatin1Char('\n')))
            << line << result.out.toStdString();
}

// The document looks the same: LibreOffice renders the original and the
// cleaned copy to the same text on the same number of pages.
TEST(MetaFileOfficeTest, CleanedDocumentsRenderTheSame)
{
    QTemporaryDir dir;
    // A user profile inside the temporary folder, so the conversion runs with its own soffice
    // settings.
    const QString profile = QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile"));
    auto render = [&](const QString& path, const QString& folder) {
        QDir().mkpath(folder);
        run(QStringLiteral("soffice"),
            {QStringLiteral("--headless"), profile, QStringLiteral("--convert-to"), QStringLiteral("pdf"),
             QStringLiteral("--outdir"), folder, path},
            QString(), 240000);
        // The PDF takes the input's base name inside the given folder.
        const QString pdf = QDir(folder).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".pdf"));
        const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).out;
        const QString info = run(QStringLiteral("pdfinfo"), {pdf}).out;
        QString pages;
        // The line starting with Pages: from pdfinfo is kept as the page count.
        for (const QString& line : info.split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("Pages:")))
                pages = line;
        }
        return qMakePair(text, pages);
    };
    for (const QString& sample : {QStringLiteral("report.docx"), QStringLiteral("report.odt"),
                                  QStringLiteral("budget.xlsx"), QStringLiteral("slides.pptx")}) {
        SCOPED_TRACE(sample.toStdString());
        const QString path = copyData(QStringLiteral("documents/") + sample, dir.path());
        // The original and the cleaned copy are rendered into separate folders.
        const auto original = render(path, dir.filePath(QStringLiteral("original")));
        // An empty page line means the conversion failed, and the comparison would then mean
        // nothing.
        ASSERT_FALSE(original.second.isEmpty());
        cleaned(path, clearAll);
        const auto after = render(path, dir.filePath(QStringLiteral("cleaned")));
        // The same extracted text and the same page count stand for "looks the same".
        EXPECT_EQ(after.first, original.first);
        EXPECT_EQ(after.second, original.second);
    }
}
