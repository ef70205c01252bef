/*
 * Tests print mode at two levels: PrintMode::printProperties on hand-built property lists with
 * standard output captured, and the command-line tool run with -p on sample and generated files.
 * Together they fix the text layout, which is a "path:" line, then "Name:" headers only when there
 * is more than one top-level property, then one brace block per property. They also check the exit
 * status when inputs fail, that -p leaves files untouched whatever other options are given, and
 * that control characters from file contents or names are escaped instead of starting new lines.
 */
#include "PrintMode.h"

#include "model/MetaProperty.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Builds a top-level property whose value is a map with one Make entry, which prints as "  Make:
// value" inside braces.
MetaPropertyPtr image(const QString& name, const QString& make)
{
    return MetaProperty::create(name, QVariant(QVariantMap{{QStringLiteral("Make"), make}}));
}

QString printed(const MetaPropertyList& properties)
{
    return captureStdout([&] { PrintMode::printProperties(properties); });
}

} // namespace

// An empty list prints "No properties.", a single property prints its block alone, and two or more
// each get a "Name:" header line before their block.
TEST(PrintMode, LayoutByNumberOfTopLevelProperties)
{
    MetaPropertyList none;
    EXPECT_EQ(printed(none), QStringLiteral("No properties.\n"));

    MetaPropertyList one;
    one.push_back(image(QStringLiteral("Image #0"), QStringLiteral("Canon")));
    EXPECT_EQ(printed(one), QStringLiteral("Image #0: {\n  Make: Canon\n}\n"));

    MetaPropertyList two;
    two.push_back(image(QStringLiteral("Image #0"), QStringLiteral("Canon")));
    two.push_back(image(QStringLiteral("Image #1"), QStringLiteral("Nikon")));
    EXPECT_EQ(printed(two),
              QStringLiteral("Image #0:\n"
                             "Image #0: {\n  Make: Canon\n}\n"
                             "Image #1:\n"
                             "Image #1: {\n  Make: Nikon\n}\n"));
}

// In print mode, -b and -k gps have no effect: nothing is reported as removed, no hashes are
// printed, the bytes stay the same, and the folder, hidden files included, holds only the photo.
TEST(PrintModeCli, PrintsOnlyAndIgnoresBackupAndKeys)
{
    QTemporaryDir dir;
    const QString photo = copyData(QStringLiteral("images/DSCN0010.jpg"), dir.path());
    const QByteArray before = readAll(photo);

    const ProcessResult result = runCli(
        {QStringLiteral("-p"), QStringLiteral("-b"), QStringLiteral("-k"), QStringLiteral("gps"), photo});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.startsWith(photo + QStringLiteral(":\n"))) << result.out.toStdString();
    EXPECT_FALSE(result.out.contains(QStringLiteral("removed: ")));
    EXPECT_FALSE(result.out.contains(QStringLiteral("Hashes:")));
    EXPECT_EQ(readAll(photo), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("DSCN0010.jpg")});
}

// A text document gives "No properties." and exit 0. A missing file also prints its path and "No
// properties." but makes the run exit with 1, and an input given twice is printed twice.
TEST(PrintModeCli, NothingReadableGivesNoProperties)
{
    QTemporaryDir dir;
    const QString office = copyData(QStringLiteral("documents/notes.txt"), dir.path());
    const QString missing = dir.filePath(QStringLiteral("missing.jpg"));
    const ProcessResult result = runCli({QStringLiteral("-p"), office, missing, office});
    // The missing input fails the run; the Office documents do not.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(runCli({QStringLiteral("-p"), office}).exitCode, 0);
    // Log lines of the handlers may come in between; our own lines keep their order.
    QStringList ours;
    for (const QString& line : result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Only lines ending in ':' or exactly "No properties." are kept, so interleaved handler
        // log lines do not disturb the order check.
        if (line.endsWith(QLatin1Char(':')) || line == QLatin1String("No properties."))
            ours << line;
    }
    EXPECT_EQ(ours,
              (QStringList{office + QLatin1Char(':'), QStringLiteral("No properties."), missing + QLatin1Char(':'),
                           QStringLiteral("No properties."), office + QLatin1Char(':'),
                           QStringLiteral("No properties.")}));
}

// The damaged PDF has a valid header but no objects or trailer. It is reported on standard error
// and fails the run, yet the intact PDF after it is still printed.
TEST(PrintModeCli, DamagedPdfFailsTheRun)
{
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("damaged.pdf"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\nno objects, no trailer\n");
    file.close();
    const QString intact = copyData(QStringLiteral("documents/minimal-document.pdf"), dir.path());

    const ProcessResult result = runCli({QStringLiteral("-p"), damaged, intact});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(damaged + QStringLiteral(": no readable PDF document")))
        << result.err.toStdString();
    EXPECT_TRUE(result.out.contains(intact + QLatin1Char(':')));
    EXPECT_EQ(runCli({QStringLiteral("-p"), intact}).exitCode, 0);
}

TEST(PrintModeCli, EverySampleOnceOrTwiceWithoutCrash)
{
    QTemporaryDir dir;
    QStringList arguments{QStringLiteral("-p")};
    for (const QString& folder : {QStringLiteral("images"), QStringLiteral("documents")}) {
        const QStringList names = QDir(dataPath(folder)).entryList(QDir::Files, QDir::Name);
        for (const QString& name : names)
            arguments << copyData(folder + QLatin1Char('/') + name, dir.path());
    }
    ASSERT_GT(arguments.size(), 10);
    // The last copied path is repeated, so it must appear twice in the output while every other
    // path appears once.
    arguments << arguments.last(); // the same path twice is printed twice

    const ProcessResult result = runCli(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.out.toStdString();
    const QStringList lines = result.out.split(QLatin1Char('\n'));
    // The loop starts at 1 because arguments[0] is "-p".
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const qsizetype expected = arguments[i] == arguments.last() ? 2 : 1;
        EXPECT_EQ(lines.count(arguments[i] + QLatin1Char(':')), expected) << arguments[i].toStdString();
    }
}

TEST(PrintModeCli, PhotoTreeIsReadable)
{
    QTemporaryDir dir;
    const QString photo = copyData(QStringLiteral("images/DSCN0010.jpg"), dir.path());
    const ProcessResult result = runCli({QStringLiteral("-p"), photo});
    ASSERT_EQ(result.exitCode, 0);
    const QStringList lines = result.out.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], photo + QLatin1Char(':'));
    // With a single image, the block follows the path line directly, without an "Image #0:"
    // header.
    EXPECT_EQ(lines[1], QStringLiteral("Image #0: {")); // one image: no header
    for (const QString& expected :
         {QString::fromUtf8("  GPS Latitude: 43° 28' 2.81\" N"), QString::fromUtf8("  GPS Longitude: 11° 53' 6.46\" E"),
          QStringLiteral("  Make: NIKON"), QStringLiteral("  Exposure Program: Normal program"),
          QStringLiteral("  Metering Mode: Pattern"), QStringLiteral("  GPS Altitude Ref: Above sea level"),
          QStringLiteral("  Resolution Unit: Inches"), QStringLiteral("}")}) {
        EXPECT_TRUE(lines.contains(expected)) << expected.toStdString();
    }
}

TEST(PrintModeCli, TwoImagesGetHeadersAndTablesCanBeMissing)
{
    QTemporaryDir dir;
    const QString tiff = copyData(QStringLiteral("images/two-page-icc.tiff"), dir.path());
    // Without tag tables, names are still split and values shown as they are.
    const QByteArray previous = qgetenv("NIXORA_TAGS_DIR");
    // The variable is process-wide and the child inherits it, so it is set just around the run and
    // then restored or removed, so that later tests are not affected.
    qputenv("NIXORA_TAGS_DIR", dir.filePath(QStringLiteral("no-tables")).toUtf8());
    const ProcessResult result = runCli({QStringLiteral("-p"), tiff});
    if (previous.isEmpty())
        qunsetenv("NIXORA_TAGS_DIR");
    else
        qputenv("NIXORA_TAGS_DIR", previous);

    ASSERT_EQ(result.exitCode, 0);
    const QStringList lines = result.out.split(QLatin1Char('\n'));
    const qsizetype first = lines.indexOf(QStringLiteral("Image #0:"));
    const qsizetype second = lines.indexOf(QStringLiteral("Image #1:"));
    ASSERT_GE(first, 1) << result.out.toStdString();
    // Each header is directly followed by its block, and the second header comes right after the
    // first block's closing brace.
    ASSERT_GT(second, first);
    EXPECT_EQ(lines[first + 1], QStringLiteral("Image #0: {"));
    EXPECT_EQ(lines[second + 1], QStringLiteral("Image #1: {"));
    EXPECT_EQ(lines[second - 1], QStringLiteral("}"));
    // With no tag tables, the raw value 2 is shown instead of a named value.
    EXPECT_TRUE(lines.contains(QStringLiteral("  Photometric Interpretation: 2")));
}

namespace {

// A one-page PDF whose Info dictionary holds `info` (PDF syntax), with a
// correct cross-reference table.
QByteArray pdfWithInfo(const QByteArray& info)
{
    // Builds four objects numbered 1 to 4 and records the byte offset of each before appending it,
    // so the cross-reference table points exactly at each "n 0 obj" line. For example,
    // "%PDF-1.4\n" is 9 bytes, so object 1 is listed as "0000000009 00000 n ".
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
        info,
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table holds objects.size() + 1 entries, because entry 0 is the mandatory free entry.
    // Each entry is exactly 20 bytes: ten digits, space, five digits, space, flag, space, newline.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // The trailer names object 1 as Root and object 4 as Info, which is where the info dictionary
    // passed in ends up.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R /Info 4 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

// Names and values come from the file: an Info key "#0A", a title with line
// breaks or a file name with one must not put lines of their own into the dump.
TEST(PrintModeCli, ControlCharactersCannotBreakLines)
{
    QTemporaryDir dir;
    // The file name contains a real newline. In the Info dictionary, "#0A" is the PDF name escape
    // for a newline, and the title uses the string escapes \n, \r and \t.
    const QString pdf = dir.filePath(QStringLiteral("odd\nname.pdf"));
    ASSERT_TRUE(writeAll(pdf, pdfWithInfo("<< /Evil#0AKey (x) /Title (first\\nsecond\\r\\tthird) >>")));

    const ProcessResult result = runCli({QStringLiteral("-p"), pdf});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first line is the path with its newline shown as the two characters backslash and n.
    EXPECT_EQ(lines.value(0), dir.path() + QStringLiteral("/odd\\nname.pdf:")) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("first\\nsecond\\r\\tthird"))) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("Evil\\nKey"))) << result.out.toStdString();
    // No printed line may begin with the text that followed a break in the key or the title.
    for (const QString& line : lines)
        EXPECT_FALSE(line.startsWith(QStringLiteral("Key")) || line.startsWith(QStringLiteral("second")))
            << line.toStdString();
}
