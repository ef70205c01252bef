/*
 * Tests the command-line clean mode. It checks the digest lines against coreutils, the output for
 * different thread counts, the refusal to clean when an asked-for backup fails and the numbering
 * of backup names. Through child processes, it also checks that JPEG and PNG work never loads
 * libvips and that a copy installed without the libvips module still lists and cleans. Output is
 * captured with OutputCapture or by redirecting descriptor 2, and failures are forced with
 * FaultInjection.
 */
#include "CleanMode.h"

#include "ImageOracle.h"
#include "OutputCapture.h"
#include "TestSupport.h"
#include "handlers/MetaFileFactory.h"
#include "model/MetaFile.h"
#include "platform/FaultInjection.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The digests the clean prints: those of the file object's content.
std::optional<QList<QString>> digestsOf(const QString& path)
{
    // Uses the file object's own digests, in the MD5, SHA-1, SHA-256 order the printed block uses.
    return MetaFileFactory::create(path)->digests({Hasher::Kind::md5, Hasher::Kind::sha1, Hasher::Kind::sha256});
}

QString firstWord(const char* tool, const QString& path)
{
    // coreutils prints the hex digest, a space and the name, so the first word is the digest.
    return testsupport::run(QString::fromLatin1(tool), {path}).out.section(QLatin1Char(' '), 0, 0);
}

TEST(CleanModeTest, DigestBlockMatchesCoreutilsOrStaysEmpty)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.jpg"));
    ASSERT_TRUE(testsupport::writeAll(empty, {}));
    // An empty file and a real sample must both agree with coreutils.
    for (const QString& path : {empty, testsupport::dataPath(QStringLiteral("images/BlueSquare.jpg"))}) {
        EXPECT_EQ(CleanMode::digestBlock(QStringLiteral("Original File Hashes:"), digestsOf(path)),
                  (QStringList{QStringLiteral("Original File Hashes:"),
                               QStringLiteral("  MD5: ") + firstWord("md5sum", path),
                               QStringLiteral("  SHA1: ") + firstWord("sha1sum", path),
                               QStringLiteral("  SHA256: ") + firstWord("sha256sum", path)}));
    }
    const QString missing = dir.filePath(QStringLiteral("missing.jpg"));
    // A missing file yields no digests, and the block keeps its labels with nothing after them.
    EXPECT_EQ(CleanMode::digestBlock(QStringLiteral("Modified File Hashes:"), digestsOf(missing)),
              (QStringList{QStringLiteral("Modified File Hashes:"), QStringLiteral("  MD5: "),
                           QStringLiteral("  SHA1: "), QStringLiteral("  SHA256: ")}));
}

// Several files at a time print exactly what one at a time prints, in input
// order; a file named twice (also through a hard link) is cleaned in turn.
TEST(CleanModeTest, ManyThreadsPrintWhatOneThreadPrints)
{
    // One mode serves both runs, so only the thread count differs.
    const CleanMode mode(false, CleaningInfo({}, true, true, true, true), QDateTime::currentDateTime());
    auto outputOf = [&](int threads) {
        QTemporaryDir dir;
        QStringList inputs;
        for (const char* sample : {"images/Canon_40D.jpg", "images/gps.webp", "images/Arbitro.tiff"})
            inputs << testsupport::copyData(QString::fromLatin1(sample), dir.path());
        const QString link = dir.filePath(QStringLiteral("link.webp"));
        // A hard link to the WebP sample, so the same file is reached under a second name.
        EXPECT_EQ(::link(QFile::encodeName(inputs[1]).constData(), QFile::encodeName(link).constData()), 0);
        // Six inputs: Canon three times, the WebP directly and through the link, and the TIFF
        // once.
        inputs = QStringList{inputs[0], inputs[1], inputs[0], link, inputs[2], inputs[0]};
        OutputCapture capture;
        mode.cleanFiles(inputs, threads);
        // Each run uses a different temporary folder, so its path is replaced by a fixed token
        // before comparing.
        QString text = QString::fromUtf8(capture.take()).replace(dir.path(), QStringLiteral("<dir>"));
        // Log lines carry the time.
        static const QRegularExpression stamp(QStringLiteral("^\\S+ (warning|error|info) "),
                                              QRegularExpression::MultilineOption);
        // Keeps the level word and drops the stamp before it, so "T info x" becomes "info x".
        return text.replace(stamp, QStringLiteral("\\1 "));
    };
    const QString one = outputOf(1);
    // At least two files really change; the repeated names may find nothing left to clean.
    EXPECT_GE(one.count(QStringLiteral("Cleaned.")), 2);
    // Each naming of the Canon file gets its own header line.
    EXPECT_EQ(one.count(QStringLiteral("<dir>/Canon_40D.jpg:")), 3);
    // Four threads must print exactly what one thread printed, in input order.
    EXPECT_EQ(outputOf(4), one);
}

// Standard error of the calling process while `work` runs.
QByteArray standardErrorOf(const std::function<void()>& work)
{
    QTemporaryFile file;
    // If no temporary file can be made, work never runs and an empty array comes back.
    if (!file.open())
        return {};
    std::fflush(stderr);
    // Descriptor 2 is saved, pointed at the temporary file while work runs, then restored.
    // Flushing on both sides keeps buffered error text on the right side of the switch.
    const int saved = ::dup(2);
    ::dup2(file.handle(), 2);
    work();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    file.seek(0);
    return file.readAll();
}

// -b asks for a backup: without one the file is not cleaned, the run says
// why and fails; a file that cleans gets its backup first.
TEST(CleanModeTest, NoCleanWithoutTheBackupAskedFor)
{
    QTemporaryDir dir;
    const QString first = testsupport::copyData(QStringLiteral("images/Canon_40D.jpg"), dir.path());
    const QString second = testsupport::copyData(QStringLiteral("images/gps.webp"), dir.path());
    const QByteArray original = testsupport::readAll(first);
    const QByteArray secondOriginal = testsupport::readAll(second);
    const CleanMode mode(true, CleaningInfo({}, true, true, true, true), QDateTime::currentDateTime());

    bool done = true;
    QByteArray out;
    // EIO is injected at the copy point, and the checks below show it hits only the first file's
    // backup.
    FaultInjection::arm(FaultInjection::Point::Copy, EIO, 0, 1);
    const QByteArray err = standardErrorOf([&] {
        OutputCapture capture;
        // One thread, so the files are handled in order.
        done = mode.cleanFiles({first, second}, 1);
        out = capture.take();
    });
    FaultInjection::disarm();

    EXPECT_FALSE(done);
    EXPECT_EQ(testsupport::readAll(first), original);
    // No backup is left behind for the file that was not cleaned.
    EXPECT_FALSE(QFileInfo::exists(first + QStringLiteral(".backup")));
    // The first file is reported unchanged, and the second starts its own block.
    EXPECT_TRUE(out.startsWith((first + QStringLiteral(":\nNo change.\n") + second + QStringLiteral(":\n")).toUtf8()))
        << out.toStdString();
    EXPECT_EQ(QString::fromUtf8(err),
              QStringLiteral("nixora-cli: ") + first + QStringLiteral(": not cleaned, the backup could not be made: ")
                  + QString::fromLocal8Bit(std::strerror(EIO)) + QLatin1Char('\n'));
    // The second file cleans normally, after its backup took the original bytes.
    EXPECT_NE(testsupport::readAll(second), secondOriginal);
    EXPECT_EQ(testsupport::readAll(second + QStringLiteral(".backup")), secondOriginal);
}

TEST(CleanModeTest, BackupPathCountsPastEverythingThatExists)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("a.jpg"));
    // With nothing in the way, the name is just the path plus .backup.
    EXPECT_EQ(CleanMode::backupPathFor(photo), photo + QStringLiteral(".backup"));
    ASSERT_TRUE(testsupport::writeAll(photo + QStringLiteral(".backup"), "x"));
    // A folder and a dangling link are in the way too.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a.jpg.1.backup")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), photo + QStringLiteral(".2.backup")));
    // Worked example: .backup, .1.backup (a folder) and .2.backup (a dangling link) all count as
    // taken, so the next number is 3.
    EXPECT_EQ(CleanMode::backupPathFor(photo), photo + QStringLiteral(".3.backup"));
}

} // namespace

// Starting libvips loads its format modules and their libraries, which a
// process per file pays each time: cleaning and listing JPEG and PNG files
// need none of it. The dynamic loader's own log says what was loaded.
TEST(CleanModeTest, JpegAndPngNeverStartLibvips)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString& sample :
         {QStringLiteral("gps-text.png"), QStringLiteral("DSCN0010.jpg"), QStringLiteral("Canon_40D.jpg")}) {
        SCOPED_TRACE(sample.toStdString());
        const QString path = testsupport::copyData(QStringLiteral("images/") + sample, dir.path());
        // LD_DEBUG=files makes the glibc loader log each library it loads to standard error. It is
        // unset right after, so later children stay quiet.
        qputenv("LD_DEBUG", "files");
        const testsupport::ProcessResult listed = testsupport::runCli({QStringLiteral("-p"), path});
        const testsupport::ProcessResult cleaned = testsupport::runCli({path});
        qunsetenv("LD_DEBUG");
        EXPECT_EQ(cleaned.exitCode, 0);
        // Seeing libexiv2 proves the log was written, so libvips being absent from it is
        // meaningful.
        EXPECT_TRUE(listed.err.contains(QStringLiteral("libexiv2")));
        EXPECT_FALSE(listed.err.contains(QStringLiteral("libvips")));
        EXPECT_FALSE(cleaned.err.contains(QStringLiteral("libvips")));
    }
}

// A program installed without its libvips module still cleans (exiftool is
// the judge) and shows files, PNG text included: none of it asks for the
// module, so no line names it.
TEST(CleanModeTest, WorksWithoutTheLibvipsModule)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("bin")));
    // A copy of the binary in a fresh bin folder, with share linked beside it but no lib folder at
    // all.
    const QString cli = dir.filePath(QStringLiteral("bin/nixora-cli"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(NIXORA_CLI_PATH), cli));
    ASSERT_TRUE(QFile::link(QStringLiteral(NIXORA_BUILD_DIR "/share"), dir.filePath(QStringLiteral("share"))));
    // The line the program would print if it tried to load the module from the absent lib folder.
    const QString notice = QStringLiteral("Cannot load the image module ") + dir.path()
        + QStringLiteral("/lib/nixora/libnixora-vips.so: cannot open shared object file");

    const QString png = testsupport::copyData(QStringLiteral("images/gps-text.png"), dir.path());
    const testsupport::ProcessResult shown = testsupport::run(cli, {QStringLiteral("-p"), png});
    EXPECT_EQ(shown.exitCode, 0);
    // Listing must succeed without asking for the module, with PNG text shown.
    EXPECT_FALSE(shown.err.contains(notice)) << qPrintable(shown.err);
    EXPECT_TRUE(shown.out.contains(QStringLiteral("GPS")));
    EXPECT_TRUE(shown.out.contains(QStringLiteral("Taken at home")));

    const QString jpeg = testsupport::copyData(QStringLiteral("images/DSCN0010.jpg"), dir.path());
    const testsupport::ProcessResult cleaned = testsupport::run(cli, {jpeg, png});
    EXPECT_EQ(cleaned.exitCode, 0) << qPrintable(cleaned.err);
    EXPECT_FALSE(cleaned.err.contains(notice));
    // exiftool reads each cleaned file, and every field left must be one allowed after clearing
    // everything.
    for (const QString& path : {jpeg, png}) {
        const testsupport::ExifFields left = testsupport::exiftoolFields(path);
        for (auto field = left.cbegin(); field != left.cend(); ++field)
            EXPECT_TRUE(testsupport::allowedAfterClearAll(field.key(), false))
                << qPrintable(path + QLatin1Char(' ') + field.key());
    }
}
