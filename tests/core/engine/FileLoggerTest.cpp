/*
 * Checks the file logger end to end: which log file a launch creates and which older logs it
 * prunes, the line layout and level filtering when lines come through the Logger front end, the
 * escaping of control characters, switching keepLogs while running, and whole lines under
 * concurrent writers. Tests that change the shared keepLogs setting or the logging factory hold a
 * SettingsGuard, so the next test starts from the values found before. Standard output is captured
 * around each logger construction because the logger announces its file location there.
 */
#include "engine/FileLogger.h"

#include "diagnostics/Logger.h"
#include "diagnostics/LoggingSystem.h"
#include "engine/Settings.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

using testsupport::readAll;
using testsupport::writeAll;

namespace {

// Launch time shared by the tests; with no time spec it is local time, and the expected name
// Nixora_LOG_2024_05_01_10_11_12.log is built from its fields.
const QDateTime launch(QDate(2024, 5, 1), QTime(10, 11, 12));

// Old log files with distinct creation times, oldest first.
void makeOldLogs(const QDir& dir, int count)
{
    // For count 5 the names run from 2020_01_01 to 2020_01_05; the "0%1" pattern gives two-digit
    // days only for counts up to nine.
    for (int i = 0; i < count; ++i) {
        writeAll(dir.filePath(QStringLiteral("Nixora_LOG_2020_01_0%1_00_00_00.log").arg(i + 1)), "old\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

QStringList names(const QDir& dir)
{
    // Files only, sorted by name, so the folder made in the test never appears here and the
    // expected lists are in name order, upper-case letters before lower-case.
    return dir.entryList(QDir::Files, QDir::Name);
}

// Restores keepLogs and the logger factory after a test.
struct SettingsGuard
{
    bool keepLogs = Settings::shared().keepLogs;
    ~SettingsGuard()
    {
        Settings::shared().keepLogs = keepLogs;
        // Clears any factory a test installed, so later Logger objects do not write through a
        // handler whose folder is already gone.
        LoggingSystem::bootstrap(nullptr);
    }
};

} // namespace

TEST(FileLoggerTest, LaunchCreatesItsFileAndKeepsTheThreeNewest)
{
    SettingsGuard guard;
    // Both settings prune to three logs; they differ only in whether the launch's own file is one
    // of them.
    for (const bool keepLogs : {true, false}) {
        SCOPED_TRACE(keepLogs);
        Settings::shared().keepLogs = keepLogs;
        QTemporaryDir tmp;
        const QDir dir(tmp.path());
        makeOldLogs(dir, 5);
        writeAll(dir.filePath(QStringLiteral("notes.LOG")), "mine\n");
        writeAll(dir.filePath(QStringLiteral("README")), "mine\n");
        dir.mkdir(QStringLiteral("Acitivty Logs"));

        testing::internal::CaptureStdout();
        const FileLogger logger(tmp.path(), launch);
        const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());

        const QString file = tmp.filePath(QStringLiteral("Nixora_LOG_2024_05_01_10_11_12.log"));
        // The location is set even when keepLogs is off and no file is written.
        EXPECT_EQ(logger.fileURL(), file);
        EXPECT_EQ(out, QStringLiteral("-> LOG FILE: ") + file + QLatin1Char('\n'));
        QStringList expected = {QStringLiteral("Nixora_LOG_2020_01_04_00_00_00.log"),
                                QStringLiteral("Nixora_LOG_2020_01_05_00_00_00.log"), QStringLiteral("README"),
                                QStringLiteral("notes.LOG")};
        // With keepLogs on, the new file takes one of the three places, leaving 04 and 05 of the
        // old logs; with it off, 03, 04 and 05 remain. notes.LOG and README survive either way,
        // and so does the folder, checked apart because names() lists files only.
        if (keepLogs)
            expected.insert(2, QStringLiteral("Nixora_LOG_2024_05_01_10_11_12.log"));
        else
            expected.insert(0, QStringLiteral("Nixora_LOG_2020_01_03_00_00_00.log"));
        EXPECT_EQ(names(dir), expected);
        EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Acitivty Logs"))).isDir());
    }
}

TEST(FileLoggerTest, WithoutAFolderThereIsNoFileAndNoLocationLine)
{
    testing::internal::CaptureStdout();
    // Without a folder nothing is created and fileURL stays empty, yet the line still reaches
    // standard output.
    FileLogger logger(std::nullopt, launch);
    logger.log(LogLevel::Info, QStringLiteral("MainUI"), {}, QStringLiteral("n/a"), QStringLiteral("hello"));
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
    EXPECT_EQ(logger.fileURL(), std::nullopt);
    EXPECT_TRUE(out.startsWith(QStringLiteral("[info][")));
    EXPECT_TRUE(out.endsWith(QStringLiteral("] MainUI : hello\n")));
}

TEST(FileLoggerTest, LevelsAndLineFormatThroughTheFrontEnd)
{
    SettingsGuard guard;
    Settings::shared().keepLogs = true;
    QTemporaryDir tmp;
    testing::internal::CaptureStdout();
    FileLogger handler(tmp.path(), launch);
    // Each Logger gets a copy of this handler from the factory, so the copy must share the
    // handler's file and keepLogs state for the checks below to hold.
    LoggingSystem::bootstrap([&](const QString&) { return std::make_unique<FileLogger>(handler); });
    const Logger logger(QStringLiteral("CleaningQueue"));
    // Trace is below the level shown, so this line reaches neither the file nor standard output.
    logger.trace(QStringLiteral("not shown"));
    logger.debug(QStringLiteral("-> Clear EXIF Data queue started."));
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());

    const QString file = QString::fromUtf8(readAll(*handler.fileURL()));
    const QRegularExpression line(
        QStringLiteral("^\\[debug\\]\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\]\\[(\\d+)\\] CleaningQueue : "
                       "-> Clear EXIF Data queue started\\.\\n$"));
    const auto match = line.match(file);
    ASSERT_TRUE(match.hasMatch()) << file.toStdString();
    // The bracketed number is the kernel thread id of the logging thread, here the test's own.
    EXPECT_EQ(match.captured(1).toLongLong(), static_cast<qint64>(::syscall(SYS_gettid)));
    // While keepLogs is on, the same text also goes to standard output, after the location line.
    EXPECT_TRUE(out.endsWith(file)) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("not shown")));

    // Only the last path component of the source is printed: "a/b/MetaFileImage" becomes
    // "MetaFileImage".
    EXPECT_EQ(FileLogger::formatLine(LogLevel::Warning, QStringLiteral("T"), 42, QStringLiteral("a/b/MetaFileImage"),
                                     QStringLiteral("m")),
              QStringLiteral("[warning][T][42] MetaFileImage : m"));
    // Control characters from outside text never break a line.
    EXPECT_EQ(FileLogger::formatLine(LogLevel::Error, QStringLiteral("T"), 42, QStringLiteral("X"),
                                     QStringLiteral("-> /in/a\r\n[info][T][1] X : forged") + QChar(0x2028)
                                         + QChar(0x85)),
              QStringLiteral("[error][T][42] X : -> /in/a\\r\\n[info][T][1] X : forged\\u2028\\x85"));

    // Lines go to standard output only while keepLogs is off, and a file
    // removed meanwhile is not made again. The owner of the settings passes
    // a change on to the handler (and its copies).
    handler.setKeepLogs(false);
    // keepLogs is now off, so "second" appears on standard output while the file keeps exactly its
    // earlier text.
    testing::internal::CaptureStdout();
    logger.info(QStringLiteral("second"));
    EXPECT_TRUE(QString::fromStdString(testing::internal::GetCapturedStdout()).contains(QStringLiteral("second")));
    EXPECT_EQ(QString::fromUtf8(readAll(*handler.fileURL())), file);
    handler.setKeepLogs(true);
    // The file is removed while the handler still holds its path; the next line must not bring it
    // back.
    QFile::remove(*handler.fileURL());
    testing::internal::CaptureStdout();
    logger.info(QStringLiteral("third"));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(QFileInfo::exists(*handler.fileURL()));
}

TEST(FileLoggerTest, LinesFromSeveralThreadsLandWhole)
{
    SettingsGuard guard;
    Settings::shared().keepLogs = true;
    QTemporaryDir tmp;
    testing::internal::CaptureStdout();
    FileLogger handler(tmp.path(), launch);
    const QString payload(300, QLatin1Char('x'));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&handler, &payload, t] {
            for (int i = 0; i < 100; ++i)
                handler.log(LogLevel::Info, QStringLiteral("T%1").arg(t), {}, QString(), payload);
        });
    }
    for (auto& thread : threads)
        thread.join();
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());

    // Each line must be one intact record: level, bracketed time, thread id, one of the labels T0
    // to T3 and all 300 x's.
    const QRegularExpression whole(QStringLiteral("^\\[info\\]\\[[^]]+\\]\\[\\d+\\] T\\d : x{300}$"));
    for (const QString& text : {QString::fromUtf8(readAll(*handler.fileURL())), out}) {
        QStringList lines = text.split(QLatin1Char('\n'));
        // The text must end in a line feed, which leaves one empty piece after the split.
        ASSERT_EQ(lines.takeLast(), QString());
        // Only standard output carries the location line; dropping it leaves 4 threads times 100
        // lines, 400.
        lines.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("-> LOG FILE: ")); });
        ASSERT_EQ(lines.size(), 400);
        for (const QString& l : lines)
            ASSERT_TRUE(whole.match(l).hasMatch()) << l.toStdString();
    }
}
