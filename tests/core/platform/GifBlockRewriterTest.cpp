/*
 * Tests GifBlockRewriter on a fixture GIF. read must report the comments, the XMP packet and the
 * foreign application extensions, and rewrite must remove or replace only those blocks while every
 * other byte stays in place. Each rewrite is checked three ways: exact bytes against the fixture
 * with blocks cut out, decoded pixels through samePixels, and the fields that exiftoolFields
 * reports for the output written to a temporary file. Malformed inputs must make both read and
 * rewrite fail, and rewrite must then give a non-empty reason.
 */
#include "platform/GifBlockRewriter.h"

#include "ImageOracle.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// comment-xmp.gif: two frames (one with a local palette), NETSCAPE2.0
// looping, a comment, a foreign application extension, XMP from exiftool.
const QByteArray kComment("\x21\xfe\x0bmade by Bob\x00", 15);
// As with kComment, the length is passed explicitly because the literal holds a zero byte that
// would otherwise end it.
const QByteArray kForeign("\x21\xff\x0bMYAPPIDAUTH\x04"
                          "abcd\x00",
                          20);

QByteArray fixture()
{
    // Reads the file again on each call, so tests can change their copy freely.
    return readAll(dataPath(QStringLiteral("images/comment-xmp.gif")));
}

// The XMP extension as it stands in the file: identifier, raw packet, magic trailer.
QByteArray xmpExtension(const QByteArray& gif)
{
    // Finds the extension by its start, then the first trailer after that; the slice runs through
    // all five trailer bytes. If either search fails, the result is an empty array.
    const qsizetype start = gif.indexOf("\x21\xff\x0bXMP DataXMP");
    const qsizetype end = gif.indexOf(QByteArray("\x03\x02\x01\x00\x00", 5), start);
    return start < 0 || end < 0 ? QByteArray() : gif.mid(start, end + 5 - start);
}

QByteArray without(QByteArray bytes, const QList<QByteArray>& blocks)
{
    // Removes the first occurrence of each block, in the order given. A block that is not found is
    // skipped silently, so a wrong block only shows up as a mismatch later.
    for (const QByteArray& block : blocks) {
        const qsizetype at = bytes.indexOf(block);
        if (at >= 0)
            bytes.remove(at, block.size());
    }
    return bytes;
}

ExifFields fieldsOf(const QByteArray& bytes)
{
    // The file exists only while dir does, so the fields are read before the function returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.gif"));
    writeAll(path, bytes);
    return exiftoolFields(path);
}

} // namespace

TEST(GifBlockRewriter, ReadsCommentsXmpAndForeignExtensions)
{
    const auto contents = GifBlockRewriter::read(fixture());
    ASSERT_TRUE(contents.has_value());
    EXPECT_EQ(contents->comments, QStringList{QStringLiteral("made by Bob")});
    EXPECT_TRUE(contents->xmp.startsWith("<?xpacket begin="));
    EXPECT_TRUE(contents->xmp.endsWith("<?xpacket end='w'?>"));
    EXPECT_TRUE(contents->xmp.contains("Alice Example"));
    EXPECT_EQ(contents->otherApplications, QStringList{QStringLiteral("MYAPPIDAUTH")});
    // The fixture ends at its trailer, so no trailing data is reported.
    EXPECT_FALSE(contents->trailingData);
}

TEST(GifBlockRewriter, ClearAllCutsOnlyTheMetadataBlocks)
{
    // Bytes after the trailer must go too, since the expected output is the plain fixture without
    // them.
    const QByteArray input = fixture() + "trailing";
    GifBlockRewriter::Options options;
    options.removeComments = true;
    options.xmp = QByteArray();
    // With these three options set, the expected bytes show that the comment, the XMP extension
    // and the foreign extension are all cut.
    options.removeEverythingElse = true;
    const auto result = GifBlockRewriter::rewrite(input, options);
    ASSERT_TRUE(result.bytes.has_value()) << result.reason.toStdString();
    // Every other byte (screen, palettes, looping, frame timing, LZW data) stays where it was.
    const QByteArray expected = without(fixture(), {kComment, kForeign, xmpExtension(input)});
    // Proves the XMP block was found: the expected size must be below what removing only the other
    // two blocks would leave.
    ASSERT_LT(expected.size(), fixture().size() - kComment.size() - kForeign.size());
    EXPECT_EQ(*result.bytes, expected);
    EXPECT_TRUE(samePixels(input, *result.bytes));

    const ExifFields fields = fieldsOf(*result.bytes);
    EXPECT_EQ(fields.value(QStringLiteral("GIF:FrameCount")), QStringLiteral("2"));
    EXPECT_EQ(fields.value(QStringLiteral("GIF:AnimationIterations")), QStringLiteral("Infinite"));
    // No field from any XMP group and no comment field may remain in the output.
    for (auto it = fields.keyBegin(); it != fields.keyEnd(); ++it) {
        EXPECT_FALSE(fieldGroup(*it).startsWith(QStringLiteral("XMP"))) << it->toStdString();
        EXPECT_NE(*it, QStringLiteral("File:Comment"));
    }
}

TEST(GifBlockRewriter, ReplacedPacketIsReadableAndFramesStay)
{
    const QByteArray packet("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                            "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" dc:format=\"image/gif\"/>"
                            "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>");
    GifBlockRewriter::Options options;
    options.xmp = packet;
    // The second input has its XMP extension cut out, so rewrite must add a new one there rather
    // than replace an existing one.
    for (const QByteArray& input : {fixture(), without(fixture(), {xmpExtension(fixture())})}) {
        const auto result = GifBlockRewriter::rewrite(input, options);
        ASSERT_TRUE(result.bytes.has_value());
        // read returns exactly the packet bytes that were written.
        EXPECT_EQ(GifBlockRewriter::read(*result.bytes)->xmp, packet);
        EXPECT_EQ(fieldsOf(*result.bytes).value(QStringLiteral("XMP-dc:Format")), QStringLiteral("image/gif"));
        EXPECT_TRUE(samePixels(input, *result.bytes));
        // removeComments is not set here, so the comment block must survive untouched.
        EXPECT_TRUE(result.bytes->contains(kComment));
    }
}

TEST(GifBlockRewriter, RefusesWhatItCannotWalk)
{
    const QByteArray gif = fixture();
    // Offset of the first image block, found by its leading bytes.
    const qsizetype firstImage = gif.indexOf(QByteArray("\x2c\x00\x00\x00\x00", 5));
    QByteArray unknown = gif;
    // Replaces that block's first byte with one the block walker does not know.
    unknown[firstImage] = '\x42';
    QByteArray badIdentifier = gif;
    // Alters the size byte in front of the NETSCAPE identifier, which gives the "another size"
    // case.
    badIdentifier[badIdentifier.indexOf("\x0bNETSCAPE")] = '\x0a';
    const struct
    {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"no trailer", gif.chopped(1)},
        {"cut in a frame", gif.left(firstImage + 12)},
        {"cut in the palette", gif.left(20)},
        {"unknown introducer", unknown},
        {"application identifier of another size", badIdentifier},
        {"not a GIF", QByteArray("GIF88a") + gif.mid(6)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(GifBlockRewriter::read(c.bytes).has_value()) << c.label;
        // For each case, rewrite with default options must also refuse and give a reason, not pass
        // the bytes through.
        const auto result = GifBlockRewriter::rewrite(c.bytes, GifBlockRewriter::Options());
        EXPECT_FALSE(result.bytes.has_value()) << c.label;
        EXPECT_FALSE(result.reason.isEmpty()) << c.label;
    }
}
