/*
 * Builds JPEG and PNG files with no metadata in the property tree by stripping samples with
 * exiftool. It then splices in raw segments, late PNG chunks or trailing bytes, cleans each file
 * through MetaFileFactory, and checks the names reported by lastClearedKeys. It also checks that
 * planted markers are gone from the bytes, what exiftool still sees, and that the decoded pixels
 * are unchanged. The fixture's temporary directory holds every file. Each test resets the shared
 * Settings before building its inputs. Separate tests cover removal of late text by key name and
 * files that carry only XMP.
 */
#include "handlers/MetaFileFactory.h"
#include "handlers/MetaFileImage.h"
#include "model/HumanReadableTool.h"
#include "model/MetaFile.h"

#include "ImageOracle.h"
#include "TestSupport.h"
#include "WriterSettingsTest.h"

#include <QSet>

#include <gtest/gtest.h>

// Files whose only metadata lies outside the property tree: the clean must
// still happen, and name what went.

using namespace testsupport;

namespace {

// Writes a JPEG segment whose two-byte big-endian length counts itself plus the payload but not
// the marker. For example, "COMMENTMARK" has 11 bytes, so the length is 13, written as 0x00 0x0d.
QByteArray segment(quint8 marker, const QByteArray& payload)
{
    QByteArray out;
    out.append(char(0xff));
    out.append(char(marker));
    out.append(char((payload.size() + 2) >> 8));
    out.append(char((payload.size() + 2) & 0xff));
    return out + payload;
}

// Uses m_dir and the shared Settings handling from WriterSettingsTest.
class LeftoverCounting : public WriterSettingsTest
{
protected:
    // The sample without any metadata: only JFIF (and Adobe) segments, or the
    // PNG's image chunks.
    QByteArray bare(const QString& sample)
    {
        // Works on a copy named "bare-…" in the temporary directory, so the shipped sample is
        // never changed.
        const QString path = copyData(QStringLiteral("images/") + sample, m_dir.path(),
                                      QStringLiteral("bare-") + sample);
        run(QStringLiteral("exiftool"),
            {QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-all="),
             QStringLiteral("-icc_profile:all="), path});
        return readAll(path);
    }
};

TEST_F(LeftoverCounting, MetadataOutsideTheTreeIsCleanedAndNamed)
{
    // Resets the shared settings so keys or profile options left by earlier tests cannot change
    // what is cleaned.
    Settings::shared().cleaningKeyPaths.clear();
    Settings::shared().clearColorProfiles = false;
    const QByteArray jpeg = bare(QStringLiteral("Canon_40D.jpg"));
    const QByteArray png = bare(QStringLiteral("gps-text.png"));
    // All splicing below relies on these signatures; if exiftool produced anything else, the test
    // stops here.
    ASSERT_TRUE(jpeg.startsWith("\xff\xd8") && png.startsWith("\x89PNG"));
    // Offset 2 is just past the JPEG start marker, so planted segments come before every existing
    // segment.
    const qsizetype afterSoi = 2;
    // A chunk starts with a 4-byte length before its type, so stepping back 4 from "IEND" gives
    // the start of the final chunk. Chunks inserted there follow the image data.
    const qsizetype iend = png.lastIndexOf("IEND") - 4;
    struct Row
    {
        const char* name;
        QByteArray bytes;
        QStringList cleared;
        QList<QByteArray> markers;
    };
    // Each row holds the spliced bytes, the names that must appear in lastClearedKeys, and marker
    // texts that must be gone from the cleaned bytes.
    const Row rows[] = {
        {"old-camera.jpg",
         jpeg.left(afterSoi) + segment(0xe0, QByteArray("JFXX\0\x13\x02\x02", 8) + QByteArray(12, '\x7f'))
             + segment(0xec, "[picture info]\r\nTimeDate=PICINFOMARK\r\nType=SX150\r\n") + jpeg.mid(afterSoi),
         {QStringLiteral("Thumbnail"), QStringLiteral("Picture Info")},
         {"PICINFOMARK", "JFXX"}},
        {"comment-trailer.jpg",
         jpeg.left(afterSoi) + segment(0xfe, "COMMENTMARK")
             + segment(0xed, "Photoshop 3.0\0008BIM\x04\x0b\0\0\0\0\0\x04URLM") + jpeg.mid(afterSoi) + "TRAILERMARK",
         {QStringLiteral("Comment"), QStringLiteral("Photoshop Data"), QStringLiteral("Trailing Data")},
         {"COMMENTMARK", "URLM", "TRAILERMARK"}},
        {"vendor.jpg",
         jpeg.left(afterSoi) + segment(0xe5, "VENDORMARK serial 1234") + jpeg.mid(afterSoi),
         {QStringLiteral("APP5 Data")},
         {"VENDORMARK"}},
        {"time.png",
         png.left(iend) + pngChunk("tIME", QByteArray("\x07\xe4\x01\x02\x03\x04\x05", 7)) + png.mid(iend)
             + "PNGTRAILERMARK",
         {QStringLiteral("Modification Time"), QStringLiteral("Trailing Data")},
         {"tIME", "PNGTRAILERMARK"}},
        // Photoshop resources as text, which Exiv2 leaves alone, after the image data.
        {"photoshop-text.png",
         png.left(iend) + pngChunk("tEXt", QByteArray("Raw profile type 8bim\0\n8bim\n 6\nPSMARK\n", 38))
             + png.mid(iend),
         {HumanReadableTool::readableName(QStringLiteral("Raw profile type 8bim"))},
         {"PSMARK"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = m_dir.filePath(QString::fromLatin1(row.name));
        ASSERT_TRUE(writeAll(path, row.bytes));
        CleaningInfo info;
        info.clearAllProperties = true;
        // Every clear option is set, so any leftover outside the tree must be removed.
        info.clearGPSInfo = info.clearXMPInfo = info.clearCustomProperties = true;
        auto file = MetaFileFactory::create(path);
        // Returns true only because something outside the tree was found; the tree itself is
        // empty.
        EXPECT_TRUE(file->clearProperties(info, std::nullopt, QDateTime::currentDateTime()));
        for (const QString& name : row.cleared)
            EXPECT_TRUE(file->lastClearedKeys().contains(name))
                << file->lastClearedKeys().join(QLatin1Char(',')).toStdString();
        // Named once, though the tree and the leftover walk both see it.
        QSet<QString> unspaced;
        // The key is taken by value so remove() changes a copy, not the list.
        for (QString key : file->lastClearedKeys())
            unspaced.insert(key.remove(QLatin1Char(' ')));
        // Equal sizes mean no name was reported twice, even with different spacing; "Picture Info"
        // and "PictureInfo" would merge into one set entry and fail.
        EXPECT_EQ(unspaced.size(), file->lastClearedKeys().size())
            << file->lastClearedKeys().join(QLatin1Char(',')).toStdString();
        const QByteArray after = readAll(path);
        for (const QByteArray& marker : row.markers)
            EXPECT_FALSE(after.contains(marker)) << marker.constData();
        // allowedAfterClearAll decides which exiftool fields may remain after a full clean.
        for (const QString& key : exiftoolFields(path).keys())
            EXPECT_TRUE(allowedAfterClearAll(key, false)) << key.toStdString();
        EXPECT_TRUE(samePixels(row.bytes, after));
        // What shows the picture stays.
        if (row.bytes.startsWith("\xff\xd8") && jpeg.contains("JFIF")) {
            EXPECT_TRUE(after.contains("JFIF"));
        }
    }

    // Nothing outside the tree either: no change, and the file stays as it is.
    const QString plain = m_dir.filePath(QStringLiteral("plain.jpg"));
    ASSERT_TRUE(writeAll(plain, jpeg));
    CleaningInfo info;
    info.clearAllProperties = true;
    auto file = MetaFileFactory::create(plain);
    // The bare JPEG has nothing to remove, so the call reports no change. lastCleanFailed
    // separates that from an error, and the bytes must stay identical.
    EXPECT_FALSE(file->clearProperties(info, std::nullopt, QDateTime::currentDateTime()));
    EXPECT_FALSE(file->lastCleanFailed());
    EXPECT_EQ(readAll(plain), jpeg);
}

// Text after the image data is shown like any other: a key list removes it
// by name and keeps what it does not name.
TEST_F(LeftoverCounting, LateTextChunksAreRemovedByName)
{
    Settings::shared().cleaningKeyPaths.clear();
    Settings::shared().clearColorProfiles = false;
    const QByteArray png = bare(QStringLiteral("gps-text.png"));
    const qsizetype iend = png.lastIndexOf("IEND") - 4;
    const QString path = m_dir.filePath(QStringLiteral("late-text.png"));
    // Lengths are given because each payload holds a NUL between keyword and text: 6 + 1 + 10 = 17
    // for Author and 8 + 1 + 12 = 21 for Software.
    ASSERT_TRUE(writeAll(path,
                         png.left(iend) + pngChunk("tEXt", QByteArray("Author\0LATEAUTHOR", 17))
                             + pngChunk("tEXt", QByteArray("Software\0LATESOFTWARE", 21)) + png.mid(iend)));
    auto file = MetaFileFactory::create(path);
    // The key list names only Author, so Software must survive with its value.
    EXPECT_TRUE(file->clearProperties(CleaningInfo({QStringLiteral("Author")}, false, false, true, false), std::nullopt,
                                      QDateTime::currentDateTime()));
    EXPECT_TRUE(file->lastClearedKeys().contains(QStringLiteral("Author")))
        << file->lastClearedKeys().join(QLatin1Char(',')).toStdString();
    const ExifFields after = exiftoolFields(path);
    EXPECT_FALSE(after.contains(QStringLiteral("PNG:Author")));
    EXPECT_EQ(after.value(QStringLiteral("PNG:Software")), QStringLiteral("LATESOFTWARE"));
}

TEST_F(LeftoverCounting, XmpOnlyFilesAreCleaned)
{
    Settings::shared().cleaningKeyPaths.clear();
    Settings::shared().clearColorProfiles = false;
    for (const char* sample : {"Arbitro.tiff", "alpha-thumb-meta.avif"}) {
        SCOPED_TRACE(sample);
        const QString path = copyData(QStringLiteral("images/") + QString::fromLatin1(sample), m_dir.path());
        // Strips everything, then writes just two XMP properties, so XMP is the only metadata
        // left; XMPONLYMARK is searched for in the bytes afterwards.
        const ProcessResult made = run(QStringLiteral("exiftool"),
                                       {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                        QStringLiteral("-all="), QStringLiteral("-XMP-dc:Title=XMPONLYMARK"),
                                        QStringLiteral("-XMP-xmp:CreateDate=2020:01:02 03:04:05"), path});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        const QByteArray before = readAll(path);
        // Confirms exiftool can read the planted title before cleaning, so a pass below is
        // meaningful.
        ASSERT_TRUE(exiftoolFields(path).contains(QStringLiteral("XMP-dc:Title")));
        CleaningInfo info;
        info.clearAllProperties = info.clearGPSInfo = info.clearXMPInfo = info.clearCustomProperties = true;
        auto file = MetaFileFactory::create(path);
        EXPECT_TRUE(file->clearProperties(info, std::nullopt, QDateTime::currentDateTime()));
        EXPECT_FALSE(file->lastClearedKeys().isEmpty());
        EXPECT_FALSE(readAll(path).contains("XMPONLYMARK"));
        for (const QString& key : exiftoolFields(path).keys())
            EXPECT_TRUE(allowedAfterClearAll(key, false)) << key.toStdString();
        // Pixels are compared with the file as it was just before cleaning, not with the shipped
        // sample.
        EXPECT_TRUE(samePixels(before, readAll(path)));
    }
}

} // namespace
