/*
 * Exercises the drop view on its own by sending drag-enter, drag-leave and drop events straight to
 * the widget, then checking its status texts, icon-stack state, frame image and tint. In most
 * cases a fake delegate stands in for the controller and records each list handed over, each
 * rejection and each reset, so the view's own filtering of a drop can be read from it. One case
 * uses the real controller to see the unsupported-file texts and how they are restored later.
 * initTestCase creates the files once, all empty, under one temporary directory, along with two
 * symlinks, one of which loops back to the root.
 */
#include "GuiTestSupport.h"

#include "controls/GradientCircularProgressView.h"
#include "controls/SvgImageView.h"
#include "engine/Settings.h"
#include "mainwindow/DragDropView.h"
#include "mainwindow/DragDropViewDelegate.h"
#include "mainwindow/DrapDropViewController.h"
#include "mainwindow/MainIconStack.h"
#include "mainwindow/SupportContact.h"

#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Records what the view hands over, keeping a pending list like the
// controller; sets no texts, so that the view shows only its own.
class FakeDelegate : public DragDropViewDelegate
{
public:
    // Keeps the list and sets pending to its size, so the return is the number handed over (1 for
    // a single image); the bool argument is ignored.
    int performDragOpertaionForFiles(const QList<QUrl>& files, bool) override
    {
        handed << files;
        pending = static_cast<int>(files.size());
        return pending;
    }
    // Counts each call so a test can check that a drop which yields nothing asks for exactly one
    // reset.
    int resetPendingFiles() override
    {
        ++resets;
        pending = 0;
        return 0;
    }
    // Appends the list even when it is empty, which is how dragTexts sees one empty entry for a
    // text-only drop.
    void showRejectedFiles(const QList<QUrl>& unsupported) override { rejected << unsupported; }
    void showActivityLog() override { ++activityLogs; }

    // One entry per hand-over, in call order.
    QList<QList<QUrl>> handed;
    QList<QList<QUrl>> rejected;
    int pending = 0;
    int resets = 0;
    int activityLogs = 0;
};

// Receiver for QDesktopServices::setUrlHandler, which calls the slot by its name "open", so the
// method must stay a slot under that name.
class MailRecorder : public QObject
{
    Q_OBJECT

public slots:
    void open(const QUrl& url) { opened << url; }

public:
    QList<QUrl> opened;
};

// sendEvent delivers synchronously, so the view's state can be checked as soon as this returns;
// the caller keeps ownership of the MIME data.
void sendDragEnter(QWidget* view, QMimeData* data)
{
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &enter);
}

// A drag-enter comes before the drop, as in a real drag, and both events carry the same MIME data.
void sendDrop(QWidget* view, QMimeData* data)
{
    sendDragEnter(view, data);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &drop);
}

void sendDrop(QWidget* view, const QList<QUrl>& urls)
{
    // Stack-owned data is enough because both sends finish before this function returns.
    QMimeData data;
    data.setUrls(urls);
    sendDrop(view, &data);
}

// Creates the parent folders, then an empty file; a failing QVERIFY here records the failure and
// leaves only this helper.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Makes paths relative to root so results don't depend on where the temporary directory is, e.g.
// root/link-to-top/one.png gives "link-to-top/one.png"; order is kept.
QStringList names(const QList<QUrl>& urls, const QString& root)
{
    QStringList result;
    for (const QUrl& url : urls)
        result << QDir(root).relativeFilePath(url.toLocalFile());
    return result;
}

} // namespace

class DragDropViewTest : public QObject
{
    Q_OBJECT

    guitest::IsolatedHome m_home;
    // Shared by every test in this class and removed when the test object is destroyed.
    QTemporaryDir m_files;

    QUrl file(const QString& name) const { return QUrl::fromLocalFile(m_files.filePath(name)); }

private slots:
    void initTestCase()
    {
        Settings::setDomain(Settings::applicationDomain());
        // Mixed-case extensions and nested folders give the drop filtering and the folder walk
        // something to choose from; every file is empty.
        for (const char* name : {"a.jpg", "b.JPEG", "notes.txt", "other.txt", "Tool.app", "top/one.png",
                                 "top/inner/two.heic", "top/inner/Helper.app", "top/readme.md"})
            touch(m_files.filePath(QLatin1String(name)));
        // link-to-top points at top, so a dropped link can stand for a folder.
        QVERIFY(QFile::link(m_files.filePath(QStringLiteral("top")), m_files.filePath(QStringLiteral("link-to-top"))));
        // top/loop points back up at the root, which forms a cycle that a folder walk must not
        // follow.
        QVERIFY(QFile::link(m_files.path(), m_files.filePath(QStringLiteral("top/loop"))));
    }

    void dragTexts()
    {
        DragDropView view;
        view.setAcceptDrops(true);
        view.show();
        QMimeData files;
        files.setUrls({file(QStringLiteral("a.jpg"))});
        // A drag with a file URL shows the default status, the dragging icon state and the active
        // frame image.
        sendDragEnter(&view, &files);
        QCOMPARE(view.status(), DragDropView::defaultStatus());
        QCOMPARE(view.iconStack()->state(), MainIconStackState::Draging);
        QCOMPARE(view.mainFrameImageView()->imageName(), QStringLiteral(":/mainwindow/main_frame.svg"));

        QMimeData text;
        text.setText(QStringLiteral("just words"));
        // The same view then gets a text-only drag, and the status switches to the
        // unsupported-drag text.
        sendDragEnter(&view, &text);
        QCOMPARE(view.status(), DragDropView::unsupportedDragStatus());

        QDragLeaveEvent leave;
        // Leaving the view returns it to the default text, the inactive icon and the inactive
        // frame.
        QCoreApplication::sendEvent(&view, &leave);
        QCOMPARE(view.status(), DragDropView::defaultStatus());
        QCOMPARE(view.iconStack()->state(), MainIconStackState::Inactive);
        QCOMPARE(view.mainFrameImageView()->imageName(), QStringLiteral(":/mainwindow/main_frame_inactive.svg"));

        // Dropping text drops nothing: no unsupported files and no timer.
        FakeDelegate delegate;
        // The delegate is set only now, so the drag checks above ran without one.
        view.setDelegate(&delegate);
        sendDrop(&view, &text);
        QVERIFY(!view.isRestorationPending());
        QCOMPARE(delegate.resets, 1);
        QCOMPARE(delegate.rejected, QList<QList<QUrl>>{QList<QUrl>()});
    }

    void mixedDropPassesOnlyTheImage()
    {
        DragDropView view;
        view.setAcceptDrops(true);
        FakeDelegate delegate;
        view.setDelegate(&delegate);
        // Mixed drop: only the image is handed over, and the text file is not reported as rejected
        // because something was taken.
        sendDrop(&view, {file(QStringLiteral("a.jpg")), file(QStringLiteral("notes.txt"))});
        QCOMPARE(delegate.handed.size(), 1);
        QCOMPARE(delegate.handed.first(), QList<QUrl>{file(QStringLiteral("a.jpg"))});
        QVERIFY(delegate.rejected.isEmpty());
        // The texts after a hand-over are the controller's: the view keeps what it showed.
        QCOMPARE(view.titleText()->text(), DragDropView::defaultTitle());
        QCOMPARE(view.status(), DragDropView::defaultStatus());
    }

    void unsupportedTextsAndRestoration()
    {
        DragDropView view;
        // The real controller is attached here, so the unsupported texts below are the ones the
        // application shows.
        DrapDropViewController controller(&view);
        view.show();

        // One unsupported file gives the singular wording, and the text ends with the support
        // address.
        sendDrop(&view, {file(QStringLiteral("notes.txt"))});
        QVERIFY(view.status().startsWith(QStringLiteral("This file is not supported at this time.")));
        QVERIFY(view.status().endsWith(SupportContact::address()));
        // The address is a mail link in the label.
        QVERIFY(view.statusText()->text().contains(QStringLiteral("href=\"mailto:") + SupportContact::address()));
        // The label takes tab focus while it holds the mail link, so the link can be reached from
        // the keyboard.
        QVERIFY(view.statusText()->focusPolicy() & Qt::TabFocus);
        QCOMPARE(view.iconStack()->state(), MainIconStackState::Inactive);

        sendDrop(&view, {file(QStringLiteral("notes.txt")), file(QStringLiteral("other.txt"))});
        // Two files give the plural wording and start the timed restoration.
        QCOMPARE(view.status(), DragDropView::unsupportedFilesStatus(2));
        QVERIFY(view.status().startsWith(QStringLiteral("These files are not supported at this time.")));
        QVERIFY(view.isRestorationPending());
        // The 3600 ms limit covers the three-second restoration with some margin; restoring also
        // removes the label's tab focus.
        QTRY_COMPARE_WITH_TIMEOUT(view.status(), DragDropView::defaultStatus(), 3600);
        QVERIFY(!(view.statusText()->focusPolicy() & Qt::TabFocus));
        QCOMPARE(view.titleText()->text(), DragDropView::defaultTitle());

        // A new drag before the 3 seconds are up cancels the restoration.
        sendDrop(&view, {file(QStringLiteral("notes.txt"))});
        QVERIFY(view.isRestorationPending());
        QMimeData text;
        text.setText(QStringLiteral("x"));
        // A text drag-enter is enough to cancel the pending restoration.
        sendDragEnter(&view, &text);
        QVERIFY(!view.isRestorationPending());
    }

    // A dropped folder (here through a link to it) brings the images below
    // it; a link inside it, back up the tree, is not followed.
    void droppedFolderBringsItsImages()
    {
        DragDropView view;
        view.setAcceptDrops(true);
        FakeDelegate delegate;
        view.setDelegate(&delegate);
        sendDrop(&view, {file(QStringLiteral("link-to-top"))});
        QCOMPARE(delegate.handed.size(), 1);
        // The paths keep the link-to-top prefix, so the walk follows the dropped path rather than
        // resolving it; readme.md, Helper.app and the contents of loop are absent.
        QCOMPARE(names(delegate.handed.first(), m_files.path()),
                 (QStringList{QStringLiteral("link-to-top/one.png"), QStringLiteral("link-to-top/inner/two.heic")}));
    }

    void resultSurvivesADragOver()
    {
        DragDropView view;
        view.setAcceptDrops(true);
        view.show();
        // Showing progress hides the icon stack.
        view.showProgress();
        QVERIFY(view.circularProgress()->isVisible());
        QVERIFY(!view.iconStack()->isVisible());
        view.hideProgress(true);
        // A result text set after hideProgress puts the stack in the Success state, with the mouse
        // image hidden.
        view.setStatus(false, QStringLiteral("Success!"), QStringLiteral("1 file successfully wiped"));
        QCOMPARE(view.iconStack()->state(), MainIconStackState::Success);
        QVERIFY(view.iconStack()->mouseImageView()->isHidden());

        QMimeData files;
        files.setUrls({file(QStringLiteral("a.jpg"))});
        sendDragEnter(&view, &files);
        // A drag-over shows the dragging state only for its duration; after the leave, the result
        // state and text come back instead of the defaults.
        QCOMPARE(view.iconStack()->state(), MainIconStackState::Draging);
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(&view, &leave);
        QCOMPARE(view.iconStack()->state(), MainIconStackState::Success);
        QCOMPARE(view.status(), QStringLiteral("1 file successfully wiped"));
    }

    void clickOnTheSupportAddressOpensTheMailLink()
    {
        DragDropView view;
        view.show();
        MailRecorder mail;
        // Sends mailto URLs to the recorder, so no mail client opens during the test.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &mail, "open");
        QSignalSpy opened(&view, &DragDropView::openFilesRequested);
        view.setStatus(false, DragDropView::defaultTitle(), DragDropView::unsupportedFilesStatus(1));

        // A click on the status label opens the support mail link once and does not count as an
        // open-files request.
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, view.statusText()->geometry().center());
        QCOMPARE(mail.opened, QList<QUrl>{SupportContact::mailLink()});
        // Above and to the left of the status line the click still asks for files.
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier,
                          view.statusText()->geometry().topLeft() - QPoint(4, 4));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(mail.opened.size(), 1);
        // Unregistered so that no later code reaches the recorder once it is destroyed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    }

    void clicksAndKeysAskForTheOpenDialog()
    {
        DragDropView view;
        view.setAcceptDrops(true);
        view.show();
        QSignalSpy opened(&view, &DragDropView::openFilesRequested);
        // A click, Space and Return each emit openFilesRequested once, which gives three in total.
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
        QTest::keyClick(&view, Qt::Key_Space);
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(opened.count(), 3);
        QVERIFY(view.focusPolicy() & Qt::TabFocus);
        QVERIFY(!view.accessibleName().isEmpty());
    }

    void frameFollowsTheAppearance()
    {
        DragDropView view;
        view.setAcceptDrops(true);
        view.show();
        // With the default palette the frame is tinted translucent black; a dark window colour
        // switches it to translucent white.
        QCOMPARE(view.mainFrameImageView()->tint(), QColor::fromRgbF(0, 0, 0, 0.74F));
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2e));
        view.setPalette(dark);
        QCOMPARE(view.mainFrameImageView()->tint(), QColor::fromRgbF(1, 1, 1, 0.84F));
    }
};

// Builds the application and runs the private slots in the order they are declared; the moc
// include is needed because Q_OBJECT classes live in this .cpp.
QTEST_MAIN(DragDropViewTest)
#include "DragDropViewTest.moc"
