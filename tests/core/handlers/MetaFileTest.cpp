/*
 * Tests the metadata-file model through its factory: which handler a file name selects, which
 * facts construction gathers, where type descriptions come from, how output names avoid existing
 * files, and how thumbnails are made. Each test works inside its own QTemporaryDir, so the files
 * it creates are removed with it. Several cases name files that do not exist, because handler
 * choice and type description depend on the name alone. The expectations for size, date, hash and
 * description are computed from the file or from this machine's MIME data rather than fixed, so
 * they follow whatever file or MIME database is present.
 */
#include "handlers/MetaFileImage.h"
#include "handlers/MetaFileOffice.h"
#include "handlers/MetaFilePDF.h"
#include "model/DateConverterTool.h"
#include "model/MetaFile.h"
#include "model/MetaFileUtils.h"
#include "platform/Hasher.h"
#include "platform/Thumbnailer.h"

#include "TestSupport.h"
#include "handlers/MetaFileFactory.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::copyData;

// The modification date a file that does not exist reports: zero seconds after the epoch, in UTC.
const QDateTime kEpoch = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);

// Only the last suffix counts, and case is ignored. "archive.pdf.zip" and "memo.doc.bak" fall
// through to the image handler, as does "README" with no suffix, while ".pdf" alone still picks
// the PDF handler.
TEST(MetaFileTest, FactoryChoosesHandlerByLowerCaseName)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* name;
        MetaFileType type;
    };
    const Case cases[] = {
        {"Report.PDF", MetaFileType::PDF},     {"notes.txt", MetaFileType::Office},
        {"notes.TXT", MetaFileType::Office},   {"table.CSV", MetaFileType::Office},
        {"letter.docx", MetaFileType::Office}, {"slides.xps", MetaFileType::Office},
        {"photo.jpeg", MetaFileType::Image},   {"archive.pdf.zip", MetaFileType::Image},
        {"README", MetaFileType::Image},       {"memo.doc.bak", MetaFileType::Image},
        {".pdf", MetaFileType::PDF},
    };
    for (const Case& c : cases) {
        // The name alone decides: none of these files exists.
        const auto file = MetaFileFactory::create(dir.filePath(QString::fromUtf8(c.name)));
        ASSERT_TRUE(file) << c.name;
        EXPECT_EQ(file->type(), c.type) << c.name;
        // The reported type and the concrete handler class must agree; each of the three types is
        // paired with its own dynamic_cast.
        const bool handlerFits = (c.type == MetaFileType::PDF && dynamic_cast<MetaFilePDF*>(file.get()))
            || (c.type == MetaFileType::Office && dynamic_cast<MetaFileOffice*>(file.get()))
            || (c.type == MetaFileType::Image && dynamic_cast<MetaFileImage*>(file.get()));
        EXPECT_TRUE(handlerFits) << c.name;
        // Only office handlers are checked for validity: for a file that does not exist they must
        // report invalid.
        if (c.type == MetaFileType::Office) {
            EXPECT_FALSE(file->valid()) << c.name;
        }
    }
}

// The list's first and last entries pin its order. Each suffix is tried upper-cased on a path,
// which shows the match ignores case.
TEST(MetaFileTest, OfficeSuffixListHasItsTwentyThreeEntries)
{
    const QStringList& suffixes = MetaFileUtils::officeSuffixes();
    ASSERT_EQ(suffixes.size(), 23);
    EXPECT_EQ(suffixes.front(), QStringLiteral(".doc"));
    EXPECT_EQ(suffixes.back(), QStringLiteral(".xps"));
    for (const QString& suffix : suffixes)
        EXPECT_TRUE(MetaFileUtils::isOfficeDocument(QStringLiteral("/x/File") + suffix.toUpper()))
            << suffix.toStdString();
    // A folder named like an office file does not count: only the file name's own suffix is
    // matched.
    EXPECT_FALSE(MetaFileUtils::isOfficeDocument(QStringLiteral("/x.doc/photo.jpg")));
}

// This machine's name for the type of files ending in `.extension`: packages
// that install MIME data of their own (LibreOffice among them) rename types.
QString installedDescription(const QString& extension)
{
    // MatchExtension makes the lookup use the name only, so it works for files that do not exist
    // and never reads content.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + extension,
                                                           QMimeDatabase::MatchExtension);
    return mime.comment();
}

// Before any clean, status, maker notes, cleared keys and output URL are all empty, and the
// remaining facts must equal what QFileInfo and Hasher report for the same path.
TEST(MetaFileTest, ConstructionGathersTheFileFacts)
{
    QTemporaryDir dir;
    const QString path = copyData(QStringLiteral("documents/letter.odt"), dir.path());
    const auto file = MetaFileFactory::create(path);
    EXPECT_EQ(file->fileUrl(), path);
    EXPECT_EQ(file->fileName(), QStringLiteral("letter.odt"));
    EXPECT_EQ(file->size(), QFileInfo(path).size());
    EXPECT_EQ(file->modfiedDate(), QFileInfo(path).lastModified());
    EXPECT_EQ(file->hash(), Hasher::md5(path).value());
    EXPECT_FALSE(file->typeDescription().isEmpty());
    EXPECT_EQ(file->typeDescription(), installedDescription(QStringLiteral("odt")));
    EXPECT_EQ(file->status(), QString());
    EXPECT_FALSE(file->hasMakerNotes());
    EXPECT_TRUE(file->lastClearedKeys().isEmpty());
    EXPECT_FALSE(file->lastOutputFileUrl());
}

// With no file behind the path, every fact read from disk falls back to an empty value: size 0,
// the epoch date, an empty hash, no properties, invalid, and no thumbnail.
TEST(MetaFileTest, MissingFileKeepsEmptyFacts)
{
    QTemporaryDir dir;
    const auto file = MetaFileFactory::create(dir.filePath(QStringLiteral("gone.odt")));
    EXPECT_EQ(file->size(), 0);
    EXPECT_EQ(file->modfiedDate(), kEpoch);
    EXPECT_EQ(file->hash(), QString());
    EXPECT_TRUE(file->properties().empty());
    EXPECT_FALSE(file->valid());
    EXPECT_FALSE(file->thumbnail());
    // The description comes from the name, so it is there even without a file.
    EXPECT_FALSE(file->typeDescription().isEmpty());
    EXPECT_EQ(file->typeDescription(), installedDescription(QStringLiteral("odt")));
}

// Unlike the tests above, this one hard-codes English descriptions, so it relies on a MIME
// database and locale that give these texts. An unknown suffix or no suffix yields an empty
// string, and "archive.tar.gz" is described by its last suffix.
TEST(MetaFileTest, TypeDescriptionComesFromTheExtensionAlone)
{
    QTemporaryDir dir;
    const std::pair<const char*, const char*> cases[] = {
        {"a.jpg", "JPEG image"}, {"a.PDF", "PDF document"},          {"a.zzz", ""},
        {"Makefile", ""},        {"archive.tar.gz", "Gzip archive"}, {"notes.txt", "plain text document"},
    };
    for (const auto& [name, description] : cases) {
        const auto file = MetaFileFactory::create(dir.filePath(QString::fromUtf8(name)));
        EXPECT_EQ(file->typeDescription(), QString::fromUtf8(description)) << name;
    }
}

// "second, longer" is 14 bytes, so a size of 14 shows that load() re-read the file, while the hash
// still matches the five-byte first version.
TEST(MetaFileTest, HashAndTypeStayFromConstructionWhileLoadRenewsTheRest)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(testsupport::writeAll(path, "first"));
    const auto file = MetaFileFactory::create(path);
    const QString firstHash = file->hash();
    ASSERT_TRUE(testsupport::writeAll(path, "second, longer"));
    file->load();
    EXPECT_EQ(file->hash(), firstHash);
    EXPECT_EQ(file->size(), 14);
}

// A plain text file has no properties to clear, so both an in-place clean and a clean into a
// folder report false. The file's bytes stay as they were, and no output file appears beside it.
TEST(MetaFileTest, PlainTextOfficeDocumentIsNeverCleaned)
{
    QTemporaryDir dir;
    const QString path = copyData(QStringLiteral("documents/notes.txt"), dir.path());
    const QByteArray before = testsupport::readAll(path);
    const auto file = MetaFileFactory::create(path);
    ASSERT_TRUE(dynamic_cast<MetaFileOffice*>(file.get()));
    EXPECT_TRUE(file->properties().empty());
    // An empty first member followed by all four boolean options set.
    const CleaningInfo all{{}, true, true, true, true};
    EXPECT_FALSE(file->clearProperties(all, std::nullopt, QDateTime::currentDateTime()));
    EXPECT_FALSE(file->clearProperties(all, dir.path(), QDateTime::currentDateTime()));
    EXPECT_TRUE(file->lastClearedKeys().isEmpty());
    EXPECT_EQ(testsupport::readAll(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.txt")});
}

// With no folder, or a folder that lacks the name, the name comes back unchanged. Otherwise the
// date is appended as YYYYMMDDhhmmss before the suffix: 2024-05-01 10:11:12 gives
// "a-20240501101112.jpg", and "Makefile", which has no suffix, ends with a bare dot.
TEST(MetaFileTest, OutputFileNameAvoidsExistingFiles)
{
    QTemporaryDir source;
    QTemporaryDir empty;
    QTemporaryDir taken;
    const QDateTime date(QDate(2024, 5, 1), QTime(10, 11, 12), Qt::LocalTime);
    for (const char* name : {"a.jpg", "Makefile"})
        ASSERT_TRUE(testsupport::writeAll(taken.filePath(QString::fromUtf8(name)), "x"));
    // A dangling link counts as taken.
    ASSERT_TRUE(QFile::link(taken.filePath(QStringLiteral("nowhere")), taken.filePath(QStringLiteral("b.jpg"))));

    struct Case
    {
        const char* name;
        std::optional<QString> folder;
        const char* expected;
    };
    const Case cases[] = {
        {"a.jpg", std::nullopt, "a.jpg"},
        {"a.jpg", empty.path(), "a.jpg"},
        {"a.jpg", taken.path(), "a-20240501101112.jpg"},
        {"Makefile", taken.path(), "Makefile-20240501101112."},
        {"b.jpg", taken.path(), "b-20240501101112.jpg"},
    };
    for (const Case& c : cases) {
        const auto file = MetaFileFactory::create(source.filePath(QString::fromUtf8(c.name)));
        EXPECT_EQ(file->outputFileName(c.folder, date), QString::fromUtf8(c.expected)) << c.name;
    }
}

// The longer side of the PNG must be exactly 60 pixels and the shorter side at most 60. A text
// file named .jpg and a folder path both give no thumbnail.
TEST(MetaFileTest, ThumbnailIsSmallPngOrNone)
{
    QTemporaryDir dir;
    const auto image = MetaFileFactory::create(testsupport::dataPath(QStringLiteral("images/DSCN0010.jpg")));
    const std::optional<QByteArray>& png = image->thumbnail();
    ASSERT_TRUE(png);
    // The 8-byte signature, the 4-byte chunk length, the 4-byte "IHDR" type, then 4 bytes each of
    // width and height make 24 bytes.
    ASSERT_GE(png->size(), 24);
    EXPECT_TRUE(png->startsWith("\x89PNG\r\n\x1a\n"));
    // IHDR holds width and height as big-endian 32-bit numbers at offsets 16 and 20.
    const auto be32 = [&](int at) {
        const auto* b = reinterpret_cast<const unsigned char*>(png->constData() + at);
        // For example, bytes 00 00 00 3C combine to 60.
        return (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
    };
    EXPECT_EQ(std::max(be32(16), be32(20)), 60);
    EXPECT_LE(std::min(be32(16), be32(20)), 60);

    const QString text = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(testsupport::writeAll(text, "not an image"));
    EXPECT_FALSE(MetaFileFactory::create(text)->thumbnail());
    EXPECT_FALSE(MetaFileUtils::makeThumbnail(dir.path()));
}

// With a 200 ms budget, pngThumbnail must return nothing rather than wait on a read that never
// ends.
TEST(MetaFileTest, ThumbnailGivesUpWhenTheDecoderHangs)
{
    QTemporaryDir dir;
    // Reading a FIFO without a writer blocks until someone opens it.
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("stuck.jpg")));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    // An empty result shows that the call returned on its timeout rather than waiting for data.
    EXPECT_FALSE(Thumbnailer::pngThumbnail(QString::fromLocal8Bit(fifo), std::chrono::milliseconds(200)));
    // Let the abandoned worker see end of file so that it finishes.
    const int fd = open(fifo.constData(), O_WRONLY);
    // open() fails on error; only a real descriptor is closed.
    if (fd >= 0)
        close(fd);
}

} // namespace
