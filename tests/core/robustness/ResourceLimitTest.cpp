/*
 * Builds inputs that claim more than ResourceLimits allows and checks that the cleaner refuses
 * them without touching them. The builders make a PNG or JPEG declaring huge dimensions, a TIFF
 * with a chosen page count, and, through qpdf, a PDF declaring too many objects. cleanRefused
 * records each file's state, cleans everything, and expects a false result, no cleared keys, the
 * same state, a lone file in the folder and a log that gives the reason. A three-page TIFF shows
 * that counts within the bound still load.
 */
#include "handlers/MetaFileFactory.h"
#include "platform/ResourceLimits.h"

#include "FuzzEntryPoints.h"
#include "TestSupport.h"
#include "model/MetaFile.h"
#include "platform/ImageWriter.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>

using namespace testsupport;

namespace {

// A PNG of a few hundred bytes whose header declares width x height pixels.
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    // Width and height go big-endian, QDataStream's default and PNG's own order, followed by bit
    // depth 8 and four zero bytes.
    out << width << height << quint8(8) << quint8(0) << quint8(0) << quint8(0) << quint8(0);
    const QByteArray row(64, '\0');
    // qCompress prefixes a 4-byte length; mid(4) drops it, leaving a bare zlib stream for IDAT.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", qCompress(row).mid(4))
        + pngChunk("IEND", {});
}

// A real JPEG whose frame header is changed to declare width x height.
QByteArray jpegDeclaring(quint16 width, quint16 height)
{
    QByteArray bytes = readAll(dataPath(QStringLiteral("images/Canon_40D.jpg")));
    // Walks segments after the two-byte start marker; i + 9 < size keeps i + 8, the last byte
    // written, in range.
    for (qsizetype i = 2; i + 9 < bytes.size();) {
        if (uchar(bytes[i]) != 0xFF)
            break;
        const uchar marker = uchar(bytes[i + 1]);
        const int length = (uchar(bytes[i + 2]) << 8) | uchar(bytes[i + 3]);
        // In a frame header, bytes i+5..i+6 hold the height and i+7..i+8 the width, both
        // big-endian, after the length and one precision byte.
        if (marker == 0xC0 || marker == 0xC2) {
            bytes[i + 5] = char(height >> 8);
            bytes[i + 6] = char(height & 0xFF);
            bytes[i + 7] = char(width >> 8);
            bytes[i + 8] = char(width & 0xFF);
            return bytes;
        }
        // The length counts itself but not the marker, so the next segment starts 2 + length bytes
        // on.
        i += 2 + length;
    }
    // Empty when a non-marker byte comes first or no frame header is found; the test asserts
    // against that.
    return {};
}

// A little-endian TIFF of `pages` one-pixel grey pages: each page's pixel, then its IFD.
QByteArray tiffWithPages(int pages)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // The header is 8 bytes, so the first page's pixel lands at offset 8 and its IFD at 10, the
    // offset written here.
    out << quint8('I') << quint8('I') << quint16(42) << quint32(10);
    quint32 offset = 8;
    for (int page = 0; page < pages; ++page) {
        const quint32 pixel = offset;
        const quint32 ifd = pixel + 2;
        out << quint8(0x80) << quint8(0);
        const quint16 entries = 9;
        out << entries;
        auto shortEntry = [&](quint16 tag, quint16 value) {
            // Each entry takes 12 bytes: tag, type, count, then a 2-byte value padded with 2 zero
            // bytes, or a 4-byte value in longEntry.
            out << tag << quint16(3) << quint32(1) << value << quint16(0);
        };
        auto longEntry = [&](quint16 tag, quint32 value) { out << tag << quint16(4) << quint32(1) << value; };
        shortEntry(256, 1);
        shortEntry(257, 1);
        shortEntry(258, 8);
        shortEntry(259, 1);
        shortEntry(262, 1);
        longEntry(273, pixel);
        shortEntry(277, 1);
        shortEntry(278, 1);
        longEntry(279, 1);
        // Worked for page 0: 10 + 2 + 9 * 12 + 4 = 124, where the next page's pixel goes.
        offset = ifd + 2 + entries * 12 + 4;
        // The next IFD follows that page's 2-byte pixel, at 126 for page 1; the last page writes 0
        // to end the chain.
        out << quint32(page + 1 < pages ? offset + 2 : 0);
    }
    return bytes;
}

struct FileState
{
    QByteArray digest;
    qint64 size = 0;
    QDateTime modified;
    bool operator==(const FileState&) const = default;
};

FileState stateOf(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The head is enough with size and time: the sparse giant is zeros beyond it.
    if (file.open(QIODevice::ReadOnly))
        hash.addData(file.read(1 << 20));
    const QFileInfo info(path);
    return {hash.result(), info.size(), info.lastModified()};
}

class ResourceLimitTest : public ::testing::Test
{
protected:
    void SetUp() override { FuzzEntryPoints::setUp(false); }

    // Loads and cleans `path` (everything); answers what was logged. The input must not change.
    QString cleanRefused(const QString& path)
    {
        const FileState before = stateOf(path);
        QString log = captureStdout([&] {
            const auto file = MetaFileFactory::create(path);
            CleaningInfo info;
            info.clearAllProperties = true;
            EXPECT_FALSE(file->clearProperties(info, std::nullopt, QDateTime::currentDateTime()));
            EXPECT_TRUE(file->lastClearedKeys().isEmpty());
        });
        EXPECT_EQ(stateOf(path), before);
        // Each input sits alone in its own folder, so any second file is one the cleaner left.
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1)
            << "no temporary file left";
        return log;
    }

    QTemporaryDir m_folder;
};

} // namespace

TEST_F(ResourceLimitTest, DecompressionBombsAreRefusedBeforeDecoding)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
    } bombs[] = {
        {"png 100000 x 100000", pngDeclaring(100000, 100000)},
        {"jpeg 65000 x 65000", jpegDeclaring(65000, 65000)},
    };
    for (const auto& bomb : bombs) {
        SCOPED_TRACE(bomb.name);
        ASSERT_FALSE(bomb.bytes.isEmpty());
        QString reason;
        EXPECT_FALSE(ImageWriter::reencodeWithoutProfile(bomb.bytes, &reason));
        EXPECT_TRUE(reason.contains(QStringLiteral("too many pixels"))) << reason.toStdString();
    }
    // Within the bound the same way works.
    QString reason;
    // A 64 x 1 image, 64 pixels, shows that the refusal comes from the declared size and not from
    // the builder.
    EXPECT_TRUE(ImageWriter::reencodeWithoutProfile(pngDeclaring(64, 1), &reason)) << reason.toStdString();
}

TEST_F(ResourceLimitTest, OversizedInputsAreLeftAloneWithAMessage)
{
    // A sparse file: takes no disk space, but declares more than the bound.
    QDir().mkpath(m_folder.filePath(QStringLiteral("huge")));
    const QString huge = copyData(QStringLiteral("images/Canon_40D.jpg"), m_folder.filePath(QStringLiteral("huge")));
    // Resizing past the end makes a sparse file one byte over maxImageFileBytes that uses little
    // disk.
    ASSERT_TRUE(QFile::resize(huge, ResourceLimits::maxImageFileBytes + 1));
    EXPECT_TRUE(cleanRefused(huge).contains(QStringLiteral("the image file is too large")));

    const QString pages = m_folder.filePath(QStringLiteral("pages/many.tiff"));
    QDir().mkpath(QFileInfo(pages).absolutePath());
    ASSERT_TRUE(writeAll(pages, tiffWithPages(ResourceLimits::maxImagesPerFile + 1)));
    EXPECT_TRUE(cleanRefused(pages).contains(QStringLiteral("the file holds too many images")));

    const QString objects = m_folder.filePath(QStringLiteral("objects/many.pdf"));
    QDir().mkpath(QFileInfo(objects).absolutePath());
    // With object streams disabled, the trailer keeps /Size as plain text that can be found and
    // rewritten.
    const auto made = run(QStringLiteral("qpdf"),
                          {QStringLiteral("--object-streams=disable"),
                           dataPath(QStringLiteral("documents/minimal-document.pdf")), objects});
    ASSERT_EQ(made.exitCode, 0);
    QByteArray pdf = readAll(objects);
    // The last /Size belongs to the final trailer; at + 6 skips "/Size " so that only the digits
    // after it are replaced.
    const qsizetype at = pdf.lastIndexOf("/Size ");
    ASSERT_GT(at, 0);
    qsizetype end = at + 6;
    while (end < pdf.size() && std::isdigit(static_cast<unsigned char>(pdf[end])))
        ++end;
    pdf.replace(at, end - at, "/Size 1000001");
    ASSERT_TRUE(writeAll(objects, pdf));
    EXPECT_TRUE(cleanRefused(objects).contains(QStringLiteral("too many objects")));
}

TEST_F(ResourceLimitTest, PagesUpToTheBoundAreCleaned)
{
    const QString path = m_folder.filePath(QStringLiteral("pages.tiff"));
    ASSERT_TRUE(writeAll(path, tiffWithPages(3)));
    const auto file = MetaFileFactory::create(path);
    EXPECT_TRUE(file->valid());
    // Three pages, within maxImagesPerFile, are expected to give three property entries.
    EXPECT_EQ(file->properties().size(), 3u);
}
