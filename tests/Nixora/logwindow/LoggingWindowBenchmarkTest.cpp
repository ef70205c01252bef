// Prints how long the activity-log window takes to show its first rows over
// a folder of generated logs, and how long a search over all of them takes.
// A figure to read, not a pass/fail limit: it runs only when
// NIXORA_BENCHMARK is set (scripts/benchmark-logwindow).

#include "GuiTestSupport.h"

#include "engine/LogInfo.h"
#include "engine/Settings.h"
#include "logwindow/LogRowsModel.h"
#include "logwindow/LoggingDetailViewController.h"
#include "logwindow/LoggingSidebarViewController.h"
#include "logwindow/LoggingWindowController.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTest>

// A single benchmark case that fills the activity-log folder with generated logs and then times
// the log window.
class LoggingWindowBenchmarkTest : public QObject
{
    Q_OBJECT

private slots:
    // Writes the logs, then measures the first display and a search, and prints both times.
    void firstRowsOverManyLogs();

private:
    // A separate home for the run, so the generated logs are not mixed in with any other logs.
    guitest::IsolatedHome m_home;
};

void LoggingWindowBenchmarkTest::firstRowsOverManyLogs()
{
    if (!qEnvironmentVariableIsSet("NIXORA_BENCHMARK"))
        QSKIP("set NIXORA_BENCHMARK to run");
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so those
    // cases, and zero or negative values, fall back to 5000.
    const int count = qEnvironmentVariableIntValue("NIXORA_BENCHMARK_LOGS") > 0
        ? qEnvironmentVariableIntValue("NIXORA_BENCHMARK_LOGS")
        : 5000;
    const QString folder = *Settings::shared().activityLogsFolder();
    const QDateTime start = QDateTime(QDate(2020, 1, 1), QTime(8, 0));
    for (int i = 0; i < count; ++i) {
        // The logs are ten minutes apart, so log 3 is dated 08:30 on the start day.
        const QDateTime date = start.addSecs(i * 600);
        LogInfo log(date, 0, 0, i * 20, std::nullopt, std::nullopt);
        log.addLog(false, QString(), QString(), QStringLiteral("Clear EXIF Data queue started."), false, false,
                   std::nullopt, 0, 0);
        // Each log gets twenty file rows after its queue-started row, which is why the detail
        // table is expected to hold 20 rows.
        for (int f = 0; f < 20; ++f)
            log.addLog(true, QStringLiteral("/home/user/Pictures/run%1/IMG_%2.jpg").arg(i).arg(f),
                       QStringLiteral("JPEG image"), QStringLiteral("Make,Model,LensModel,GPSLatitude,GPSLongitude"),
                       true, true, std::nullopt, 60, 12);
        QFile file(folder + u'/' + log.fileName());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(log.text().toUtf8());
    }

    // The first timing covers building the window, showing it, and one pass of the event loop.
    QElapsedTimer timer;
    timer.start();
    LoggingWindowController window;
    window.show();
    QCoreApplication::processEvents();
    const qint64 firstRows = timer.elapsed();
    // Every generated log must be listed in the sidebar, not just the first screenful.
    QCOMPARE(window.sidebar()->fullLogUrls.size(), count);
    QCOMPARE(window.detail()->model->rowCount(), 20);

    timer.restart();
    window.showSearch();
    // "run4999/" matches only the paths of run 4999. With the default 5000 logs that is exactly
    // one log; with fewer logs nothing matches, but every log is still searched.
    window.searchField->setText(QStringLiteral("run4999/"));
    window.search();
    const qint64 search = timer.elapsed();

    // The times are only printed; there is no limit on them.
    QTextStream(stdout) << "logs: " << count << "\nfirst rows shown after: " << firstRows
                        << " ms\nsearch over every log: " << search << " ms\n";
}

QTEST_MAIN(LoggingWindowBenchmarkTest)
#include "LoggingWindowBenchmarkTest.moc"
