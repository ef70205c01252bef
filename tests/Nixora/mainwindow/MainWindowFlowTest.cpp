/*
 * Drives the whole main window end to end. Sample files are copied into a fresh temporary
 * directory for each test, then either dropped on the window's drop view or handed to the
 * controller, and each real cleaning run is awaited through the controller's runStarted and
 * runFinished signals. Results are checked on the view's texts and progress, on the queue's
 * activity log, and by running exiftool on the cleaned copies as an independent check that tags
 * are gone. Several tests hook runStarted to act while a run is going on: adding files, deleting
 * the window or cancelling. Others check the static result texts, the command-line parsing and the
 * error alert for unsupported files.
 */
#include "GuiTestSupport.h"

#include "app/AppDelegate.h"
#include "app/LaunchRequest.h"
#include "controls/RoundedButton.h"
#include "engine/CleaningQueue.h"
#include "engine/LogInfo.h"
#include "engine/Settings.h"
#include "mainwindow/DragDropView.h"
#include "mainwindow/DrapDropViewController.h"
#include "mainwindow/MainWindow.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The upper bound for every wait on a run to finish, in milliseconds.
constexpr int runTimeoutMs = 60000;

// A drag-enter followed by a drop of the same stack-owned data, both delivered synchronously.
void sendDrop(QWidget* view, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &drop);
}

// What exiftool still finds of the identifying tags the samples carry.
QString identifyingTags(const QString& path)
{
    // -s3 prints bare values only, so empty output means none of the five tags is left.
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"),
                   {QStringLiteral("-s3"), QStringLiteral("-Make"), QStringLiteral("-Model"),
                    QStringLiteral("-GPSLatitude"), QStringLiteral("-DateTimeOriginal"), QStringLiteral("-Software"),
                    path});
    // A timeout, or a start that failed, returns a non-empty message, so a hung or missing
    // exiftool fails the empty-output checks instead of passing them.
    if (!exiftool.waitForFinished(30000))
        return QStringLiteral("exiftool did not finish");
    return QString::fromUtf8(exiftool.readAllStandardOutput()).trimmed();
}

// What exiftool still finds of a PDF's document properties.
QString documentTags(const QString& path)
{
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"),
                   {QStringLiteral("-s3"), QStringLiteral("-XMP:all"), QStringLiteral("-PDF:CreateDate"), path});
    if (!exiftool.waitForFinished(30000))
        return QStringLiteral("exiftool did not finish");
    return QString::fromUtf8(exiftool.readAllStandardOutput()).trimmed();
}

// The files the run's activity log shows.
QStringList loggedFiles(const DrapDropViewController& controller)
{
    QStringList files;
    // Only rows flagged visible count, and they keep the order of the log.
    for (const LogInfoRow& row : controller.cleaningQueue()->logInfo().logs()) {
        if (row.visible)
            files << row.filename;
    }
    return files;
}

} // namespace

// The main window driven through its drop view and controller, with real
// cleaning runs on copies of the sample images.
class MainWindowFlowTest : public QObject
{
    Q_OBJECT

    guitest::IsolatedHome m_home;
    // Held through a pointer so that init() can swap in a new directory before each test, which
    // deletes the previous one.
    std::unique_ptr<QTemporaryDir> m_files;

    // A name containing '/' is taken relative to the data root, otherwise from images/; the copy
    // is named as, or the source's base name when as is empty. E.g. sample("DSCN0010.jpg") copies
    // images/DSCN0010.jpg to <tmp>/DSCN0010.jpg.
    QUrl sample(const QString& name, const QString& as = QString())
    {
        const QString target = m_files->filePath(as.isEmpty() ? QFileInfo(name).fileName() : as);
        // QFile::copy fails if the target already exists; the per-test directory keeps targets
        // unique unless a test reuses the same name.
        QFile::copy(guitest::dataPath(name.contains(QLatin1Char('/')) ? name : QStringLiteral("images/") + name),
                    target);
        // The copy is set to owner read/write, whatever the permissions of the source were.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return QUrl::fromLocalFile(target);
    }

private slots:
    void initTestCase()
    {
        // No session bus: runs must complete without a notification service.
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                QFile::encodeName(QStringLiteral("unix:path=") + m_home.path(QStringLiteral("no-bus"))));
        Settings::setDomain(Settings::applicationDomain());
    }

    void init() { m_files = std::make_unique<QTemporaryDir>(); }

    void dropCleansSupportedFilesInOneRun()
    {
        const QUrl nikon = sample(QStringLiteral("DSCN0010.jpg"));
        const QUrl canon = sample(QStringLiteral("Canon_40D.jpg"));
        const QUrl text = QUrl::fromLocalFile(m_files->filePath(QStringLiteral("notes.txt")));
        QFile notes(text.toLocalFile());
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not an image\n");
        notes.close();
        // Checks first that the sample really carries tags; otherwise the empty result after the
        // run would prove nothing.
        QVERIFY(!identifyingTags(nikon.toLocalFile()).isEmpty());

        MainWindow window;
        window.show();
        DragDropView* view = window.dragDropView();
        DrapDropViewController* controller = window.controller();
        QSignalSpy started(controller, &DrapDropViewController::runStarted);
        QSignalSpy finished(controller, &DrapDropViewController::runFinished);
        QSignalSpy notified(controller, &DrapDropViewController::notificationFinished);
        // Starts at true so that the check below fails if runStarted never fires; the slot records
        // acceptDrops at the moment the run starts.
        bool dropsDuringRun = true;
        connect(controller, &DrapDropViewController::runStarted, this, [&] { dropsDuringRun = view->acceptDrops(); });

        // The text file sits between two images, so the filter has to drop it from the middle of
        // the list.
        sendDrop(view, {nikon, text, canon});
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, runTimeoutMs);

        QCOMPARE(started.count(), 1);
        QVERIFY(!dropsDuringRun);
        // Two in the first count and none in the second; the text file is counted in neither.
        QCOMPARE(finished.first(), (QList<QVariant>{2, 0}));
        QCOMPARE(view->titleText()->text(), QStringLiteral("Success!"));
        QCOMPARE(view->status(), QStringLiteral("2 files successfully wiped"));
        QCOMPARE(view->progressTotal(), 2);
        QVERIFY(view->isSuccess());
        QVERIFY(view->acceptDrops());
        QVERIFY(view->openActivityLogButton()->isVisible());
        QVERIFY(controller->allFileUrls().isEmpty());
        QCOMPARE(identifyingTags(nikon.toLocalFile()), QString());
        QCOMPARE(identifyingTags(canon.toLocalFile()), QString());
        // 13 is the length of "not an image\n", so the text file was left untouched.
        QCOMPARE(QFile(text.toLocalFile()).size(), qint64(13));

        // The notification finishes after the run and carries false here.
        QTRY_COMPARE(notified.count(), 1);
        QCOMPARE(notified.first().first().toBool(), false);
    }

    void droppedPdfIsCleanedAndLogged()
    {
        const QUrl pdf = sample(QStringLiteral("documents/output_with_metadata_pymupdf.pdf"),
                                QStringLiteral("paper.pdf"));
        QVERIFY(!documentTags(pdf.toLocalFile()).isEmpty());

        MainWindow window;
        window.show();
        QSignalSpy finished(window.controller(), &DrapDropViewController::runFinished);
        sendDrop(window.dragDropView(), {pdf});
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, runTimeoutMs);

        QCOMPARE(finished.first(), (QList<QVariant>{1, 0}));
        QCOMPARE(window.dragDropView()->status(), QStringLiteral("1 file successfully wiped"));
        QCOMPARE(documentTags(pdf.toLocalFile()), QString());
        // The log holds exactly one visible row, the cleaned PDF's path.
        QCOMPARE(loggedFiles(*window.controller()), QStringList{pdf.toLocalFile()});
    }

    // A Word document loses its author and company (exiftool as the oracle) and is logged.
    void droppedWordDocumentIsCleanedAndLogged()
    {
        const QUrl docx = sample(QStringLiteral("documents/report.docx"), QStringLiteral("report.docx"));
        const auto authorAndCompany = [](const QString& path) {
            QProcess exiftool;
            exiftool.start(QStringLiteral("exiftool"),
                           {QStringLiteral("-s3"), QStringLiteral("-Creator"), QStringLiteral("-Company"), path});
            // Empty output after the run means both properties are gone.
            exiftool.waitForFinished(30000);
            return QString::fromUtf8(exiftool.readAllStandardOutput()).trimmed();
        };
        QVERIFY(!authorAndCompany(docx.toLocalFile()).isEmpty());

        MainWindow window;
        window.show();
        QSignalSpy finished(window.controller(), &DrapDropViewController::runFinished);
        sendDrop(window.dragDropView(), {docx});
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, runTimeoutMs);

        QCOMPARE(finished.first(), (QList<QVariant>{1, 0}));
        QCOMPARE(window.dragDropView()->status(), QStringLiteral("1 file successfully wiped"));
        QCOMPARE(authorAndCompany(docx.toLocalFile()), QString());
        QCOMPARE(loggedFiles(*window.controller()), QStringList{docx.toLocalFile()});
    }

    // The file manager's "Clean metadata with Nixora" on a PDF: a run, not the "Error" sheet.
    void fileManagerActionCleansAPdf()
    {
        const QUrl pdf = sample(QStringLiteral("documents/output_with_metadata_pymupdf.pdf"),
                                QStringLiteral("paper.pdf"));
        MainWindow window;
        AppDelegate delegate;
        // The callback forwards the request's files to the controller, the same entry point that
        // external opens use.
        delegate.setMainWindow(&window, [&window](const QList<QUrl>& files, bool autoStart) {
            window.controller()->openExternalFiles(files, autoStart);
        });
        QSignalSpy finished(window.controller(), &DrapDropViewController::runFinished);
        LaunchRequest request;
        request.files = QStringList{pdf.toLocalFile()};
        // Marked as coming from the context menu; the run must finish without the controller's
        // error alert.
        request.fromContextMenu = true;
        delegate.handleRequest(request);

        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, runTimeoutMs);
        QVERIFY(!window.controller()->errorAlert());
        QCOMPARE(finished.first(), (QList<QVariant>{1, 0}));
        QCOMPARE(documentTags(pdf.toLocalFile()), QString());
        QCOMPARE(loggedFiles(*window.controller()), QStringList{pdf.toLocalFile()});
    }

    void filesHandedInDuringARunJoinIt()
    {
        const QUrl first = sample(QStringLiteral("Canon_40D.jpg"), QStringLiteral("one.jpg"));
        const QUrl second = sample(QStringLiteral("Canon_40D.jpg"), QStringLiteral("two.jpg"));
        const QUrl late = sample(QStringLiteral("DSCN0010.jpg"), QStringLiteral("late.jpg"));

        MainWindow window;
        window.show();
        DrapDropViewController* controller = window.controller();
        QSignalSpy started(controller, &DrapDropViewController::runStarted);
        QSignalSpy finished(controller, &DrapDropViewController::runFinished);
        int totalAfterAppend = 0;
        // The worker waits while the start is handled, so the run is surely still going.
        connect(controller, &DrapDropViewController::runStarted, this, [&] {
            QVERIFY(controller->isRunning());
            QVERIFY(controller->openExternalFiles({late}, true));
            // Two files at the start plus the late one gives 3, checked while the run is still
            // going.
            totalAfterAppend = controller->cleaningQueue()->total();
        });

        QVERIFY(controller->openExternalFiles({first, second}, true));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, runTimeoutMs);

        QCOMPARE(started.count(), 1);
        QCOMPARE(totalAfterAppend, 3);
        // Progress total and current are both 3, so the late file was cleaned in the same run,
        // which is also why there is only one start.
        QCOMPARE(window.dragDropView()->progressTotal(), 3);
        QCOMPARE(window.dragDropView()->progressCurrent(), 3);
        QCOMPARE(window.dragDropView()->status(), QStringLiteral("3 files successfully wiped"));
        QCOMPARE(identifyingTags(late.toLocalFile()), QString());
    }

    // Only the controller sets the texts of a drop: the run's texts come at
    // once, and nothing handed in during the run (taken or rejected) shows
    // any other text over them.
    void dropShowsTheRunsTextsOnly()
    {
        const QUrl first = sample(QStringLiteral("Canon_40D.jpg"), QStringLiteral("one.jpg"));
        const QUrl late = sample(QStringLiteral("DSCN0010.jpg"), QStringLiteral("late.jpg"));
        const QUrl text = QUrl::fromLocalFile(m_files->filePath(QStringLiteral("notes.txt")));
        QFile notes(text.toLocalFile());
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();

        MainWindow window;
        window.show();
        DragDropView* view = window.dragDropView();
        DrapDropViewController* controller = window.controller();
        QSignalSpy finished(controller, &DrapDropViewController::runFinished);
        QList<QPair<QString, QString>> shown;
        // Records every title/status pair the view shows, in order.
        connect(view, &DragDropView::statusChanged, this, [&](const QString& title, const QString& status) {
            shown.append({title, status});
        });
        connect(controller, &DrapDropViewController::runStarted, this, [&] {
            // The text file is refused while the run is going and the late image is taken; neither
            // may put up its own text.
            QVERIFY(!view->openFiles({text}));
            QVERIFY(view->openFiles({late}));
        });

        sendDrop(view, {first});
        // The drag's own line, then the drop's one text.
        const QList<QPair<QString, QString>> atDrop = {{DragDropView::defaultTitle(), DragDropView::defaultStatus()},
                                                       {DrapDropViewController::runningTitle(),
                                                        DrapDropViewController::runningStatus()}};
        // By the time sendDrop returns, exactly two pairs have been shown: the drag's default and
        // the controller's running text.
        QCOMPARE(shown, atDrop);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, runTimeoutMs);

        QCOMPARE(finished.first(), (QList<QVariant>{2, 0}));
        QCOMPARE(shown.last(), qMakePair(QStringLiteral("Success!"), QStringLiteral("2 files successfully wiped")));
        QStringList during;
        // Walks the entries between the drop texts and the final result, e.g. with 6 entries,
        // indices 2 to 4; each keeps the running title, and the per-file lines name only first and
        // late.
        for (qsizetype i = atDrop.size(); i + 1 < shown.size(); ++i) {
            QCOMPARE(shown[i].first, DrapDropViewController::runningTitle());
            during << shown[i].second;
        }
        QCOMPARE(during,
                 (QStringList{DrapDropViewController::perFileStatus(first.toLocalFile()),
                              DrapDropViewController::perFileStatus(late.toLocalFile())}));
    }

    void filesMissedAtTheEndOfARunGetARunOfTheirOwn()
    {
        const QUrl first = sample(QStringLiteral("Canon_40D.jpg"), QStringLiteral("first.jpg"));
        const QUrl missed = sample(QStringLiteral("DSCN0010.jpg"), QStringLiteral("missed.jpg"));
        MainWindow window;
        window.show();
        DrapDropViewController* controller = window.controller();
        QSignalSpy started(controller, &DrapDropViewController::runStarted);
        QSignalSpy finished(controller, &DrapDropViewController::runFinished);
        QVERIFY(controller->openExternalFiles({first}, true));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, runTimeoutMs);

        // As if handed in after the worker had found its list empty, before the result came in.
        controller->cleaningQueue()->append({missed.toLocalFile()});
        controller->cleaningQueueDidStop(1, 0);
        // Three finishes against two starts: one finish comes from the direct call itself.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, runTimeoutMs);
        QCOMPARE(started.count(), 2);
        QCOMPARE(identifyingTags(missed.toLocalFile()), QString());
    }

    void closingTheWindowDuringARunLetsTheRunFinish()
    {
        const QUrl photo = sample(QStringLiteral("DSCN0010.jpg"));
        // Allocated on the heap so the runStarted slot can delete it in the middle of a run.
        auto* window = new MainWindow;
        window->show();
        std::shared_ptr<CleaningQueue> queue;
        connect(window->controller(), &DrapDropViewController::runStarted, this, [&] {
            // The shared pointer keeps the queue alive after the window and its controller are
            // gone.
            queue = window->controller()->cleaningQueue();
            delete window;
        });
        sendDrop(window->dragDropView(), {photo});
        QTRY_VERIFY(queue);
        // Blocks until the worker is done; the file must still come out cleaned.
        queue->waitUntilFinished();
        // The run's remaining callbacks find no controller and do nothing.
        QTest::qWait(100);
        QCOMPARE(identifyingTags(photo.toLocalFile()), QString());
    }

    void quittingDuringARunStopsAfterTheCurrentFile()
    {
        QList<QUrl> photos;
        for (int i = 0; i < 6; ++i)
            photos << sample(QStringLiteral("DSCN0010.jpg"), QStringLiteral("photo%1.jpg").arg(i));
        MainWindow window;
        window.show();
        DrapDropViewController* controller = window.controller();
        QSignalSpy finished(controller, &DrapDropViewController::runFinished);
        connect(controller, &DrapDropViewController::runStarted, this,
                [controller] { QTimer::singleShot(0, controller, &DrapDropViewController::cancelRunAndWait); });
        sendDrop(window.dragDropView(), photos);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, runTimeoutMs);
        QVERIFY(!controller->cleaningQueue()->isRunning());
        // The sum of the two finish counts is the number of files dealt with, which must be fewer
        // than the six dropped.
        const int processed = finished.first().at(0).toInt() + finished.first().at(1).toInt();
        QVERIFY2(processed < photos.size(), qPrintable(QString::number(processed)));
    }

    void commandLineFiles()
    {
        const QList<QUrl> urls = MainWindow::urlsFromArguments(
            {QStringLiteral("photo.jpg"), QStringLiteral("/tmp/a b.png"), QStringLiteral("file:///tmp/c.jpg")});
        QCOMPARE(urls,
                 (QList<QUrl>{QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("photo.jpg"))),
                              QUrl::fromLocalFile(QStringLiteral("/tmp/a b.png")),
                              QUrl::fromLocalFile(QStringLiteral("/tmp/c.jpg"))}));
    }

    void unchangedFilesGiveANotice()
    {
        // Images without any metadata: nothing to remove.
        QList<QUrl> plain;
        for (const QString& name : {QStringLiteral("plain1.jpg"), QStringLiteral("plain2.jpg")}) {
            // A freshly drawn 16x16 JPEG carries no metadata, so the cleaner has nothing to
            // remove.
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            QVERIFY(image.save(m_files->filePath(name), "JPEG"));
            plain << QUrl::fromLocalFile(m_files->filePath(name));
        }
        // Set so that the run asks for the activity log; it is put back once the run ends so later
        // tests get the default.
        Settings::shared().postWipingOption = WipingPostAction::ShowAcitivityLog;

        MainWindow window;
        window.show();
        QSignalSpy finished(window.controller(), &DrapDropViewController::runFinished);
        QSignalSpy activityLog(window.controller(), &DrapDropViewController::showActivityLogRequested);
        sendDrop(window.dragDropView(), plain);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, runTimeoutMs);
        Settings::shared().postWipingOption = WipingPostAction::DoNothing;

        // Only unmodified files give the "Notice:" title, and the activity log is requested once.
        QCOMPARE(window.dragDropView()->titleText()->text(), QStringLiteral("Notice:"));
        QCOMPARE(window.dragDropView()->status(), QStringLiteral("2 files unmodified"));
        QCOMPARE(activityLog.count(), 1);
    }

    void resultTexts_data()
    {
        QTest::addColumn<int>("cleaned");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("status");
        QTest::newRow("one cleaned") << 1 << 0 << QStringLiteral("Success!")
                                     << QStringLiteral("1 file successfully wiped");
        QTest::newRow("mixed") << 2 << 1 << QStringLiteral("Notice:")
                               << QStringLiteral("2 files wiped, 1 file unmodified");
        QTest::newRow("one skipped") << 0 << 1 << QStringLiteral("Notice:") << QStringLiteral("1 file unmodified");
        // With zero in both counts the title is still "Success!" and the count reads "0 file".
        QTest::newRow("nothing") << 0 << 0 << QStringLiteral("Success!") << QStringLiteral("0 file successfully wiped");
    }

    void resultTexts()
    {
        QFETCH(int, cleaned);
        QFETCH(int, skipped);
        QFETCH(QString, title);
        QFETCH(QString, status);
        // resultTitle depends only on the skipped count: any skipped file turns it into "Notice:".
        QCOMPARE(DrapDropViewController::resultTitle(skipped), title);
        QCOMPARE(DrapDropViewController::resultStatus(cleaned, skipped), status);
    }

    void unsupportedExternalFilesShowTheErrorAlert()
    {
        MainWindow window;
        window.show();
        DrapDropViewController* controller = window.controller();
        const QUrl a = QUrl::fromLocalFile(m_files->filePath(QStringLiteral("a.txt")));
        const QUrl b = QUrl::fromLocalFile(m_files->filePath(QStringLiteral("b.txt")));

        // An empty list is refused without an alert.
        QVERIFY(!controller->openExternalFiles({}, true));
        QVERIFY(!controller->errorAlert());

        // a.txt and b.txt are never created; two unsupported files give the plural text in the
        // alert.
        QVERIFY(!controller->openExternalFiles({a, b}, true));
        QVERIFY(controller->errorAlert());
        QCOMPARE(controller->errorAlert()->text(), QStringLiteral("Error"));
        QVERIFY(
            controller->errorAlert()->informativeText().startsWith(QStringLiteral("These files are not supported")));
        controller->errorAlert()->reject();
        // The alert pointer clears after the reject, and QTRY waits for that to happen.
        QTRY_VERIFY(!controller->errorAlert());

        QVERIFY(!controller->openExternalFiles({a}, true));
        // One file gives the singular text, and no run is started.
        QVERIFY(controller->errorAlert()->informativeText().startsWith(QStringLiteral("This file is not supported")));
        QVERIFY(!controller->isRunning());
    }
};

// Builds the application and runs the private slots in declaration order, calling init() before
// each one.
QTEST_MAIN(MainWindowFlowTest)
#include "MainWindowFlowTest.moc"
