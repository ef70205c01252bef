/*
 * Runs the built command-line tool as a child process on copies of sample files in temporary
 * folders. Each test checks the exit code, standard output, standard error and the files left
 * behind. snapshot() records the bytes of every file before a run so a test can show that nothing
 * was touched, and lines() splits output for ordered searches. The cases cover usage and version
 * output, option handling as seen through the process, path normalisation, numbered backups, print
 * mode, special or unreadable inputs, write failures forced through a shell, a closed output pipe,
 * and the digest report after cleaning.
 */
#include "CommandLineTool.h"

#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::copyData;
using testsupport::readAll;
using testsupport::runCli;

// Expected version output: the prefix, the version macro defined at build time, and a newline.
QString versionLine()
{
    return QStringLiteral("Nixora v") + QStringLiteral(NIXORA_PROJECT_VERSION) + QLatin1Char('\n');
}

// Drops the empty piece that split leaves after a final newline, so "a\nb\n" gives two entries,
// not three.
QStringList lines(const QString& out)
{
    QStringList result = out.split(QLatin1Char('\n'));
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

// Every file below `folder` with its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    // Hidden and System entries are listed so that a stray dot file or special entry would show
    // up. Subfolders are not listed, so changes inside them are not compared.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        files.insert(name, readAll(dir.filePath(name)));
    return files;
}

TEST(CommandLineToolTest, NoArgumentsPrintsTheTenUsageLines)
{
    // With no arguments the usage goes to standard output with exit 0. Unknown options instead
    // send it to standard error with exit 2.
    const auto result = runCli({});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out,
              QStringLiteral("Nixora Commandline Tool\n"
                             "Syntax: nixora-cli [-options] <input files>\n"
                             "Options:\n"
                             "\t -b: Create backup file.\n\t\tDefault: off.\n"
                             "\t -k <keys> : Keys to be cleaned.\n\t\tDefault: all.\n"
                             "\t           : gps: GPS Info.\n"
                             "\t           : xmp: XMP Info.\n"
                             "\t           : example: -k \"pro1, pro2, pro3, ...\"\n"
                             "\t -p : Print all properties of the input files.\n"
                             "\t -v : Print version.\n"));
    // Later tests join usageLines() to build the expected --help and error text, so its length is
    // pinned here.
    EXPECT_EQ(CommandLineTool::usageLines().size(), 10);
}

TEST(CommandLineToolTest, VersionHelpAndUnknownOptions)
{
    QTemporaryDir dir;
    const QString photo = copyData(QStringLiteral("images/DSCN0010.jpg"), dir.path(), QStringLiteral("a.jpg"));
    // Taken once for all rows: no row may add or change a file, not even -b given a photo after
    // -v.
    const auto before = snapshot(dir.path());
    // The usage joined as the tool prints it, with a final newline, for the --help row and for the
    // tail of every exit-2 error.
    const QString usage = CommandLineTool::usageLines().join(QLatin1Char('\n')) + QLatin1Char('\n');
    struct Case
    {
        QStringList arguments;
        int exitCode;
        QString out;
        QString errStart;
    };
    // -v takes precedence over -b and a file and prints only the version. -b with no input prints
    // nothing and exits 0. Exit-2 rows report every unknown option, one line each, in argument
    // order.
    const Case cases[] = {
        {{QStringLiteral("-v")}, 0, versionLine(), QString()},
        {{QStringLiteral("-b"), QStringLiteral("-v"), photo}, 0, versionLine(), QString()},
        {{QStringLiteral("-b")}, 0, QString(), QString()},
        {{QStringLiteral("--help")}, 0, usage, QString()},
        // Unknown options (prefixes of real ones included) are a usage error:
        // nothing is cleaned, the usage goes to standard error.
        {{QStringLiteral("-x"), QStringLiteral("-v"), photo},
         2,
         QString(),
         QStringLiteral("nixora-cli: Unknown option: -x\n")},
        {{QStringLiteral("-verbose")}, 2, QString(), QStringLiteral("nixora-cli: Unknown option: -verbose\n")},
        {{photo, QStringLiteral("-backup")}, 2, QString(), QStringLiteral("nixora-cli: Unknown option: -backup\n")},
        {{QStringLiteral("-x"), QStringLiteral("--verbose")},
         2,
         QString(),
         QStringLiteral("nixora-cli: Unknown option: -x\nnixora-cli: Unknown option: --verbose\n")},
    };
    for (const Case& c : cases) {
        const auto result = runCli(c.arguments, dir.path());
        const std::string what = c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(result.exitCode, c.exitCode) << what;
        EXPECT_EQ(result.out, c.out) << what;
        // Only the start of standard error is fixed, because the usage text follows the
        // unknown-option lines.
        EXPECT_TRUE(result.err.startsWith(c.errStart)) << what << "\n" << result.err.toStdString();
        // Every usage error must end with the whole usage text.
        if (c.exitCode == 2) {
            EXPECT_TRUE(result.err.endsWith(usage)) << what << "\n" << result.err.toStdString();
        }
    }
    EXPECT_EQ(snapshot(dir.path()), before);
}

// In a folder holding "-v.jpg", "-kCopyright.jpg" and "photo.jpg", "nixora-cli *.jpg"
// must not print the version or clean only Copyright and still exit 0.
TEST(CommandLineToolTest, FileNamesThatLookLikeOptions)
{
    QTemporaryDir dir;
    const QStringList names = {QStringLiteral("-kCopyright.jpg"), QStringLiteral("-v.jpg"),
                               QStringLiteral("photo.jpg")};
    for (const QString& name : names)
        copyData(QStringLiteral("images/DSCN0010.jpg"), dir.path(), name);
    const auto before = snapshot(dir.path());

    // As the shell expands *.jpg: refused as a whole, every file as it was.
    const auto globbed = runCli(names, dir.path());
    EXPECT_EQ(globbed.exitCode, 2);
    EXPECT_TRUE(globbed.out.isEmpty()) << globbed.out.toStdString();
    EXPECT_TRUE(globbed.err.contains(QStringLiteral("Unknown option: -kCopyright.jpg")));
    EXPECT_TRUE(globbed.err.contains(QStringLiteral("Unknown option: -v.jpg")));
    EXPECT_EQ(snapshot(dir.path()), before);

    // After "--" they are files, and each is cleaned of everything, GPS included.
    const auto cleaned = runCli(QStringList{QStringLiteral("--")} + names, dir.path());
    EXPECT_EQ(cleaned.exitCode, 0) << cleaned.err.toStdString();
    EXPECT_FALSE(cleaned.out.contains(QStringLiteral("Nixora v")));
    // One "Cleaned." per name shows that all three files were rewritten, -v.jpg and
    // -kCopyright.jpg included.
    EXPECT_EQ(cleaned.out.count(QStringLiteral("\nCleaned.\n")), names.size()) << cleaned.out.toStdString();
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(cleaned.out.contains(path + QStringLiteral(":\n"))) << name.toStdString();
        const auto gps = testsupport::run(QStringLiteral("exiftool"),
                                          {QStringLiteral("-s3"), QStringLiteral("-GPS:all"),
                                           QStringLiteral("-Copyright"), QStringLiteral("-Make"), path});
        EXPECT_EQ(gps.exitCode, 0) << name.toStdString();
        EXPECT_TRUE(gps.out.trimmed().isEmpty()) << name.toStdString() << ": " << gps.out.toStdString();
    }
}

TEST(CommandLineToolTest, InputsAreNormalisedBeforeUse)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(testsupport::writeAll(notes, "hello"));
    const QString sub = dir.filePath(QStringLiteral("sub"));

    // Run from sub, both arguments name the same file. The "..", ".", doubled-slash and
    // trailing-slash forms all fold into one absolute path.
    const auto relative = runCli({QStringLiteral("../notes.txt"), QStringLiteral("./../sub/..//notes.txt/")}, sub);
    EXPECT_EQ(relative.exitCode, 0);
    // The working folder is what getcwd() answers: symbolic links resolved.
    const QString viaCwd = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/notes.txt");
    EXPECT_EQ(relative.out, viaCwd + QStringLiteral(":\nNo change.\n") + viaCwd + QStringLiteral(":\nNo change.\n"));

    // "~" is the home folder of the process, taken as it is.
    const QByteArray savedHome = qgetenv("HOME");
    // HOME is changed in this test process and restored right after the run, and the child
    // inherits it. The expected path below is built from dir.path() without resolving links,
    // unlike viaCwd.
    qputenv("HOME", QFile::encodeName(dir.path()));
    const auto tilde = runCli({QStringLiteral("~/notes.txt")}, sub);
    qputenv("HOME", savedHome);
    EXPECT_EQ(tilde.out, notes + QStringLiteral(":\nNo change.\n"));
}

TEST(CommandLineToolTest, BackupsCountUpAndHoldThePreviousFile)
{
    QTemporaryDir dir;
    const QString photo = copyData(QStringLiteral("images/DSCN0010.jpg"), dir.path(), QStringLiteral("a.jpg"));
    // Each -b run keeps the earlier backups and adds the next free name: first ".backup", then
    // ".1.backup", then ".2.backup".
    const QStringList names = {QStringLiteral("a.jpg.backup"), QStringLiteral("a.jpg.1.backup"),
                               QStringLiteral("a.jpg.2.backup")};
    for (const QString& name : names) {
        // Read before each run, so each backup must hold the file as the previous run left it, not
        // the first original.
        const QByteArray before = readAll(photo);
        const auto result = runCli({QStringLiteral("-b"), photo});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(readAll(dir.filePath(name)), before) << name.toStdString();
    }
    QStringList expected = names;
    expected << QStringLiteral("a.jpg");
    expected.sort();
    // Only the photo and its three backups may remain, with no temporary files left over.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

TEST(CommandLineToolTest, PrintModeNeitherBacksUpNorCleans)
{
    QTemporaryDir dir;
    const QString photo = copyData(QStringLiteral("images/DSCN0010.jpg"), dir.path(), QStringLiteral("x.jpg"));
    const auto before = snapshot(dir.path());
    // -p takes precedence over -b and -k: the file is printed, not cleaned. No digest block and no
    // backup appear.
    const auto result = runCli(
        {QStringLiteral("-p"), QStringLiteral("-b"), QStringLiteral("-k"), QStringLiteral("gps"), photo});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.startsWith(photo + QStringLiteral(":\n")));
    EXPECT_FALSE(result.out.contains(QStringLiteral("Hashes")));
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST(CommandLineToolTest, PlainTextOfficeDocumentIsNotChanged)
{
    QTemporaryDir dir;
    // A text sample is stored under a .csv name, and a second text file gets an upper-case
    // extension. Both must report "No change." and keep their bytes.
    const QString letter = copyData(QStringLiteral("documents/notes.txt"), dir.path(), QStringLiteral("table.csv"));
    const QString notes = dir.filePath(QStringLiteral("notes.TXT"));
    ASSERT_TRUE(testsupport::writeAll(notes, "Author: me"));
    const auto before = snapshot(dir.path());
    const auto result = runCli({letter, notes});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, letter + QStringLiteral(":\nNo change.\n") + notes + QStringLiteral(":\nNo change.\n"));
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST(CommandLineToolTest, BadInputsNeverCrashOrChangeFiles)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder.jpg"));
    QDir(dir.path()).mkdir(QStringLiteral("folder.jpg"));
    const QString missing = dir.filePath(QStringLiteral("missing.jpg"));
    const QString empty = dir.filePath(QStringLiteral("empty.jpg"));
    ASSERT_TRUE(testsupport::writeAll(empty, {}));
    const QString text = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(testsupport::writeAll(text, "just some text, not a JPEG\n"));
    const QString pdf = dir.filePath(QStringLiteral("fake.pdf"));
    ASSERT_TRUE(testsupport::writeAll(pdf, "%PDF-1.4 truncated"));
    const auto before = snapshot(dir.path());

    // A folder with a picture extension, a missing path, an empty file, text posing as a JPEG, and
    // a truncated PDF.
    const QStringList inputs = {folder, missing, empty, text, pdf};
    // Each one alone fails the run and says why on standard error.
    for (const QString& input : inputs) {
        const auto alone = runCli({input});
        EXPECT_EQ(alone.exitCode, 1) << input.toStdString();
        EXPECT_TRUE(alone.err.contains(input)) << input.toStdString() << alone.err.toStdString();
        // Even a failing input gets its "No change." outcome line on standard output.
        EXPECT_TRUE(alone.out.endsWith(QStringLiteral("No change.\n"))) << alone.out.toStdString();
    }
    const auto result = runCli(QStringList{QStringLiteral("-b")} + inputs);
    EXPECT_EQ(result.exitCode, 1);
    // Each input gets its own "<path>:" line and "No change.", in order;
    // diagnostic lines may come in between.
    const QStringList out = lines(result.out);
    // at only moves forward, so each input's path line and its "No change." must both come after
    // the previous input's outcome. indexOf gives -1 when nothing is found, which ASSERT_GE
    // catches.
    qsizetype at = 0;
    for (const QString& input : inputs) {
        at = out.indexOf(input + QLatin1Char(':'), at);
        ASSERT_GE(at, 0) << input.toStdString();
        const qsizetype outcome = out.indexOf(QStringLiteral("No change."), at);
        ASSERT_GT(outcome, at) << input.toStdString();
        at = outcome;
    }
    // Exactly one outcome per input: none is skipped or reported twice.
    EXPECT_EQ(out.count(QStringLiteral("No change.")), inputs.size());

    // Backups of the readable files are the only new files.
    auto after = snapshot(dir.path());
    // take() removes each expected backup from the map. The empty file's backup is empty, and the
    // two readable files' backups match their originals. Whatever remains must equal the earlier
    // snapshot.
    EXPECT_EQ(after.take(QStringLiteral("empty.jpg.backup")), QByteArray());
    EXPECT_EQ(after.take(QStringLiteral("photo.jpg.backup")), before.value(QStringLiteral("photo.jpg")));
    EXPECT_EQ(after.take(QStringLiteral("fake.pdf.backup")), before.value(QStringLiteral("fake.pdf")));
    EXPECT_EQ(after, before);
    EXPECT_FALSE(QFileInfo::exists(missing + QStringLiteral(".backup")));
    // The missing path and the folder get no backup, and nothing is written inside the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TEST(CommandLineToolTest, ExitStatusIsOneWhenAnInputWasLeftByAnError)
{
    QTemporaryDir dir;
    const QString photo = copyData(QStringLiteral("images/DSCN0010.jpg"), dir.path(), QStringLiteral("a.jpg"));
    const QString missing = dir.filePath(QStringLiteral("missing.jpg"));

    // A good input and a missing one: the good one is cleaned, the run fails.
    const QByteArray original = readAll(photo);
    const auto mixed = runCli({photo, missing});
    EXPECT_EQ(mixed.exitCode, 1);
    EXPECT_NE(readAll(photo), original);
    EXPECT_TRUE(mixed.err.contains(missing)) << mixed.err.toStdString();

    // Nothing left to clean is no failure.
    const auto again = runCli({QStringLiteral("-k"), QStringLiteral("gps"), photo});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.out.endsWith(QStringLiteral("No change.\n"))) << again.out.toStdString();

    // Print mode: a missing input fails it too.
    EXPECT_EQ(runCli({QStringLiteral("-p"), photo}).exitCode, 0);
    EXPECT_EQ(runCli({QStringLiteral("-p"), photo, missing}).exitCode, 1);
}

TEST(CommandLineToolTest, ExitStatusIsOneWhenTheCleanedFileCannotBeWritten)
{
    // A file-size limit stands for a full disk; an immutable folder for a
    // read-only one that binds root too.
    struct Row
    {
        const char* label;
        QString command;
        bool lockFolder;
        bool hardLinked;
    };
    // The shell ignores SIGXFSZ so that a write past the 64-block limit fails with an error
    // instead of killing the tool. It then execs the tool ($0) on the file ($1).
    const QString fullDisk = QStringLiteral("trap '' XFSZ; ulimit -f 64; exec \"$0\" \"$1\"");
    const Row rows[] = {
        {"full disk", fullDisk, false, false},
        // Written in place once the new content is whole beside it: a full disk stops that first.
        {"full disk, hard-linked file", fullDisk, false, true},
        {"read-only folder", QStringLiteral("exec \"$0\" \"$1\""), true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        QTemporaryDir dir;
        const QString path = copyData(QStringLiteral("images/DSCN0010.jpg"), dir.path());
        const QByteArray before = readAll(path);
        const QString other = dir.filePath(QStringLiteral("other-name.jpg"));
        // With a second name for the same file, both names must keep the original bytes, and the
        // folder must still hold exactly two entries afterwards.
        if (row.hardLinked) {
            ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
        }
        // Declared after dir, so its destructor runs before the folder is removed, even on
        // continue or a failed assertion. It clears the immutable flag if it was set, then
        // restores the owner's permissions so the folder can be deleted.
        struct Unlock
        {
            QString folder;
            bool immutable = false;
            ~Unlock()
            {
                if (immutable)
                    testsupport::run(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
                QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        } unlock{dir.path()};
        // Root ignores permission bits, so as root the folder is made immutable with chattr.
        // Otherwise, removing write permission is enough.
        if (row.lockFolder && ::geteuid() == 0) {
            unlock.immutable = testsupport::run(QStringLiteral("chattr"), {QStringLiteral("+i"), dir.path()}).exitCode
                == 0;
            if (!unlock.immutable) {
                std::printf("chattr +i does not work here: the read-only folder row is left out\n");
                continue;
            }
        } else if (row.lockFolder) {
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        }
        const auto result = testsupport::run(
            QStringLiteral("/bin/sh"), {QStringLiteral("-c"), row.command, QStringLiteral(NIXORA_CLI_PATH), path});
        EXPECT_EQ(result.exitCode, 1) << result.out.toStdString();
        EXPECT_TRUE(result.out.contains(QStringLiteral("No change."))) << result.out.toStdString();
        EXPECT_TRUE(result.err.contains(QStringLiteral("Error"))) << result.err.toStdString();
        // Whatever stopped the write, the file keeps its original bytes.
        EXPECT_EQ(readAll(path), before);
        if (row.hardLinked) {
            EXPECT_EQ(readAll(other), before);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        }
    }
}

TEST(CommandLineToolTest, ClosedOutputDoesNotStopTheRun)
{
    QTemporaryDir dir;
    QStringList quoted;
    // Each path is single-quoted so the shell command line keeps it as one word.
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"})
        quoted << QLatin1Char('\'')
                + copyData(QStringLiteral("images/DSCN0010.jpg"), dir.path(), QString::fromUtf8(name))
                + QLatin1Char('\'');
    // The original bytes come from the sample source, because every copy in the folder is meant to
    // change.
    const QByteArray original = readAll(testsupport::dataPath(QStringLiteral("images/DSCN0010.jpg")));
    // The reader leaves after the first byte; the tool must still clean every file.
    const auto result = testsupport::run(QStringLiteral("/bin/sh"),
                                         {QStringLiteral("-c"),
                                          QStringLiteral("'%1' %2 | head -c 1 >/dev/null")
                                              .arg(QStringLiteral(NIXORA_CLI_PATH), quoted.join(QLatin1Char(' ')))});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(readAll(dir.filePath(QStringLiteral("3.jpg"))), original);
    // No backups or temporary files remain, only the three inputs.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

// The outcome of one input: unchanged with "No change.", or changed with
// "Cleaned." and digest blocks that tell the truth about both versions.
void expectHonestOutcome(const QString& sample)
{
    QTemporaryDir dir;
    const QString path = copyData(sample, dir.path());
    const QByteArray original = readAll(path);
    const auto result = runCli({path});
    EXPECT_EQ(result.exitCode, 0) << sample.toStdString();
    const QStringList out = lines(result.out);
    ASSERT_FALSE(out.isEmpty()) << sample.toStdString();
    // The first output line must be the input path followed by a colon.
    EXPECT_EQ(out.first(), path + QLatin1Char(':'));
    const QByteArray now = readAll(path);
    const qsizetype cleaned = out.indexOf(QStringLiteral("Cleaned."));
    // Without "Cleaned.", the run must report "No change." and leave the bytes exactly as they
    // were.
    if (cleaned < 0) {
        EXPECT_TRUE(out.contains(QStringLiteral("No change."))) << sample.toStdString();
        EXPECT_EQ(now, original) << sample.toStdString();
        return;
    }
    // "Cleaned." is followed by eight digest lines and a cleared-properties line, so ten lines
    // from that index must exist.
    ASSERT_GE(out.size(), cleaned + 10) << sample.toStdString();
    // Lower-case hex digest of the given bytes, in the same form the tool prints.
    const auto hex = [](const QByteArray& bytes, QCryptographicHash::Algorithm algorithm) {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
    };
    const QStringList expected = {
        QStringLiteral("Cleaned."),
        QStringLiteral("Original File Hashes:"),
        QStringLiteral("  MD5: ") + hex(original, QCryptographicHash::Md5),
        QStringLiteral("  SHA1: ") + hex(original, QCryptographicHash::Sha1),
        QStringLiteral("  SHA256: ") + hex(original, QCryptographicHash::Sha256),
        QStringLiteral("Modified File Hashes:"),
        QStringLiteral("  MD5: ") + hex(now, QCryptographicHash::Md5),
        QStringLiteral("  SHA1: ") + hex(now, QCryptographicHash::Sha1),
        QStringLiteral("  SHA256: ") + hex(now, QCryptographicHash::Sha256),
    };
    // The original digests come from the bytes read before the run, and the modified ones from the
    // bytes read after it.
    EXPECT_EQ(out.mid(cleaned, 9), expected) << sample.toStdString();
    // value() yields an empty string past the end, so a missing line fails here instead of
    // crashing.
    EXPECT_TRUE(out.value(cleaned + 9).startsWith(QStringLiteral("Cleared properties: "))) << sample.toStdString();
    EXPECT_FALSE(now.isEmpty()) << sample.toStdString();
}

TEST(CommandLineToolTest, SamplesGetAnHonestOutcome)
{
    // These include invalid and corrupted images. Either outcome is allowed, but it must match
    // what happened to the file.
    for (const char* sample : {"images/DSCN0010.jpg", "images/invalid-image00971.jpg", "images/corrupted.jpg",
                               "documents/minimal-document.pdf"})
        expectHonestOutcome(QString::fromUtf8(sample));
}

// Inputs that are no regular files (a FIFO nobody writes, a device behind a
// picture's name) would hold any reading for ever: each is refused with a
// message at once, in every mode, and no backup is attempted.
TEST(CommandLineToolTest, InputsThatAreNoRegularFilesAreRefusedAtOnce)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.jpg"));
    const QString fifoPdf = dir.filePath(QStringLiteral("pipe.pdf"));
    const QString device = dir.filePath(QStringLiteral("zero.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoPdf).constData(), 0600), 0);
    // A symbolic link gives a character device a picture's name.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    for (const QStringList& options :
         {QStringList(), QStringList{QStringLiteral("-b")}, QStringList{QStringLiteral("-p")}}) {
        for (const QString& input : {fifo, fifoPdf, device}) {
            SCOPED_TRACE((options.join(QLatin1Char(' ')) + QLatin1Char(' ') + input).toStdString());
            // A hang ends here as a failure rather than at the suite's limit.
            const auto result = testsupport::run(QStringLiteral(NIXORA_CLI_PATH), options + QStringList{input}, {},
                                                 30000);
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_TRUE(result.err.contains(input + QStringLiteral(": cannot read the file: not a regular file")))
                << result.err.toStdString();
        }
    }
    // No backup or other entry is created, in any mode.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("pipe.jpg"), QStringLiteral("pipe.pdf"), QStringLiteral("zero.jpg")}));
}

// A file beyond the size limit is refused from its size alone: it is not
// read for a digest or a backup first.
TEST(CommandLineToolTest, OversizedInputIsRefusedWithoutBeingRead)
{
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.jpg"));
    const QString probe = dir.filePath(QStringLiteral("probe.jpg"));
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Sparse: 1.1 GiB that take no room.
    ASSERT_TRUE(file.resize(qint64(1126) * 1024 * 1024));
    file.close();
    ASSERT_TRUE(testsupport::writeAll(probe, QByteArray(4096, 'x')));
    // An access time older than the modification time: any read moves it
    // (also under relatime).
    const auto ageTimes = [](const QString& path) {
        // Access time is set three days back and modification time one day back.
        const timespec times[2] = {{::time(nullptr) - 3 * 86400, 0}, {::time(nullptr) - 86400, 0}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
    };
    const auto accessed = [](const QString& path) {
        struct stat st
        {
        };
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_atim.tv_sec;
    };
    ASSERT_TRUE(ageTimes(big));
    ASSERT_TRUE(ageTimes(probe));
    const auto bigAccessed = accessed(big);
    const auto probeAccessed = accessed(probe);
    (void)readAll(probe);
    // On mounts that never update access times, the access check on the big file is skipped
    // instead of failing.
    const bool atimesShowReads = accessed(probe) != probeAccessed;

    for (const QStringList& options : {QStringList(), QStringList{QStringLiteral("-b")}}) {
        const auto result = testsupport::run(QStringLiteral(NIXORA_CLI_PATH), options + QStringList{big}, {}, 30000);
        EXPECT_EQ(result.exitCode, 1);
        // This holds with and without -b: the size check comes before any backup.
        EXPECT_TRUE(result.err.contains(QStringLiteral("the image file is too large"))) << result.err.toStdString();
        // No digests of a file that was not read.
        EXPECT_FALSE(result.out.contains(QStringLiteral("MD5"))) << result.out.toStdString();
    }
    // The oversized file keeps its size, and only the two prepared files remain.
    EXPECT_EQ(QFileInfo(big).size(), qint64(1126) * 1024 * 1024);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("big.jpg"), QStringLiteral("probe.jpg")}));
    if (atimesShowReads) {
        EXPECT_EQ(accessed(big), bigAccessed) << "the oversized file was read";
    }
}

} // namespace
