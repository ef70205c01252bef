// The activity-log window over a few runs: a log with a row selected, and a
// search narrowing both lists.

#include "Scene.h"

#include "engine/LogInfo.h"
#include "engine/Settings.h"
#include "logwindow/LoggingDetailViewController.h"
#include "logwindow/LoggingTableView.h"
#include "logwindow/LoggingWindowController.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace {

// Rebuilds the log folder from scratch with four runs, so logs from earlier scenes never show.
// Runs lie 26 hours apart and end a day before now: run 0 is 78 hours earlier than run 3. Run r
// logs 3+r files, except run 3, which logs all 8. Files are taken cyclically from the table,
// starting at index r.
void writeLogs()
{
    const QString folder = Settings::shared().activityLogsFolder().value_or(QString());
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString home = QDir::homePath();
    // Each entry holds sizes before and after cleaning, plus a comma-separated list of removed
    // properties, which may be empty.
    const struct
    {
        const char* name;
        const char* type;
        int before;
        int after;
        const char* removed;
    } files[] = {
        {"Pictures/Holiday/IMG_2041.jpeg", "JPEG image", 64, 12,
         "Make,Model,LensModel,GPSLatitude,GPSLongitude,DateTimeOriginal"},
        {"Pictures/Holiday/IMG_2042.jpeg", "JPEG image", 61, 12, "Make,Model,LensModel,GPSLatitude,GPSLongitude"},
        {"Pictures/Holiday/IMG_2050.HEIC", "HEIF image", 48, 9, "Make,Model,Software,GPSAltitude"},
        {"Pictures/Screenshots/screen-2.png", "PNG image", 6, 6, ""},
        {"Pictures/Screenshots/screen-10.png", "PNG image", 7, 3, "XMP,ICCProfile"},
        {"Documents/Invoice 2024-03.pdf", "PDF document", 9, 0, "Author,Creator,Producer,CreationDate"},
        {"Pictures/Scans/receipt.tiff", "TIFF image", 22, 8, "Artist,HostComputer,Software"},
        {"Pictures/Holiday/IMG_2101.jpeg", "JPEG image", 58, 11, "Make,Model,GPSLatitude,GPSLongitude,UserComment"},
    };
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    for (int run = 0; run < 4; ++run) {
        const QDateTime date = base.addSecs(-3600 * 26 * (3 - run));
        // The fourth argument grows by 8 per run: 140, 148, 156, 164.
        LogInfo log(date, 0, 0, 140 + run * 8, std::nullopt, std::nullopt);
        log.addLog(false, QString(), QString(), QStringLiteral("Clear EXIF Data queue started."), false, false,
                   std::nullopt, 0, 0);
        const int count = run == 3 ? 8 : 3 + run;
        for (int i = 0; i < count; ++i) {
            const auto& f = files[(i + run) % 8];
            const QString removed = QString::fromLatin1(f.removed);
            // The flag after the removed list is true only when that list is non-empty, as for
            // every entry except screen-2.png.
            log.addLog(true, home + QLatin1Char('/') + QString::fromLatin1(f.name), QString::fromLatin1(f.type),
                       removed, true, !removed.isEmpty(), std::nullopt, f.before, f.after);
        }
        log.write(folder + QLatin1Char('/') + log.fileName());
        // Birth times follow the order of writing; spacing keeps them apart.
        QTest::qWait(20);
    }
}

// Shared by the two scenes that need logs: it writes fresh logs, then shows a sized window and
// allows it 100 ms before the scene changes anything.
LoggingWindowController* openWindow()
{
    writeLogs();
    auto* window = new LoggingWindowController;
    window->resize(1040, 600);
    window->show();
    screenshots::settle(100);
    return window;
}

const screenshots::SceneRegistrar selected(QStringLiteral("logwindow-selected"), [] {
    auto* window = openWindow();
    // Selects the second file row of the log on show.
    window->detail()->filesTableView->selectRow(1);
    return window;
});

const screenshots::SceneRegistrar searching(QStringLiteral("logwindow-search"), [] {
    auto* window = openWindow();
    window->showSearch();
    window->searchField->setText(QStringLiteral("jpeg"));
    // The search is run explicitly after the text is set; settle then gives both lists time to
    // update.
    window->search();
    screenshots::settle(150);
    return window;
});

const screenshots::SceneRegistrar empty(QStringLiteral("logwindow-empty"), [] {
    // The folder is removed and not recreated, so the window opens with no logs at all.
    QDir(Settings::shared().activityLogsFolder().value_or(QString())).removeRecursively();
    auto* window = new LoggingWindowController;
    window->resize(1040, 600);
    window->show();
    return window;
});

} // namespace
