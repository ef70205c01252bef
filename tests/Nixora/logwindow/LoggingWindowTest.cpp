// The activity-log window driven through its widgets, over log files written
// into the activity-log folder of a temporary home.

#include "GuiTestSupport.h"

#include "controls/WindowPrompts.h"
#include "engine/CleaningQueue.h"
#include "engine/LogInfo.h"
#include "engine/NotificationCenter.h"
#include "engine/Settings.h"
#include "logwindow/LogRowsModel.h"
#include "logwindow/LoggingDetailViewController.h"
#include "logwindow/LoggingSidebarViewController.h"
#include "logwindow/LoggingTableView.h"
#include "logwindow/LoggingWindowController.h"
#include "logwindow/NSLoggingSidebarOutlineView.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {

// The separator line that ends every log header.
const QString kHeader = QStringLiteral("---------------------------\n");

// The total over time is always 40, which the detail view is expected to show. extra is inserted
// before the separator, for example the backup and output location lines.
QString header(const QString& date, int scanned, int wiped, const QString& extra = QString())
{
    return QStringLiteral("Version: 2\nDate: %1\nFiles Scanned: %2\nFiles Wiped: %3\nTotal Files Wiped Over Time: 40\n")
               .arg(date)
               .arg(scanned)
               .arg(wiped)
        + extra + kHeader;
}

// Log texts of three runs, written oldest first.
const QString kTen = header(QStringLiteral("2024-05-01 10-00-00"), 2, 1)
    + QStringLiteral("2024-05-01 10-00-00: *: : : 0: 0: Clear EXIF Data queue started.\n"
                     "2024-05-01 10-00-01: : /home/u/pics/img10.png: PNG image: 5: 2: Software\n"
                     "2024-05-01 10-00-02: : /home/u/pics/img2.png: PNG image: 7: 7: \n");
// One file row whose metadata text names Author, so a search for "author" matches only this log.
const QString kEleven = header(QStringLiteral("2024-05-01 11-00-00"), 1, 1)
    + QStringLiteral("2024-05-01 11-00-01: : /home/u/doc.pdf: PDF document: 9: 0: Author,Creator\n");
// The newest fixture, used by most cases. It holds a renamed output (a.jpg->a-clean.jpg), two
// identical b.jpeg rows, a row whose metadata text is only spaces, a type without " image", and
// backup and output locations in the header.
const QString kTwelve = header(QStringLiteral("2024-05-01 12-00-00"), 5, 4,
                               QStringLiteral("Backup Location: /home/u/backup\nCustom Output Location: /home/u/out\n"))
    + QStringLiteral("2024-05-01 12-00-00: *: : : 0: 0: Clear EXIF Data queue started.\n"
                     "2024-05-01 12-00-01: : /home/u/a.jpg->a-clean.jpg: JPEG image: 23: 17: Make,Model\n"
                     "2024-05-01 12-00-02: : /home/u/b.jpeg: JPEG image: 4: 30: GPSLatitude\n"
                     "2024-05-01 12-00-03: : /home/u/B.heic: HEIF image: 11: 11:  \n"
                     "2024-05-01 12-00-02: : /home/u/b.jpeg: JPEG image: 4: 30: GPSLatitude\n"
                     "2024-05-01 12-00-04: : /home/u/Scan.tiff: Scan data: 8: 1: Artist\n");

} // namespace

// Drives the log window through its widgets, context menus and hooks over the three fixture logs
// that init writes before each case.
class LoggingWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensWithTheNewestLogShown();
    void searchNarrowsBothListsAndClearingRestoresThem();
    void addedLogDuringASearchListsEveryLog();
    void columnsShowAndSortTheRows();
    void rowDetailFollowsTheSelection();
    void rowMenuRevealsAndDeletesIdenticalRows();
    void exportIsByteIdentical();
    void deletingLogsFromTheSidebar();
    void cleaningRunAppearsAndPrunedLogDisappears();
    void aNameWithALineBreakIsOneRowShownAsItIs();

private:
    // The folder comes from Settings, and the window is expected to read its logs from it.
    QString folder() const { return *Settings::shared().activityLogsFolder(); }
    QString writeLog(const QString& name, const QString& text);
    void openWindow();
    QStringList sidebarNames() const;
    QStringList tableNames() const;

    guitest::IsolatedHome m_home;
    // Owned here so cleanup can destroy the window before the next case deletes and rewrites the
    // log files.
    std::unique_ptr<LoggingWindowController> m_window;
    // These point into the window and are valid only while m_window holds it; openWindow sets
    // them.
    LoggingSidebarViewController* m_sidebar = nullptr;
    LoggingDetailViewController* m_detail = nullptr;
    // The answer the confirm hook gives, switched per case to accept or decline deletions.
    bool m_confirmAnswer = true;
    // Each reveal request is recorded as "file|root".
    QStringList m_revealed;
};

QString LoggingWindowTest::writeLog(const QString& name, const QString& text)
{
    const QString path = folder() + u'/' + name;
    QFile file(path);
    // On failure an empty path is returned; the callers do not check it.
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(text.toUtf8());
    file.close();
    // Birth times a clear step apart, in the order of writing.
    QThread::msleep(15);
    return path;
}

void LoggingWindowTest::init()
{
    // Removing the whole folder means each case starts with exactly the three fixture logs.
    QDir(folder()).removeRecursively();
    // Ten kept logs is more than the fixtures, so nothing is pruned unless a case lowers this
    // number.
    Settings::shared().numberOfLogs = 10;
    m_revealed.clear();
    m_confirmAnswer = true;
    // The prompt hooks are replaced with stubs, so no dialog or file manager opens; cleanup puts
    // the defaults back.
    WindowPrompts::confirm = [this](QWidget*, const QString&, const QString&, const QString&) {
        return m_confirmAnswer;
    };
    WindowPrompts::reveal = [this](const QString& file, const QString& root) { m_revealed << file + u'|' + root; };
    writeLog(QStringLiteral("2024-05-01 10-00-00.log"), kTen);
    writeLog(QStringLiteral("2024-05-01 11-00-00.log"), kEleven);
    writeLog(QStringLiteral("2024-05-01 12-00-00.log"), kTwelve);
}

void LoggingWindowTest::cleanup()
{
    // The window is destroyed before the prompt hooks return to their defaults.
    m_window.reset();
    WindowPrompts::restoreDefaults();
}

void LoggingWindowTest::openWindow()
{
    m_window = std::make_unique<LoggingWindowController>();
    m_window->show();
    // Later clicks use item and row geometry, which needs the window to be laid out and on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_sidebar = m_window->sidebar();
    m_detail = m_window->detail();
}

QStringList LoggingWindowTest::sidebarNames() const
{
    QStringList names;
    // Only the children of the group are collected, so the group header itself never appears in
    // the list.
    const QTreeWidgetItem* group = m_sidebar->sidebarOutlineView->groupItem();
    for (int i = 0; i < group->childCount(); ++i)
        names << group->child(i)->text(0);
    return names;
}

QStringList LoggingWindowTest::tableNames() const
{
    QStringList names;
    // The model's own row order is read, which after a header click is the sorted order.
    for (int row = 0; row < m_detail->model->rowCount(); ++row)
        names << m_detail->model->index(row, LogRowsModel::Name).data().toString();
    return names;
}

void LoggingWindowTest::opensWithTheNewestLogShown()
{
    openWindow();
    QCOMPARE(m_sidebar->sidebarOutlineView->groupItem()->text(0), QStringLiteral("Recent Logs"));
    QCOMPARE(sidebarNames(),
             (QStringList{QStringLiteral("2024-05-01 12-00-00.log"), QStringLiteral("2024-05-01 11-00-00.log"),
                          QStringLiteral("2024-05-01 10-00-00.log")}));
    // Row 0 is the group header, so row 1 is the newest log, which is selected on opening.
    QCOMPARE(m_sidebar->sidebarOutlineView->selectedRow(), 1);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Historical Log 2024-05-01 12-00-00"));
    QCOMPARE(m_detail->dateTextField->text(), QStringLiteral("2024-05-01"));
    QCOMPARE(m_detail->timeTextField->text(), QStringLiteral("12:00:00"));
    QCOMPARE(m_detail->filesScannedTextField->text(), QStringLiteral("5"));
    QCOMPARE(m_detail->filesWipedTextField->text(), QStringLiteral("4"));
    QCOMPARE(m_detail->filesWipedOverTimeTextField->text(), QStringLiteral("40"));
    // Information rows are not shown.
    QCOMPARE(m_detail->model->rowCount(), 5);

    // A click on another log shows it.
    auto* outline = m_sidebar->sidebarOutlineView;
    // Row 3 is the oldest log, below the header and the two newer logs.
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualItemRect(outline->itemAtRow(3)).center());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Historical Log 2024-05-01 10-00-00"));
    // Rows stay in log order, so img10 comes before img2.
    QCOMPARE(tableNames(), (QStringList{QStringLiteral("img10.png"), QStringLiteral("img2.png")}));
    // The group header cannot be selected.
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualItemRect(outline->itemAtRow(0)).center());
    // The click on the header leaves the selection on row 3.
    QCOMPARE(outline->selectedRow(), 3);
}

void LoggingWindowTest::searchNarrowsBothListsAndClearingRestoresThem()
{
    openWindow();
    QCOMPARE(m_window->searchItemIdentifier(), QStringLiteral("search"));
    auto* searchButton = qobject_cast<QToolButton*>(
        m_window->toolbar()->widgetForAction(m_window->toolbar()->actions()[3]));
    QVERIFY(searchButton);
    QTest::mouseClick(searchButton, Qt::LeftButton);
    QCOMPARE(m_window->searchItemIdentifier(), QStringLiteral("search-expanded"));
    // Focus moves to the field after the click is handled, so the check retries until it gets
    // there.
    QTRY_VERIFY(m_window->searchField->hasFocus());

    QTest::keyClicks(m_window->searchField, QStringLiteral("jpeg"));
    QTRY_COMPARE(sidebarNames(), QStringList{QStringLiteral("2024-05-01 12-00-00.log")});
    // File name, type or metadata text, any letter case; identical rows both stay.
    QCOMPARE(tableNames(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpeg"), QStringLiteral("b.jpeg")}));

    // An empty string sends no keys; the field is then cleared by selecting all and pressing
    // Backspace.
    QTest::keyClicks(m_window->searchField, QString());
    m_window->searchField->selectAll();
    QTest::keyClick(m_window->searchField, Qt::Key_Backspace);
    // An empty search brings back all three logs and the five rows, and the search item collapses
    // again.
    QTRY_COMPARE(sidebarNames().size(), 3);
    QCOMPARE(m_detail->model->rowCount(), 5);
    QCOMPARE(m_window->searchItemIdentifier(), QStringLiteral("search"));
}

void LoggingWindowTest::addedLogDuringASearchListsEveryLog()
{
    openWindow();
    m_window->showSearch();
    QTest::keyClicks(m_window->searchField, QStringLiteral("author"));
    // Return applies the search at once, so the sidebar can be checked without retrying.
    QTest::keyClick(m_window->searchField, Qt::Key_Return);
    QCOMPARE(sidebarNames(), QStringList{QStringLiteral("2024-05-01 11-00-00.log")});

    writeLog(QStringLiteral("2024-05-02 09-00-00.log"), header(QStringLiteral("2024-05-02 09-00-00"), 0, 0));
    // The notification carries the new file's name. The sidebar then lists all four logs even
    // though the new one does not match "author", and the search text stays as it was.
    NotificationCenter::shared().post(LogInfo::addedNotification, QStringLiteral("2024-05-02 09-00-00.log"));
    QCOMPARE(sidebarNames().size(), 4);
    QCOMPARE(sidebarNames().first(), QStringLiteral("2024-05-02 09-00-00.log"));
    QCOMPARE(m_window->searchField->text(), QStringLiteral("author"));
    QCOMPARE(m_sidebar->searchText, QStringLiteral("author"));
}

void LoggingWindowTest::columnsShowAndSortTheRows()
{
    openWindow();
    const auto cell = [this](int row, int column) { return m_detail->model->index(row, column).data().toString(); };
    // Log order until a column is clicked; " image" dropped from the type only as a word.
    QCOMPARE(tableNames(),
             (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpeg"), QStringLiteral("B.heic"),
                          QStringLiteral("b.jpeg"), QStringLiteral("Scan.tiff")}));
    // " image" is dropped only as a whole word, so "JPEG image" becomes "JPEG" while "Scan data"
    // is left unchanged.
    QCOMPARE(cell(0, LogRowsModel::Type), QStringLiteral("JPEG"));
    QCOMPARE(cell(4, LogRowsModel::Type), QStringLiteral("Scan data"));
    QCOMPARE(cell(0, LogRowsModel::Before), QStringLiteral("23"));
    QCOMPARE(cell(0, LogRowsModel::After), QStringLiteral("17"));
    QCOMPARE(cell(0, LogRowsModel::Status), QStringLiteral("Make,Model"));
    QVERIFY(!m_detail->model->index(0, LogRowsModel::Name).data(Qt::DecorationRole).value<QIcon>().isNull());

    QHeaderView* header = m_detail->filesTableView->horizontalHeader();
    const auto clickHeader = [header](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                                 header->height() / 2));
    };
    // The first click sorts Before in ascending order, numerically: 4, 4, 8, 11, 23.
    clickHeader(LogRowsModel::Before);
    QStringList before;
    for (int row = 0; row < 5; ++row)
        before << cell(row, LogRowsModel::Before);
    QCOMPARE(before,
             (QStringList{QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("11"),
                          QStringLiteral("23")}));
    // A second click on the same column reverses the order, so 23 comes first.
    clickHeader(LogRowsModel::Before);
    QCOMPARE(cell(0, LogRowsModel::Before), QStringLiteral("23"));

    // Names: case-insensitive, digit runs as numbers (img2 before img10).
    clickHeader(LogRowsModel::Name);
    // The header may start a new column in descending order; a second click makes it ascending.
    if (header->sortIndicatorOrder() != Qt::AscendingOrder)
        clickHeader(LogRowsModel::Name);
    QCOMPARE(tableNames(),
             (QStringList{QStringLiteral("a.jpg"), QStringLiteral("B.heic"), QStringLiteral("b.jpeg"),
                          QStringLiteral("b.jpeg"), QStringLiteral("Scan.tiff")}));
    auto* outline = m_sidebar->sidebarOutlineView;
    // The sort carries over to another log: img2 now comes before img10.
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualItemRect(outline->itemAtRow(3)).center());
    QCOMPARE(tableNames(), (QStringList{QStringLiteral("img2.png"), QStringLiteral("img10.png")}));
}

void LoggingWindowTest::rowDetailFollowsTheSelection()
{
    openWindow();
    // The second pane of the split shows the selected row's details and stays hidden until a row
    // is picked.
    QWidget* rowDetail = m_detail->splitView->widget(1);
    QVERIFY(rowDetail->isHidden());
    const auto clickRow = [this](int row) {
        LoggingTableView* table = m_detail->filesTableView;
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(m_detail->model->index(row, LogRowsModel::Type)).center());
    };
    clickRow(0);
    QVERIFY(!rowDetail->isHidden());
    QCOMPARE(m_detail->logLinDetailLabel->text(), QStringLiteral("File: a.jpg"));
    QCOMPARE(m_detail->logLinDetail->toPlainText(), QStringLiteral("Metadata Wiped: Make,Model"));
    // Metadata text of spaces only: the file line and no detail text.
    clickRow(2);
    QCOMPARE(m_detail->logLinDetailLabel->text(), QStringLiteral("File: B.heic"));
    QCOMPARE(m_detail->logLinDetail->toPlainText(), QString());
}

void LoggingWindowTest::rowMenuRevealsAndDeletesIdenticalRows()
{
    openWindow();
    LoggingTableView* table = m_detail->filesTableView;
    // Sends a real context-menu event, then fetches the menu built for that point and hides it.
    // Its actions can still be triggered directly.
    const auto openMenu = [table](const QPoint& pos) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, table->viewport()->mapToGlobal(pos));
        QCoreApplication::sendEvent(table->viewport(), &event);
        QMenu* menu = table->menuForPosition(pos);
        menu->hide();
        return menu;
    };
    const auto rowPoint = [this, table](int row) {
        return table->visualRect(m_detail->model->index(row, LogRowsModel::Status)).center();
    };
    // Returns false when no action has that exact text, so a renamed menu item makes the QVERIFY
    // fail.
    const auto trigger = [](QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                action->trigger();
                return true;
            }
        }
        return false;
    };

    // Below the last row: an empty menu.
    QVERIFY(openMenu(QPoint(10, table->viewport()->height() - 4))->isEmpty());
    QCOMPARE(table->menuRowIndex, -1);

    QMenu* menu = openMenu(rowPoint(0));
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(texts,
             (QStringList{QStringLiteral("Show Output File in File Manager"),
                          QStringLiteral("Show Input File in File Manager"), QStringLiteral("-"),
                          QStringLiteral("Show Backup File in File Manager"), QStringLiteral("-"),
                          QStringLiteral("Delete")}));
    QVERIFY(trigger(menu, QStringLiteral("Show Output File in File Manager")));
    QVERIFY(trigger(menu, QStringLiteral("Show Input File in File Manager")));
    QVERIFY(trigger(menu, QStringLiteral("Show Backup File in File Manager")));
    // The output is the custom output folder plus the renamed name, the input is the original
    // path, and the backup is the backup folder plus the output name. Each entry is paired with
    // the folder that holds it.
    QCOMPARE(m_revealed,
             (QStringList{QStringLiteral("/home/u/out/a-clean.jpg|/home/u/out"),
                          QStringLiteral("/home/u/a.jpg|/home/u"),
                          QStringLiteral("/home/u/backup/a-clean.jpg|/home/u/backup")}));

    // Deleting one of two identical rows removes both, from the table and the file.
    menu = openMenu(rowPoint(1));
    QVERIFY(trigger(menu, QStringLiteral("Delete")));
    QCOMPARE(tableNames(),
             (QStringList{QStringLiteral("a.jpg"), QStringLiteral("B.heic"), QStringLiteral("Scan.tiff")}));
    QFile file(folder() + QStringLiteral("/2024-05-01 12-00-00.log"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY(!text.contains(QStringLiteral("b.jpeg")));
    // The other rows, including the queue-started information row, are left in the file.
    QVERIFY(text.contains(QStringLiteral("a.jpg->a-clean.jpg")) && text.contains(QStringLiteral("queue started")));

    // Without an output folder the one reveal item shows the input.
    auto* outline = m_sidebar->sidebarOutlineView;
    // Rows count from the header at 0, so childCount is the last child, the oldest log. Its header
    // has no backup or output location.
    outline->selectRow(outline->groupItem()->childCount());
    menu = openMenu(rowPoint(0));
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Show in File Manager"));
    // Three entries in all, instead of the six shown when the log has an output folder.
    QCOMPARE(menu->actions().size(), 3);
}

void LoggingWindowTest::exportIsByteIdentical()
{
    openWindow();
    const QString target = m_home.path(QStringLiteral("exported.log"));
    QString proposed;
    // The stub records the proposed name and answers with a path under the temporary home.
    WindowPrompts::chooseSaveFile = [&](QWidget*, const QString& name) {
        proposed = name;
        return std::optional<QString>(target);
    };
    m_window->exportAction->trigger();
    // The proposed name is the window title plus ".log".
    QCOMPARE(proposed, QStringLiteral("Historical Log 2024-05-01 12-00-00.log"));
    QFile original(folder() + QStringLiteral("/2024-05-01 12-00-00.log"));
    QFile copy(target);
    QVERIFY(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
    // The export must be a byte-for-byte copy, not a rewrite of the parsed log.
    QCOMPARE(copy.readAll(), original.readAll());
}

void LoggingWindowTest::deletingLogsFromTheSidebar()
{
    openWindow();
    // With the confirmation declined, nothing is deleted.
    m_confirmAnswer = false;
    m_window->deleteAction->trigger();
    QCOMPARE(sidebarNames().size(), 3);

    m_confirmAnswer = true;
    m_window->deleteAction->trigger();
    QVERIFY(!QFileInfo::exists(folder() + QStringLiteral("/2024-05-01 12-00-00.log")));
    QCOMPARE(sidebarNames().size(), 2);
    // After the newest log is deleted, the next one moves into row 1 and is selected.
    QCOMPARE(m_sidebar->sidebarOutlineView->selectedRow(), 1);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Historical Log 2024-05-01 11-00-00"));

    // Two more deletions empty the list, and the detail view falls back to its placeholders.
    m_window->deleteAction->trigger();
    m_window->deleteAction->trigger();
    QVERIFY(sidebarNames().isEmpty());
    QCOMPARE(m_detail->dateTextField->text(), QStringLiteral("No log selected."));
    QCOMPARE(m_detail->timeTextField->text(), QStringLiteral("No log selected."));
    QCOMPARE(m_detail->filesScannedTextField->text(), QStringLiteral("0"));
    // The title keeps its prefix with an empty log name.
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Historical Log "));
    QCOMPARE(m_detail->model->rowCount(), 0);
}

void LoggingWindowTest::cleaningRunAppearsAndPrunedLogDisappears()
{
    openWindow();
    QTemporaryDir work;
    const QString image = work.filePath(QStringLiteral("photo.jpg"));
    QVERIFY(QFile::copy(guitest::dataPath(QStringLiteral("images/Canon_40D.jpg")), image));
    // QFile::copy carries over the source's permissions; making the copy owner-writable lets the
    // cleaning run change it.
    QFile::setPermissions(image, QFile::ReadOwner | QFile::WriteOwner);
    // Three logs are kept: the run's new log pushes out the oldest one.
    Settings::shared().numberOfLogs = 3;

    // The run completes before the checks, but the sidebar learns of the new log later, hence the
    // retrying check below.
    CleaningQueue queue;
    queue.append({image});
    queue.start();
    queue.waitUntilFinished();

    // With three logs kept, the run's new log pushes out the oldest fixture, from the list and
    // from the disk.
    QTRY_VERIFY(!sidebarNames().contains(QStringLiteral("2024-05-01 10-00-00.log")));
    QCOMPARE(sidebarNames().size(), 3);
    QVERIFY(!QFileInfo::exists(folder() + QStringLiteral("/2024-05-01 10-00-00.log")));
    const QString newest = sidebarNames().first();
    QVERIFY(newest != QStringLiteral("2024-05-01 12-00-00.log"));
    // The selected log stays selected; the new run's row is there when it is picked.
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Historical Log 2024-05-01 12-00-00"));
    auto* outline = m_sidebar->sidebarOutlineView;
    // Row 1 is now the run's new log, and its one row is the copied photo.
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualItemRect(outline->itemAtRow(1)).center());
    QCOMPARE(tableNames(), QStringList{QStringLiteral("photo.jpg")});
}

QTEST_MAIN(LoggingWindowTest)
// A file name may hold a line break (or markup): it stays one row, shown
// with the break made visible, and its tool tip is never rendered as markup.
void LoggingWindowTest::aNameWithALineBreakIsOneRowShownAsItIs()
{
    // The name holds markup and a line break followed by text that looks like another log line.
    const QString name = QStringLiteral("/home/<i>u/a.jpg\n2024-05-01 12-00-09: : forged.jpg");
    LogInfo log(QDateTime(QDate(2024, 5, 3), QTime(9, 0)), 0, 0, 0, std::nullopt, std::nullopt, 2);
    log.addLog(true, name, QStringLiteral("JPEG image"), QStringLiteral("Make"), true, true, std::nullopt, 2, 1);
    // The pause gives this log a birth time after the fixtures, so it comes first in the sidebar.
    QThread::msleep(15);
    QVERIFY(log.write(folder() + u'/' + log.fileName()));
    openWindow();
    QCOMPARE(sidebarNames().first(), log.fileName());
    // The whole name, up to and including the text that looks like a log line, stays in one row.
    // The break is shown as a literal backslash and n.
    QCOMPARE(tableNames(), QStringList{QStringLiteral("a.jpg\\n2024-05-01 12-00-09: : forged.jpg")});
    const QString tip = m_detail->model->index(0, LogRowsModel::Name).data(Qt::ToolTipRole).toString();
    // In the tool tip the angle brackets appear as entities, so they are never read as markup.
    QVERIFY2(tip.contains(QStringLiteral("/home/&lt;i&gt;u/a.jpg\\n2024")), qPrintable(tip));
    LoggingTableView* table = m_detail->filesTableView;
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(m_detail->model->index(0, LogRowsModel::Type)).center());
    QCOMPARE(m_detail->logLinDetailLabel->text(), QStringLiteral("File: a.jpg\\n2024-05-01 12-00-09: : forged.jpg"));
    // The label is set to plain text, so the name is shown as it is.
    QCOMPARE(m_detail->logLinDetailLabel->textFormat(), Qt::PlainText);
}

#include "LoggingWindowTest.moc"
