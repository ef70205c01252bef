/*
 * Drives CleaningQueue on its worker thread and checks the delegate callbacks, the LogInfo rows
 * and counts, backups, custom output names, the saved activity log and its notification. FakeFile
 * picks each outcome from its file name and records the clearGPSInfo option it was handed.
 * Recorder logs every delegate call with the thread it ran on, and rowTexts flattens log rows into
 * comparable strings. The fixture gives each test isolated user folders, snapshots the stored
 * wiped count in SetUp and resets shared Settings fields in TearDown. Later tests run real sample
 * files, the headless driver, and a settings writer racing a run.
 */
#include "engine/CleaningQueue.h"

#include "engine/NotificationCenter.h"
#include "engine/Settings.h"
#include "model/DateConverterTool.h"
#include "model/MetaFile.h"
#include "model/MetaProperty.h"

#include "IsolatedUserFolders.h"
#include "TestSupport.h"
#include "handlers/MetaFileFactory.h"
#include "platform/FaultInjection.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using testsupport::copyData;
using testsupport::readAll;
using testsupport::writeAll;

namespace {

// Shared by every FakeFile: clearProperties runs on the queue's worker thread, so each access to
// seenGPS holds this mutex.
std::mutex seenMutex;
// One entry per clearProperties call, in call order: the clearGPSInfo option the queue passed for
// that file.
std::vector<bool> seenGPS;

// Answers by its file name: clean* are cleaned (Make, Model), empty* answer
// yes with no cleared keys, everything else answers no. Three properties
// before a clean, one after.
class FakeFile : public MetaFile
{
public:
    explicit FakeFile(const QString& path)
        : MetaFile(path)
    {
        finishConstruction();
    }

    // The single map holds three keys while the file is uncleared and only Orientation afterwards,
    // which the rows show as before 3 and after 1.
    void load() override
    {
        MetaFile::load();
        QVariantMap values{{QStringLiteral("Orientation"), 1}};
        if (!m_cleared) {
            values.insert(QStringLiteral("Make"), QStringLiteral("x"));
            values.insert(QStringLiteral("Model"), QStringLiteral("y"));
        }
        m_properties.push_back(MetaProperty::create(QStringLiteral("{TIFF}"), PropertyValue(QVariant(values))));
    }

    // The option is recorded before the outcome is chosen, so seenGPS grows even for files that
    // end with no change.
    bool clearProperties(const CleaningInfo& info, const std::optional<QString>&, const QDateTime&) override
    {
        std::lock_guard lock(seenMutex);
        seenGPS.push_back(info.clearGPSInfo);
        const QString name = fileName();
        if (name.startsWith(QStringLiteral("clean"))) {
            m_lastClearedKeys = {QStringLiteral("Make"), QStringLiteral("Model")};
            m_cleared = true;
            // As every handler does: the tree shows the cleaned file.
            load();
            return true;
        }
        // A file that is not clean* reports no cleared keys; an empty* file still returns true,
        // and the run shows it as No change with equal before and after counts.
        m_lastClearedKeys.clear();
        return name.startsWith(QStringLiteral("empty"));
    }

private:
    // Set by the first successful clean, so later loads drop Make and Model.
    bool m_cleared = false;
};

// Delegate that records each callback as text along with the thread it ran on; the optional hooks
// let a test act in the middle of a run.
struct Recorder : CleaningQueueDelegate
{
    std::mutex mutex;
    QStringList calls;
    QList<QThread*> threads;
    std::function<void(CleaningQueue&, MetaFile&)> onWillClean;
    std::function<void(MetaFile&)> onDidClean;

    // Callbacks arrive on the worker thread while the test thread reads calls after the run, so
    // appends go under the mutex.
    void record(const QString& call)
    {
        std::lock_guard lock(mutex);
        calls << call;
        threads << QThread::currentThread();
    }
    void cleaningQueueDidStart(CleaningQueue&) override { record(QStringLiteral("start")); }
    void cleaningQueueDidStop(CleaningQueue&, int cleaned, int skipped, int total, bool cancelled) override
    {
        // Fields in order: cleaned, skipped, total, cancelled; an empty run gives stop 0 0 0 0.
        record(QStringLiteral("stop %1 %2 %3 %4").arg(cleaned).arg(skipped).arg(total).arg(cancelled));
    }
    void cleaningQueueWillClean(CleaningQueue& queue, MetaFile& file, int processed, int total) override
    {
        record(QStringLiteral("will %1 %2 %3").arg(file.fileName()).arg(processed).arg(total));
        if (onWillClean)
            onWillClean(queue, file);
    }
    void cleaningQueueDidClean(CleaningQueue&, MetaFile& file, bool cleaned, int processed, int total) override
    {
        // The hook runs before the record is written, so it sees the file just after it finished.
        if (onDidClean)
            onDidClean(file);
        // The recorded status text shows Cleaned or No change for each file.
        record(QStringLiteral("did %1 %2 %3 %4 %5")
                   .arg(file.fileName())
                   .arg(cleaned)
                   .arg(processed)
                   .arg(total)
                   .arg(file.status()));
    }
};

// Flattens each row to [*]filename|log|b|a, with * marking hidden rows; the queue's header row
// becomes *|Clear EXIF Data queue started.|0|0.
QStringList rowTexts(const LogInfo& log)
{
    QStringList texts;
    for (const LogInfoRow& row : log.logs()) {
        texts << (row.visible ? QString() : QStringLiteral("*")) + row.filename + QLatin1Char('|') + row.log
                + QLatin1Char('|') + QString::number(row.b) + QLatin1Char('|') + QString::number(row.a);
    }
    return texts;
}

// Every user folder (settings store, activity logs, temporary copies) lives
// in a temporary folder for the time of a test.
class CleaningQueueTest : public IsolatedUserFolders
{
protected:
    void SetUp() override
    {
        IsolatedUserFolders::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // Snapshot of the stored wiped count, so tests can check that a run adds to the log's
        // total but never to the stored value.
        m_wiped = Settings::shared().filesWipedOverTime;
    }

    void TearDown() override
    {
        // Restores the Settings fields these tests set, so the shared instance does not carry them
        // into the next test; the settings-writer test resets its extra fields itself.
        Settings& settings = Settings::shared();
        settings.setBackupURL(std::nullopt);
        settings.setCustomOutputURL(std::nullopt);
        settings.useCustomOutputURL = false;
        settings.clearGPSInfo = false;
        IsolatedUserFolders::TearDown();
    }

    QString makeFile(const QString& name, const QByteArray& content = "not really an image")
    {
        const QString path = m_dir.filePath(name);
        // Creates parent folders so names such as a/clean.jpg work.
        QDir().mkpath(QFileInfo(path).path());
        writeAll(path, content);
        return path;
    }

    QTemporaryDir m_dir;
    qint64 m_wiped = 0;
};

} // namespace

TEST_F(CleaningQueueTest, AnEmptyRunLogsStartAndFinish)
{
    Recorder recorder;
    auto queue = std::make_shared<CleaningQueue>(&recorder);
    // With nothing appended, the run still reports start and stop and writes the two hidden header
    // rows.
    queue->start();
    queue->waitUntilFinished();

    EXPECT_EQ(recorder.calls, (QStringList{QStringLiteral("start"), QStringLiteral("stop 0 0 0 0")}));
    EXPECT_EQ(rowTexts(queue->logInfo()),
              (QStringList{QStringLiteral("*|Clear EXIF Data queue started.|0|0"),
                           QStringLiteral("*|-> Clear EXIF Data queue finished.|0|0")}));
    EXPECT_EQ(queue->logInfo().filesScanned(), 0);
    EXPECT_FALSE(queue->isRunning());
}

TEST_F(CleaningQueueTest, CountsRowsAndCallbacksOfARunWithFilesAppendedMeanwhile)
{
    const QString cleaned = makeFile(QStringLiteral("clean.jpg"));
    const QString empty = makeFile(QStringLiteral("empty.jpg"));
    const QString same = makeFile(QStringLiteral("same.png"));
    const QString late = makeFile(QStringLiteral("clean-late.jpg"));

    Recorder recorder;
    auto queue = std::make_shared<CleaningQueue>(&recorder);
    queue->setFileFactory([](const QString& path) { return std::make_unique<FakeFile>(path); });
    // The first file appends another one while the run is going on.
    recorder.onWillClean = [&](CleaningQueue& q, MetaFile& file) {
        if (file.fileUrl() == cleaned)
            q.append({late});
    };
    queue->append({cleaned, empty, same});
    queue->start();
    // Only one start appears in the calls, which shows the second start is ignored while the queue
    // runs.
    queue->start(); // no second thread while running
    queue->waitUntilFinished();

    // processed counts finished files: it is 0 at the first will and 1 at that file's did. Only
    // clean* files report cleaned 1, so stop gives 2 cleaned and 2 skipped out of 4.
    EXPECT_EQ(recorder.calls,
              (QStringList{
                  QStringLiteral("start"),
                  QStringLiteral("will clean.jpg 0 3"),
                  QStringLiteral("did clean.jpg 1 1 4 Cleaned"),
                  QStringLiteral("will empty.jpg 1 4"),
                  QStringLiteral("did empty.jpg 0 2 4 No change"),
                  QStringLiteral("will same.png 2 4"),
                  QStringLiteral("did same.png 0 3 4 No change"),
                  QStringLiteral("will clean-late.jpg 3 4"),
                  QStringLiteral("did clean-late.jpg 1 4 4 Cleaned"),
                  QStringLiteral("stop 2 2 4 0"),
              }));
    // Every callback ran off the test thread.
    for (QThread* thread : recorder.threads)
        EXPECT_NE(thread, QThread::currentThread());
    // total() is back to 0 once the run ends.
    EXPECT_EQ(queue->total(), 0);

    const LogInfo& log = queue->logInfo();
    EXPECT_EQ(log.filesScanned(), 4);
    EXPECT_EQ(log.filesWiped(), 2);
    // The log's running total is the stored count plus this run's 2 cleaned files.
    EXPECT_EQ(log.totalFilesWipedOverTime(), m_wiped + 2);
    // The stored count belongs to the settings' owner, who adds the cleaned files.
    EXPECT_EQ(Settings::shared().filesWipedOverTime, m_wiped);
    // A yes without cleared keys is reloaded (after count), a no keeps the before count.
    EXPECT_EQ(rowTexts(log),
              (QStringList{
                  QStringLiteral("*|Clear EXIF Data queue started.|0|0"),
                  cleaned + QStringLiteral("|Make,Model|3|1"),
                  empty + QStringLiteral("||3|3"),
                  same + QStringLiteral("||3|3"),
                  late + QStringLiteral("|Make,Model|3|1"),
                  QStringLiteral("*|-> Clear EXIF Data queue finished.|0|0"),
              }));
    // Without a custom output folder, no row names an output file.
    for (const LogInfoRow& row : log.logs())
        EXPECT_EQ(row.outputFilename, std::nullopt);
}

TEST_F(CleaningQueueTest, BackupsOutputNamesSwitchesAndTheSavedLog)
{
    Settings& settings = Settings::shared();
    const QString backup = path(QStringLiteral("backup"));
    const QString output = path(QStringLiteral("output"));
    QDir().mkpath(backup);
    QDir().mkpath(output);
    ASSERT_TRUE(settings.setBackupURL(backup));
    ASSERT_TRUE(settings.setCustomOutputURL(output));
    settings.useCustomOutputURL = true;
    settings.save();
    // Reading the option back through a fresh Settings tells whether save reached the store that
    // Settings(domain()) reads; the stored counts are checked below only in that case.
    const bool storeIsIsolated = Settings(Settings::domain()).useCustomOutputURL;
    {
        // Earlier tests leave entries in seenGPS; clearing it under the lock starts this run's
        // record empty.
        std::lock_guard lock(seenMutex);
        seenGPS.clear();
    }

    // Two inputs share a file name: each keeps its own backup.
    const QString first = makeFile(QStringLiteral("a/clean.jpg"), "A");
    const QString second = makeFile(QStringLiteral("b/clean.jpg"), "B");
    const QString empty = makeFile(QStringLiteral("empty.jpg"));
    const QString same = makeFile(QStringLiteral("same.jpg"));

    QStringList added;
    QThread* addedOn = nullptr;
    // Collects the object of each addedNotification and the thread that posted it.
    const auto token = NotificationCenter::shared().addObserver(LogInfo::addedNotification,
                                                                [&](const QString&, const QString& object) {
                                                                    added << object;
                                                                    addedOn = QThread::currentThread();
                                                                });
    Recorder recorder;
    QList<qint64> storedCounts;
    // Turning clearGPSInfo on during the run must not reach the second file, as the seenGPS check
    // below shows.
    recorder.onWillClean = [&](CleaningQueue&, MetaFile& file) {
        if (file.fileUrl() == second)
            Settings::shared().clearGPSInfo = true;
    };
    // Reads the stored count after each file to show the queue never writes it during the run.
    recorder.onDidClean = [&](MetaFile&) { storedCounts << Settings(Settings::domain()).filesWipedOverTime; };

    auto queue = std::make_shared<CleaningQueue>(&recorder);
    queue->setFileFactory([](const QString& p) { return std::make_unique<FakeFile>(p); });
    queue->append({first, second, empty, same});
    queue->start();
    queue->waitUntilFinished();
    NotificationCenter::shared().removeObserver(token);

    const LogInfo& log = queue->logInfo();
    // Backup names are the base name plus the log date in the file-name format, with -2 added for
    // a second file of the same name.
    const QString stamp = DateConverterTool::shared().dateFmtForFileName2().string(log.date());
    const QString firstBackup = QStringLiteral("clean-") + stamp + QStringLiteral(".jpg");
    const QString secondBackup = QStringLiteral("clean-") + stamp + QStringLiteral("-2.jpg");
    // Sorting by name puts the -2 copy first, because after the stamp '-' sorts before '.'.
    EXPECT_EQ(QDir(backup).entryList(QDir::Files, QDir::Name), (QStringList{secondBackup, firstBackup}));
    EXPECT_EQ(readAll(backup + QLatin1Char('/') + firstBackup), "A");
    EXPECT_EQ(readAll(backup + QLatin1Char('/') + secondBackup), "B");
    // Copies of files that did not change stay in the private temporary folder.
    const QStringList leftOver = QDir(*settings.temporaryDirectory()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(leftOver,
              (QStringList{QStringLiteral("empty-") + stamp + QStringLiteral(".jpg"),
                           QStringLiteral("same-") + stamp + QStringLiteral(".jpg")}));

    // The options are taken once when the run starts; a change meanwhile waits for the next run.
    EXPECT_EQ(seenGPS, (std::vector<bool>{false, false, false, false}));
    // (The shared store's file is fixed when the process first uses it, so
    // this holds when the test has the process to itself, as under ctest.)
    if (storeIsIsolated) {
        EXPECT_EQ(storedCounts, (QList<qint64>{m_wiped, m_wiped, m_wiped, m_wiped}));
    }

    EXPECT_EQ(log.backupLocation(), backup);
    EXPECT_EQ(log.customOutputLocation(), output);
    const QList<LogInfoRow> rows = log.logs();
    // Seven rows: started, the hidden custom output row, four files, and finished.
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[1].log, QStringLiteral("-> Custom Output URL: ") + output + QStringLiteral(", RW: false"));
    EXPECT_FALSE(rows[1].visible);
    // Each file row names its output by the input's base name, so both inputs give clean.jpg.
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(rows[i].outputFilename, QFileInfo(rows[i].filename).fileName()) << i;

    // Written once at the end, on the worker thread.
    const QString saved = *settings.activityLogsFolder() + QLatin1Char('/') + log.fileName();
    EXPECT_EQ(QString::fromUtf8(readAll(saved)), log.text());
    EXPECT_EQ(added, QStringList{log.fileName()});
    EXPECT_NE(addedOn, QThread::currentThread());
}

// A backup that was asked for and cannot be made leaves its file as it was,
// with a row that says why; the log names the backup folder only when a
// backup went there, and without a backup folder nothing is copied anywhere.
TEST_F(CleaningQueueTest, ABackupThatCannotBeMadeLeavesTheFileAlone)
{
    Settings& settings = Settings::shared();
    const QString backup = path(QStringLiteral("backup"));
    QDir().mkpath(backup);
    const QString failing = makeFile(QStringLiteral("clean-1.jpg"), "1");
    const QString kept = makeFile(QStringLiteral("clean-2.jpg"), "2");
    const QString unchanged = makeFile(QStringLiteral("same.jpg"));
    // Each run uses a fresh queue with no delegate. seenGPS is cleared under the lock before
    // start, so after a run it holds only that run's clearProperties calls.
    const auto runOver = [&](const QStringList& files) {
        std::lock_guard lock(seenMutex);
        seenGPS.clear();
        auto queue = std::make_shared<CleaningQueue>();
        queue->setFileFactory([](const QString& p) { return std::make_unique<FakeFile>(p); });
        queue->append(files);
        queue->start();
        return queue;
    };

    ASSERT_TRUE(settings.setBackupURL(backup));
    // Armed so that copying fails with ENOSPC during this run, then disarmed right after it.
    FaultInjection::arm(FaultInjection::Point::Copy, ENOSPC, 0, 1);
    auto queue = runOver({failing});
    queue->waitUntilFinished();
    FaultInjection::disarm();
    QList<LogInfoRow> rows = queue->logInfo().logs();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].filename, failing);
    EXPECT_EQ(rows[1].log,
              QStringLiteral("Not cleaned: the backup could not be made: ")
                  + QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_EQ(queue->logInfo().filesWiped(), 0);
    // No entry means clearProperties was never called: the failed backup stops the file before any
    // cleaning.
    EXPECT_TRUE(seenGPS.empty()); // never cleaned
    EXPECT_EQ(readAll(failing), "1");
    // No backup went to the folder, so the log names none.
    EXPECT_EQ(queue->logInfo().backupLocation(), std::nullopt);

    queue = runOver({kept});
    queue->waitUntilFinished();
    rows = queue->logInfo().logs();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].log, QStringLiteral("Make,Model"));
    EXPECT_EQ(QDir(backup).entryList(QDir::Files).size(), 1);
    // A backup that was made makes the log name the folder.
    EXPECT_EQ(queue->logInfo().backupLocation(), backup);

    // A backup folder, but nothing cleaned: no backup, and the log names no folder.
    queue = runOver({unchanged});
    queue->waitUntilFinished();
    EXPECT_EQ(queue->logInfo().backupLocation(), std::nullopt);
    EXPECT_EQ(QDir(backup).entryList(QDir::Files).size(), 1);

    // No backup folder: no copy, not even a temporary one.
    ASSERT_TRUE(settings.setBackupURL(std::nullopt));
    // Listing the folder before the run lets the check prove that no temporary copy is left
    // behind.
    const QStringList temporaryBefore = QDir(*settings.temporaryDirectory()).entryList(QDir::Files);
    queue = runOver({makeFile(QStringLiteral("clean-3.jpg"))});
    queue->waitUntilFinished();
    EXPECT_EQ(queue->logInfo().filesWiped(), 1);
    EXPECT_EQ(queue->logInfo().backupLocation(), std::nullopt);
    EXPECT_EQ(QDir(*settings.temporaryDirectory()).entryList(QDir::Files), temporaryBefore);
    EXPECT_EQ(QDir(backup).entryList(QDir::Files).size(), 1);
}

TEST_F(CleaningQueueTest, RealSampleFilesThroughARealQueue)
{
    const QString photo = copyData(QStringLiteral("images/DSCN0010.jpg"), m_dir.path());
    const QString letter = copyData(QStringLiteral("documents/notes.txt"), m_dir.path());
    // Skipped while the real handler finds no properties in the sample photo.
    if (MetaFileFactory::create(photo)->properties().empty())
        GTEST_SKIP() << "the image handler has not landed yet";
    const QByteArray original = readAll(photo);
    const QString backup = path(QStringLiteral("backup"));
    QDir().mkpath(backup);
    ASSERT_TRUE(Settings::shared().setBackupURL(backup));

    Recorder recorder;
    auto queue = std::make_shared<CleaningQueue>(&recorder);
    queue->append({photo, letter});
    queue->start();
    queue->waitUntilFinished();

    // The photo is cleaned and the text file is not: 1 cleaned, 1 skipped, 2 in total.
    EXPECT_EQ(recorder.calls.last(), QStringLiteral("stop 1 1 2 0"));
    const LogInfo& log = queue->logInfo();
    const QList<LogInfoRow> rows = log.logs();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].log, QStringLiteral("Clear EXIF Data queue started."));
    EXPECT_EQ(rows[1].filename, photo);
    EXPECT_TRUE(rows[1].visible);
    EXPECT_TRUE(rows[1].log.split(QLatin1Char(',')).contains(QStringLiteral("Make")));
    // b is the count before cleaning and a the count after, so a real clean leaves fewer.
    EXPECT_GT(rows[1].b, rows[1].a);
    EXPECT_EQ(rows[1].filetype, QStringLiteral("JPEG image"));
    EXPECT_EQ(rows[2].filename, letter);
    EXPECT_TRUE(rows[2].visible);
    EXPECT_TRUE(rows[2].log.isEmpty());
    EXPECT_EQ(rows[2].b, rows[2].a);
    EXPECT_EQ(rows[3].log, QStringLiteral("-> Clear EXIF Data queue finished."));

    // The file on disk: header counts, then the four rows.
    const QString saved = *Settings::shared().activityLogsFolder() + QLatin1Char('/') + log.fileName();
    const QStringList lines = QString::fromUtf8(readAll(saved)).split(QLatin1Char('\n'));
    // Twelve pieces: six header lines (lines[1] is not checked), the separator, four rows, and the
    // empty piece after the final newline.
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0], QStringLiteral("Version: 2"));
    EXPECT_EQ(lines[2], QStringLiteral("Files Scanned: 2"));
    EXPECT_EQ(lines[3], QStringLiteral("Files Wiped: 1"));
    EXPECT_EQ(lines[4], QStringLiteral("Total Files Wiped Over Time: ") + QString::number(m_wiped + 1));
    EXPECT_EQ(lines[5], QStringLiteral("Backup Location: ") + backup);
    EXPECT_EQ(lines[6], QStringLiteral("---------------------------"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lines[7 + i], rows[i].lineText());
    EXPECT_EQ(lines[11], QString());

    // Independent oracle: exiv2 finds no camera make in the cleaned photo; the
    // backup is the untouched original and the unchanged letter has none.
    const auto exiv2 = testsupport::run(QStringLiteral("exiv2"), {QStringLiteral("-pa"), photo});
    EXPECT_FALSE(exiv2.out.contains(QStringLiteral("Exif.Image.Make")));
    const QStringList backups = QDir(backup).entryList(QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(backups[0].startsWith(QStringLiteral("DSCN0010-")));
    EXPECT_EQ(readAll(backup + QLatin1Char('/') + backups[0]), original);
}

TEST_F(CleaningQueueTest, RealFilesIntoAnOutputFolderLeaveTheInputsAlone)
{
    const QString photo = copyData(QStringLiteral("images/DSCN0010.jpg"), m_dir.path());
    const QString letter = copyData(QStringLiteral("documents/notes.txt"), m_dir.path());
    if (MetaFileFactory::create(photo)->properties().empty())
        GTEST_SKIP() << "the image handler has not landed yet";
    const QByteArray original = readAll(photo);
    const QString output = path(QStringLiteral("output"));
    QDir().mkpath(output);
    ASSERT_TRUE(Settings::shared().setCustomOutputURL(output));
    Settings::shared().useCustomOutputURL = true;

    auto queue = std::make_shared<CleaningQueue>();
    queue->append({photo, letter});
    queue->start();
    queue->waitUntilFinished();

    const QList<LogInfoRow> rows = queue->logInfo().logs();
    // Five rows: started, the custom output row, two files, and finished.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[2].outputFilename, QStringLiteral("DSCN0010.jpg"));
    EXPECT_EQ(rows[3].outputFilename, QStringLiteral("notes.txt"));
    EXPECT_EQ(queue->logInfo().filesWiped(), 1);
    // With a custom output folder the input photo keeps its bytes, and the cleaned copy is the one
    // in output.
    EXPECT_EQ(readAll(photo), original);
    const auto exiv2 = testsupport::run(QStringLiteral("exiv2"),
                                        {QStringLiteral("-pa"), output + QStringLiteral("/DSCN0010.jpg")});
    EXPECT_EQ(exiv2.exitCode, 0);
    EXPECT_FALSE(exiv2.out.contains(QStringLiteral("Exif.Image.Make")));
}

TEST_F(CleaningQueueTest, HeadlessDriverRunsAQueue)
{
    const QString photo = copyData(QStringLiteral("images/gps.webp"), m_dir.path());
    const QString letter = copyData(QStringLiteral("documents/notes.txt"), m_dir.path());
    const QString backup = path(QStringLiteral("backup"));
    QDir().mkpath(backup);
    // NIXORA_QUEUE_DRIVER is a macro holding the driver program's path; its summary line reports
    // the run's counts.
    const auto result = testsupport::run(QStringLiteral(NIXORA_QUEUE_DRIVER),
                                         {QStringLiteral("--backup"), backup, photo, letter});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("cleaned=1 unchanged=1 total=2 ms="))) << result.out.toStdString();
    // Only the cleaned webp gets a backup.
    EXPECT_EQ(QDir(backup).entryList(QDir::Files).size(), 1);
}

// The settings window may change every choice while a run goes on; the run
// keeps the options it started with and never reads or writes the settings
// (ThreadSanitizer reports any access the worker still makes).
TEST_F(CleaningQueueTest, ASettingsWriterBesideARunChangesNothingOfIt)
{
    QStringList inputs;
    // Eight inputs: four numbered copies each of a JPEG and a PNG sample.
    for (int i = 0; i < 4; ++i) {
        for (const char* sample : {"images/DSCN0010.jpg", "images/gps-text.png"}) {
            const QString name = QString::number(i) + QLatin1Char('-')
                + QFileInfo(QString::fromLatin1(sample)).fileName();
            inputs << copyData(QString::fromLatin1(sample), m_dir.path(), name);
        }
    }
    Settings& settings = Settings::shared();
    // Set before start: the run must clean every property even while the writer flips this option.
    settings.clearAllProperties = true;
    const qint64 wiped = settings.filesWipedOverTime;

    Recorder recorder;
    auto queue = std::make_shared<CleaningQueue>(&recorder);
    queue->append(inputs);
    queue->start();
    std::atomic<bool> stop = false;
    // Writes the options in a tight loop until the run ends, so ThreadSanitizer catches any read
    // the worker makes.
    std::thread writer([&] {
        for (int n = 0; !stop; ++n) {
            settings.cleaningKeyPaths = {QStringLiteral("Model"), QString::number(n)};
            settings.clearAllProperties = n % 2 == 0;
            settings.clearGPSInfo = n % 3 == 0;
            settings.clearColorProfiles = n % 5 == 0;
            settings.numberOfLogs = n % 7;
            settings.keepLogs = n % 2 == 1;
        }
    });
    queue->waitUntilFinished();
    stop = true;
    writer.join();

    // All eight count as wiped, so the run kept clearAllProperties as it was at start.
    EXPECT_EQ(queue->logInfo().filesWiped(), inputs.size());
    EXPECT_EQ(settings.filesWipedOverTime, wiped);
    for (const QString& input : inputs) {
        const auto exiv2 = testsupport::run(QStringLiteral("exiv2"), {QStringLiteral("-pa"), input});
        EXPECT_FALSE(exiv2.out.contains(QStringLiteral("Model"))) << input.toStdString();
    }
    // Sets fields that TearDown leaves alone back to fixed values.
    settings.clearAllProperties = true;
    settings.clearGPSInfo = false;
    settings.clearColorProfiles = false;
    settings.cleaningKeyPaths.clear();
    settings.numberOfLogs = 10;
    settings.keepLogs = true;
}
