/*
 * Checks eraseAllXMP on files on disk. A JPEG and a one-page PDF first get an XMP creator from
 * exiftool and must lose it, and the PDF must keep its size and pass qpdf --check. Files without a
 * packet it can parse, a missing path and a folder must give false and stay unchanged.
 */
#include "platform/XmpEraser.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

using namespace testsupport;

namespace {

// Lists the XMP fields with exiftool's -G1 group names, such as XMP-dc, so the tests can look for
// that group in the output.
QString exifToolXmp(const QString& path)
{
    return run(QStringLiteral("exiftool"),
               {QStringLiteral("-s"), QStringLiteral("-G1"), QStringLiteral("-XMP:all"), path})
        .out;
}

} // namespace

TEST(XmpEraser, ErasesThePacketOfAnImageAndOfAPdf)
{
    QTemporaryDir dir;
    const QString jpeg = copyData(QStringLiteral("images/BlueSquare.jpg"), dir.path());
    run(QStringLiteral("exiftool"),
        {QStringLiteral("-overwrite_original"), QStringLiteral("-XMP-dc:Creator=Someone"), jpeg});
    // exiftool adds an uncompressed XMP stream, which packet scanning can reach.
    const QString pdf = dir.path() + QStringLiteral("/doc.pdf");
    // qpdf copies page 1 of the minimal document into a new file, so exiftool edits a copy and not
    // the fixture.
    run(QStringLiteral("qpdf"),
        {QStringLiteral("--empty"), QStringLiteral("--pages"),
         dataPath(QStringLiteral("documents/minimal-document.pdf")), QStringLiteral("1"), QStringLiteral("--"), pdf});
    run(QStringLiteral("exiftool"),
        {QStringLiteral("-overwrite_original"), QStringLiteral("-XMP-dc:Creator=Someone"), pdf});

    for (const QString& path : {jpeg, pdf}) {
        SCOPED_TRACE(path.toStdString());
        // Precondition: the creator must be present before erasing.
        ASSERT_TRUE(exifToolXmp(path).contains(QStringLiteral("XMP-dc")));
        const qint64 size = QFileInfo(path).size();
        EXPECT_TRUE(eraseAllXMP(path));
        EXPECT_FALSE(exifToolXmp(path).contains(QStringLiteral("XMP-dc"))) << exifToolXmp(path).toStdString();
        if (path == pdf) {
            EXPECT_EQ(QFileInfo(path).size(), size); // edited in place, offsets unchanged
        }
    }
    // The erased PDF must still pass qpdf's structure check with exit code 0.
    EXPECT_EQ(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}).exitCode, 0);
}

TEST(XmpEraser, AnswersFalseAndLeavesFilesItCannotErase)
{
    QTemporaryDir dir;
    const QString pdf = copyData(QStringLiteral("documents/minimal-document.pdf"), dir.path());
    const QString text = dir.path() + QStringLiteral("/notes.txt");
    writeAll(text, "no packet here\n");
    // A packet the toolkit cannot parse (a non-ASCII property name) counts as none.
    const QString unparsable = copyData(QStringLiteral("documents/output_with_metadata_pymupdf.pdf"), dir.path());
    for (const QString& path : {pdf, text, unparsable}) {
        const QByteArray before = readAll(path);
        EXPECT_FALSE(eraseAllXMP(path)) << path.toStdString();
        // A false answer must leave every byte of the file as it was.
        EXPECT_EQ(readAll(path), before);
    }
    EXPECT_FALSE(eraseAllXMP(dir.path() + QStringLiteral("/missing.pdf")));
    EXPECT_FALSE(eraseAllXMP(dir.path()));
}
