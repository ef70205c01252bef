/*
 * Tests the activity log model: how a LogInfoRow becomes one text line and parses back, including
 * malformed and version-1 lines; how LogInfo counts rows, writes its header and rows, reads a file
 * back and escapes outside text so it cannot add lines; and how saving prunes the activity logs
 * folder. Collector observes the notifications LogInfo posts through the shared NotificationCenter
 * and records the thread each one arrived on. Tests that need queued delivery build a
 * QCoreApplication locally, since without one every notification is delivered at once.
 */
#include "engine/LogInfo.h"

#include "engine/NotificationCenter.h"
#include "engine/Settings.h"

#include "IsolatedUserFolders.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

using testsupport::readAll;
using testsupport::writeAll;

namespace {

// Local time, second precision: what a log file can hold.
QDateTime runDate()
{
    // Built with no milliseconds, so a date written to a file and read back compares equal.
    return QDateTime(QDate(2024, 5, 1), QTime(10, 11, 12));
}

// Dates in lines use hyphens in the time because the colon separates fields; this is runDate in
// that layout.
const QString D = QStringLiteral("2024-05-01 10-11-12");

QDateTime referenceDate()
{
    // The date a header or row receives when its date text does not parse, such as a time written
    // with colons or text that is no date at all.
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}

// Collects one notification name on the posting thread while alive.
struct Collector
{
    explicit Collector(const QString& name)
    {
        // Registered with the default delivery, so the recorded thread is the posting one; the
        // mutex is needed because several threads may post at once.
        token = NotificationCenter::shared().addObserver(name, [this](const QString&, const QString& object) {
            std::lock_guard lock(mutex);
            objects << object;
            threads << QThread::currentThread();
        });
    }
    // Removing the observer on destruction keeps a finished test's collector from receiving later
    // tests' posts.
    ~Collector() { NotificationCenter::shared().removeObserver(token); }
    NotificationCenter::Token token;
    std::mutex mutex;
    QStringList objects;
    QList<QThread*> threads;
};

} // namespace

TEST(LogInfoRowTest, LineTextOfEachRowKind)
{
    // Rows are built as (date, visible, filename, filetype, log, output name, b, a, version); an
    // invisible row writes "*" in its second field, an output name follows the filename after
    // "->", and version 1 writes neither number.
    const struct
    {
        LogInfoRow row;
        QString line;
    } cases[] = {
        {LogInfoRow(runDate(), false, QString(), QString(), QStringLiteral("Clear EXIF Data queue started."),
                    std::nullopt, 0, 0, 2),
         D + QStringLiteral(": *: : : 0: 0: Clear EXIF Data queue started.")},
        {LogInfoRow(runDate(), true, QStringLiteral("/Users/u/a.jpg"), QStringLiteral("JPEG image"),
                    QStringLiteral("Make,Model"), std::nullopt, 23, 17, 2),
         D + QStringLiteral(": : /Users/u/a.jpg: JPEG image: 23: 17: Make,Model")},
        {LogInfoRow(runDate(), true, QStringLiteral("/Users/u/b.png"), QStringLiteral("PNG image"), QString(),
                    QStringLiteral("b.png"), 5, 5, 2),
         D + QStringLiteral(": : /Users/u/b.png->b.png: PNG image: 5: 5: ")},
        {LogInfoRow(runDate(), true, QStringLiteral("/a.jpg"), QStringLiteral("JPEG image"), QStringLiteral("Make"),
                    std::nullopt, 3, 1, 1),
         D + QStringLiteral(": : /a.jpg: JPEG image: Make")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.row.lineText(), c.line);
        // Every layout reads back as the same row.
        const LogInfoRow back(c.line, c.row.version);
        // Equality holds even in the version-1 case, where b and a come back as 0 instead of 3 and
        // 1, so operator== does not compare those two fields.
        EXPECT_EQ(back, c.row) << c.line.toStdString();
        EXPECT_EQ(back.visible, c.row.visible);
        EXPECT_EQ(back.filetype, c.row.filetype);
        EXPECT_EQ(back.outputFilename, c.row.outputFilename);
        // Only version 2 stores the two numbers; a version-1 line reads them as 0.
        EXPECT_EQ(back.b, c.row.version == 1 ? 0 : c.row.b);
        EXPECT_EQ(back.a, c.row.version == 1 ? 0 : c.row.a);
        EXPECT_EQ(back.lineText(), c.line);
    }
}

TEST(LogInfoRowTest, ParsingColonsArrowsAndMalformedLines)
{
    const struct
    {
        QString line;
        int version;
        QString filename;
        std::optional<QString> output;
        QString log;
        qint64 b;
        bool visible;
    } cases[] = {
        {D + QStringLiteral(": : a.jpg->b.jpg: JPEG image: 1: 1: "), 2, QStringLiteral("a.jpg"),
         QStringLiteral("b.jpg"), QString(), 1, true},
        {D + QStringLiteral(": : a->b->c: : 1: 1: "), 2, QStringLiteral("a->b->c"), std::nullopt, QString(), 1, true},
        // A colon in a path shifts every later field (the format does not escape it).
        {D + QStringLiteral(": : /tmp/a:b.jpg: JPEG image: 4: 2: Make"), 2, QStringLiteral("/tmp/a"), std::nullopt,
         QStringLiteral("2: Make"), 0, true},
        // A colon in the log text survives.
        {D + QStringLiteral(": *: : : 0: 0: -> Custom Output URL: /out, RW: false"), 2, QString(), std::nullopt,
         QStringLiteral("-> Custom Output URL: /out, RW: false"), 0, false},
        {D + QStringLiteral(": : x.jpg: JPEG image: many: 3: Make"), 2, QStringLiteral("x.jpg"), std::nullopt,
         QStringLiteral("Make"), 0, true},
        {D + QStringLiteral(": : x.jpg: JPEG image: Make: Model"), 1, QStringLiteral("x.jpg"), std::nullopt,
         QStringLiteral("Make: Model"), 0, true},
        // Too few pieces: an empty information row.
        {D + QStringLiteral(": : x.jpg: JPEG image: Make"), 2, QString(), std::nullopt, QString(), 0, false},
        {QString(), 2, QString(), std::nullopt, QString(), 0, false},
    };
    // A line is cut at every colon and the pieces trimmed: "/tmp/a:b.jpg: JPEG image: 4: 2: Make"
    // gives filename "/tmp/a", filetype "b.jpg", b 0 because "JPEG image" is no number, and the
    // leftover pieces "2" and "Make" rejoined as the log. One arrow splits off an output name,
    // while "a->b->c" with two stays whole.
    for (const auto& c : cases) {
        // The layout follows the version passed in, not anything in the line itself.
        const LogInfoRow row(c.line, c.version);
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(row.filename, c.filename);
        EXPECT_EQ(row.outputFilename, c.output);
        EXPECT_EQ(row.log, c.log);
        EXPECT_EQ(row.b, c.b);
        EXPECT_EQ(row.visible, c.visible);
        // The row keeps the version it was parsed with, even when the line was too short and gave
        // an empty row.
        EXPECT_EQ(row.version, c.version);
    }
    // Colons in the time cut the date piece short, and "garbage" is no date either; both fall back
    // to referenceDate.
    EXPECT_EQ(LogInfoRow(QStringLiteral("2024-05-01 10:11:12: : x: : 1: 1: "), 2).date, referenceDate());
    EXPECT_EQ(LogInfoRow(QStringLiteral("garbage: : x: : 1: 1: "), 2).date, referenceDate());
}

TEST(LogInfoRowTest, TypeFollowsTheExtension)
{
    // The extension match ignores case; with an arrow the type follows the output name, so
    // "a.jpg->b.pdf" is a PDF.
    EXPECT_EQ(LogInfoRow::uttypeForFileName(QStringLiteral("/a/b/photo.JPG")), QStringLiteral("image/jpeg"));
    EXPECT_EQ(LogInfoRow::uttypeForFileName(QStringLiteral("a.jpg->b.pdf")), QStringLiteral("application/pdf"));
    // No extension, an unknown one or an empty name all give the generic binary type.
    EXPECT_EQ(LogInfoRow::uttypeForFileName(QStringLiteral("Makefile")), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(LogInfoRow::uttypeForFileName(QStringLiteral("x.nosuchext")), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(LogInfoRow::uttypeForFileName(QString()), QStringLiteral("application/octet-stream"));
}

TEST(LogInfoTest, WritesTheFileFormatByteForByte)
{
    // The fourth argument seeds the running total of wiped files: the one wiped row below raises
    // 41 to 42.
    LogInfo log(runDate(), 0, 0, 41, QStringLiteral("/backups"), QStringLiteral("/out"), 2);
    log.addLog(false, QString(), QString(), QStringLiteral("Clear EXIF Data queue started."), false, false,
               std::nullopt, 0, 0);
    log.addLog(true, QStringLiteral("/in/a.jpg"), QStringLiteral("JPEG image"), QStringLiteral("Make,Model"), true,
               true, QStringLiteral("a.jpg"), 23, 17);
    log.addLog(true, QStringLiteral("/in/b.png"), QStringLiteral("PNG image"), QString(), true, false,
               QStringLiteral("b.png"), 5, 5);
    // Only the two file rows count as scanned, and only the a.jpg row, whose sixth argument is
    // true, as wiped.
    EXPECT_EQ(log.filesScanned(), 2);
    EXPECT_EQ(log.filesWiped(), 1);
    EXPECT_EQ(log.totalFilesWipedOverTime(), 42);
    // The first row was added invisible, so only the two file rows are visible.
    ASSERT_EQ(log.visibleRows().size(), 2);
    EXPECT_EQ(log.visibleRows()[1].filename, QStringLiteral("/in/b.png"));
    EXPECT_EQ(log.fileName(), D + QStringLiteral(".log"));

    const QList<LogInfoRow> rows = log.logs();
    ASSERT_EQ(rows.size(), 3);
    // Row dates are read from the rows because addLog stamps them itself; only the header date is
    // runDate.
    auto date = [&](int i) { return rows[i].date.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")); };
    // Eight header lines, the last being 27 hyphens, then one line per row in the order added;
    // a.jpg's output name follows its filename after "->", and b.png's empty log leaves its line
    // ending in ": ".
    const QString expected = QStringLiteral("Version: 2\n"
                                            "Date: 2024-05-01 10-11-12\n"
                                            "Files Scanned: 2\n"
                                            "Files Wiped: 1\n"
                                            "Total Files Wiped Over Time: 42\n"
                                            "Backup Location: /backups\n"
                                            "Custom Output Location: /out\n"
                                            "---------------------------\n")
        + date(0) + QStringLiteral(": *: : : 0: 0: Clear EXIF Data queue started.\n") + date(1)
        + QStringLiteral(": : /in/a.jpg->a.jpg: JPEG image: 23: 17: Make,Model\n") + date(2)
        + QStringLiteral(": : /in/b.png->b.png: PNG image: 5: 5: \n");

    QTemporaryDir dir;
    const QString url = dir.filePath(log.fileName());
    Collector added(LogInfo::addedNotification);
    // On success write answers true and, as checked next, posts addedNotification with the file
    // name, synchronously on the writing thread.
    ASSERT_TRUE(log.write(url));
    EXPECT_EQ(QString::fromUtf8(readAll(url)), expected);
    EXPECT_EQ(added.objects, QStringList{log.fileName()});
    EXPECT_EQ(added.threads, QList<QThread*>{QThread::currentThread()});

    // Without locations the two header lines are left out.
    LogInfo bare(runDate(), 0, 0, 0, std::nullopt, std::nullopt, 2);
    EXPECT_EQ(bare.text(),
              QStringLiteral("Version: 2\nDate: 2024-05-01 10-11-12\nFiles Scanned: 0\nFiles Wiped: 0\n"
                             "Total Files Wiped Over Time: 0\n---------------------------\n"));
}

TEST(LogInfoTest, ReadBackGivesEqualRowsAndFields)
{
    QTemporaryDir dir;
    LogInfo log(runDate(), 0, 0, 7, QStringLiteral("/backups"), std::nullopt, 2);
    log.addLog(false, QString(), QString(), QStringLiteral("-> Custom Output URL: /out, RW: false"), false, false,
               std::nullopt, 0, 0);
    log.addLog(true, QStringLiteral("/in/a b.jpg"), QStringLiteral("JPEG image"), QStringLiteral("Make,Model"), true,
               true, std::nullopt, 23, 17);
    const QString first = dir.filePath(QStringLiteral("first.log"));
    ASSERT_TRUE(log.write(first));

    // Reading restores the header fields as written, and url() is the path read from.
    const LogInfo back(first);
    EXPECT_EQ(back.url(), first);
    EXPECT_EQ(back.version(), 2);
    EXPECT_EQ(back.date(), runDate());
    EXPECT_EQ(back.filesScanned(), 1);
    EXPECT_EQ(back.filesWiped(), 1);
    // The header holds the grown total: 7 plus the one wiped row.
    EXPECT_EQ(back.totalFilesWipedOverTime(), 8);
    EXPECT_EQ(back.backupLocation(), QStringLiteral("/backups"));
    // The output location was nullopt, so its line was left out and it reads back as absent.
    EXPECT_EQ(back.customOutputLocation(), std::nullopt);

    // The file holds whole seconds; otherwise the rows are the same, and the
    // file's final line feed comes back as an invisible empty row.
    const QList<LogInfoRow> original = log.logs();
    const QList<LogInfoRow> rows = back.logs();
    ASSERT_EQ(rows.size(), original.size() + 1);
    for (qsizetype i = 0; i < original.size(); ++i) {
        LogInfoRow expected = original[i];
        // Drops milliseconds from the in-memory date, which the file does not keep, before
        // comparing.
        expected.date = expected.date.addMSecs(-expected.date.time().msec());
        EXPECT_EQ(rows[i], expected);
        EXPECT_EQ(rows[i].lineText(), expected.lineText());
        EXPECT_EQ(rows[i].uttype, expected.uttype);
    }
    // The empty piece after the final line feed parses like an empty line: an invisible row with
    // no log, which visibleRows leaves out.
    EXPECT_FALSE(rows.last().visible);
    EXPECT_TRUE(rows.last().log.isEmpty());
    EXPECT_EQ(back.visibleRows().size(), 1);

    // A loaded log written again and read again keeps its rows.
    LogInfo again(first);
    const QString second = dir.filePath(QStringLiteral("second.log"));
    ASSERT_TRUE(again.write(second));
    const QList<LogInfoRow> reread = LogInfo(second).logs();
    // That empty row is itself written as a line, so each write and read adds one more: 2 rows
    // became 3, and now 4.
    ASSERT_EQ(reread.size(), rows.size() + 1);
    for (qsizetype i = 0; i < original.size(); ++i)
        EXPECT_EQ(reread[i], rows[i]);
}

// A file name is outside input: one holding a line feed once wrote a second,
// invented row that read back as real.
TEST(LogInfoTest, NamesThatCouldForgeRowsRoundTripAsOneRow)
{
    // The name embeds a line feed followed by a complete version-2 row, which would read back as a
    // second row if written raw.
    const QString forged = QStringLiteral("/in/a.jpg\n") + D
        + QStringLiteral(": : /in/forged.jpg: JPEG image: 9: 0: GPS");
    const QStringList names = {
        forged,
        QStringLiteral("/in/tab\there.jpg"),
        QStringLiteral("/in/cr\r.jpg"),
        QStringLiteral("/in/a:b.jpg"),
        QStringLiteral("/in/x->y.jpg"),
        QStringLiteral(" /in/blank at both ends.jpg "),
        QStringLiteral("%%41.jpg"),
        QStringLiteral("/in/line") + QChar(0x2028) + QStringLiteral("sep.jpg"),
        QStringLiteral("/in/del") + QChar(0x7F) + QStringLiteral("\x1B[31m.jpg"),
        QStringLiteral("/in/100%.jpg"),
        QStringLiteral("/in/caf\u00e9 \U0001F600.jpg"),
    };
    // The backup location carries a line feed, a separator line and a row, the output location a
    // colon and a space; each must stay one header value.
    const QString location = QStringLiteral("/backups\n---------------------------\n") + D
        + QStringLiteral(": : /in/b.jpg: JPEG image: 1: 1: ");
    LogInfo log(runDate(), 0, 0, 0, location, QStringLiteral("/Volumes/My: Disk"), 2);
    // Filetype and log also carry line feeds, tabs and row-shaped text, so every field is escaped,
    // not only the filename.
    for (const QString& name : names)
        log.addLog(true, name, QStringLiteral("JPEG\nimage"), QStringLiteral("Make,\nD: : /x: X: 1: 1: Y\t "), true,
                   true, name == forged ? std::optional<QString>(QStringLiteral("out\n.jpg")) : std::nullopt, 3, 1);

    QTemporaryDir dir;
    const QString url = dir.filePath(log.fileName());
    ASSERT_TRUE(log.write(url));
    const QString text = QString::fromUtf8(readAll(url));
    // The header's eight lines and one line per row: nothing more.
    EXPECT_EQ(text.count(QLatin1Char('\n')), 8 + names.size()) << text.toStdString();
    // An ordinary name keeps its bytes, "%" and all.
    EXPECT_TRUE(text.contains(QStringLiteral(": : /in/100%.jpg: "))) << text.toStdString();

    const LogInfo back(url);
    // Values written by LogInfo come back whole, unlike the hand-written "Backup Location:
    // /Volumes/My: Disk" below, which is cut at its second colon.
    EXPECT_EQ(back.backupLocation(), location);
    EXPECT_EQ(back.customOutputLocation(), QStringLiteral("/Volumes/My: Disk"));
    // Each of the eleven rows was added as scanned, so the count equals the number of names.
    EXPECT_EQ(back.filesScanned(), names.size());
    const QList<LogInfoRow> rows = back.visibleRows();
    ASSERT_EQ(rows.size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_EQ(rows[i].filename, names[i]);
        EXPECT_EQ(rows[i].filetype, QStringLiteral("JPEG\nimage"));
        EXPECT_EQ(rows[i].log, QStringLiteral("Make,\nD: : /x: X: 1: 1: Y\t "));
        EXPECT_EQ(rows[i].b, 3);
        EXPECT_EQ(rows[i].a, 1);
        // Only the forged name has an output name, and the line feed in it survives too.
        EXPECT_EQ(rows[i].outputFilename,
                  names[i] == forged ? std::optional<QString>(QStringLiteral("out\n.jpg")) : std::nullopt);
        // The type follows the output name when there is one, so the forged row is a JPEG by
        // "out\n.jpg".
        EXPECT_EQ(rows[i].uttype,
                  names[i] == forged ? QStringLiteral("image/jpeg") : LogInfoRow::uttypeForFileName(names[i]));
        // Written again, a row reads the same.
        EXPECT_EQ(LogInfoRow(rows[i].lineText(), 2).filename, names[i]);
    }
}

TEST(LogInfoTest, HeaderParsingRules)
{
    QTemporaryDir dir;
    const QString url = dir.filePath(QStringLiteral("h.log"));
    // A hand-written file: no Version line, header values with a sign, a word or no colon at all,
    // an unknown key, a blank line, and a time written with colons.
    ASSERT_TRUE(writeAll(url,
                         "Files Scanned: +5\n"
                         "Files Wiped: lots\n"
                         "Total Files Wiped Over Time\n"
                         "Backup Location: /Volumes/My: Disk\n"
                         "Unknown: 3\n"
                         "\n"
                         "Date: 2024-05-01 10:11:12\n"
                         "---------------------------\n"
                         "2024-05-01 10-11-12: : /a.jpg: JPEG image: Make: Model\n"));
    const LogInfo log(url);
    // With no Version line the file counts as version 1.
    EXPECT_EQ(log.version(), 1);
    // "+5" reads as 5, while "lots" and a key with no colon both give 0; the unknown key and the
    // blank line are ignored.
    EXPECT_EQ(log.filesScanned(), 5);
    EXPECT_EQ(log.filesWiped(), 0);
    EXPECT_EQ(log.totalFilesWipedOverTime(), 0);
    // A raw colon in a value cuts it at that colon.
    EXPECT_EQ(log.backupLocation(), QStringLiteral("/Volumes/My"));
    EXPECT_EQ(log.date(), referenceDate());
    // The one version-1 row plus the empty row from the final line feed.
    ASSERT_EQ(log.logs().size(), 2);
    EXPECT_EQ(log.logs()[0].log, QStringLiteral("Make: Model"));
    EXPECT_EQ(log.logs()[0].b, 0);

    // A version-1 log is written back in its own layout.
    const QString copy = dir.filePath(QStringLiteral("copy.log"));
    // Writing keeps the loaded version, so the copy's row text matches the input line exactly.
    LogInfo(url).write(copy);
    const QStringList lines = QString::fromUtf8(readAll(copy)).split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("2024-05-01 10-11-12: : /a.jpg: JPEG image: Make: Model")));
    EXPECT_EQ(lines[0], QStringLiteral("Version: 1"));

    // "Version" without a value reads as 1, an unparsable one as 0 (the
    // version-2 layout); without the hyphen line there are no rows.
    ASSERT_TRUE(writeAll(url, "Version\nDate: 2024-05-01 10-11-12\n"));
    // "Version" with no colon reads as 1, and "x" below as 0; version 0 parses rows in the
    // version-2 layout, so the row there has a = 2.
    EXPECT_EQ(LogInfo(url).version(), 1);
    EXPECT_EQ(LogInfo(url).date(), runDate());
    // Without the hyphen line there are no rows, not even the empty trailing one.
    EXPECT_TRUE(LogInfo(url).logs().isEmpty());
    ASSERT_TRUE(writeAll(url, "Version: x\n---------------------------\n" + D.toUtf8() + ": : /a.jpg: J: 3: 2: M\n"));
    EXPECT_EQ(LogInfo(url).version(), 0);
    EXPECT_EQ(LogInfo(url).logs()[0].a, 2);
}

TEST(LogInfoTest, UnreadableFileGivesAnEmptyLogAndFailedWriteAnswersFalse)
{
    QTemporaryDir dir;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // A missing file leaves defaults: version 1, a date taken at load time (hence the one-second
    // margin), no rows, but the given url.
    const LogInfo missing(dir.filePath(QStringLiteral("missing.log")));
    EXPECT_EQ(missing.version(), 1);
    EXPECT_GE(missing.date(), before);
    EXPECT_TRUE(missing.logs().isEmpty());
    EXPECT_EQ(missing.url(), dir.filePath(QStringLiteral("missing.log")));

    Collector added(LogInfo::addedNotification);
    LogInfo log(runDate(), 0, 0, 0, std::nullopt, std::nullopt);
    // Writing into a folder that does not exist fails, and nothing is announced.
    EXPECT_FALSE(log.write(dir.filePath(QStringLiteral("no/such/folder/x.log"))));
    EXPECT_TRUE(added.objects.isEmpty());
}

TEST(LogInfoTest, RowsAddedFromSeveralThreadsAreAllCountedAndRemovable)
{
    LogInfo log(runDate(), 0, 0, 0, std::nullopt, std::nullopt);
    Collector changed(LogInfo::changedNotification);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // 4 threads add 25 rows each; rows with even i are wiped, 13 per thread, 52 in all.
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 25; ++i)
                log.addLog(true, QStringLiteral("/f%1-%2.jpg").arg(t).arg(i), QString(), QString(), true, i % 2 == 0,
                           std::nullopt, 1, 1);
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(log.logs().size(), 100);
    EXPECT_EQ(log.filesScanned(), 100);
    EXPECT_EQ(log.filesWiped(), 52);
    // No application object: every "LogInfoChanged" arrived at once.
    EXPECT_EQ(changed.objects.size(), 100);

    const LogInfoRow row = log.logs()[10];
    // The names are unique, so exactly one row equals the copy and is removed.
    log.removeRows(row);
    EXPECT_EQ(log.logs().size(), 99);
    EXPECT_FALSE(log.logs().contains(row));
}

class LogInfoSaveTest : public IsolatedUserFolders
{
protected:
    // The setting is put back first from the member below, which was read when the fixture was
    // built, before SetUp ran.
    void TearDown() override
    {
        Settings::shared().numberOfLogs = m_numberOfLogs;
        IsolatedUserFolders::TearDown();
    }
    int m_numberOfLogs = Settings::shared().numberOfLogs;
};

TEST_F(LogInfoSaveTest, SavingPrunesTheFolderToTheNewestLogs)
{
    int argc = 1;
    char arg0[] = "test";
    char* argv[] = {arg0, nullptr};
    // argc and argv must outlive the application object, which keeps references to them; it is
    // needed here so deletions are queued to the main thread.
    QCoreApplication app(argc, argv);
    Settings::shared().numberOfLogs = 3;
    const std::optional<QString> folder = Settings::shared().activityLogsFolder();
    ASSERT_TRUE(folder);
    const QDir dir(*folder);
    // Every entry counts, whatever its name; hidden ones are left alone.
    const QStringList old = {QStringLiteral("2020-01-01 00-00-00.log"), QStringLiteral("notes.txt"),
                             QStringLiteral("2020-01-03 00-00-00.log"), QStringLiteral("2019-12-31 00-00-00.log"),
                             QStringLiteral("2020-01-02 00-00-00.log")};
    for (const QString& name : old) {
        ASSERT_TRUE(writeAll(dir.filePath(name), "Version: 2\n"));
        // Spaced writes give each entry a distinct time, so newest-first means last written, not
        // last by name.
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    writeAll(dir.filePath(QStringLiteral(".hidden")), "x");

    Collector added(LogInfo::addedNotification);
    Collector deleted(LogInfo::deletedNotification);
    LogInfo log(runDate(), 0, 0, 0, std::nullopt, std::nullopt);
    // save writes the new file and keeps three entries including it, so the last two old files
    // written stay and the first three, 2020-01-01, notes.txt and 2020-01-03, go.
    log.save();

    EXPECT_EQ(added.objects, QStringList{log.fileName()});
    // Deletions are announced later, on the main thread.
    EXPECT_TRUE(deleted.objects.isEmpty());
    QCoreApplication::processEvents();
    // Newest first by creation, whatever the names say.
    EXPECT_EQ(deleted.objects,
              (QStringList{QStringLiteral("2020-01-03 00-00-00.log"), QStringLiteral("notes.txt"),
                           QStringLiteral("2020-01-01 00-00-00.log")}));
    // The deletion notices run on the application's thread.
    EXPECT_EQ(deleted.threads.value(0), app.thread());
    EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral(".hidden"), QStringLiteral("2019-12-31 00-00-00.log"),
                           QStringLiteral("2020-01-02 00-00-00.log"), log.fileName()}));
}
