/*
 * Keeps the list of files waiting to be wiped and drives each run. Files arrive from the drop view
 * through the delegate methods, or from outside through openExternalFiles(). startWiping() builds
 * a new CleaningQueue with its bridge, and the queue's callbacks then update the view's status,
 * progress ring and result. m_runActive marks a run from startWiping() until
 * cleaningQueueDidStop(); while it is set, new files are appended to the running queue instead of
 * replacing the list. After a run the controller posts a notification and, if the settings ask for
 * it, quits once every notification has been answered.
 */
#include "mainwindow/DrapDropViewController.h"

#include "controls/RoundedButton.h"
#include "diagnostics/Logger.h"
#include "engine/CleaningQueue.h"
#include "engine/Settings.h"
#include "mainwindow/CleaningQueueBridge.h"
#include "mainwindow/DesktopNotifier.h"
#include "mainwindow/DragDropView.h"
#include "mainwindow/SupportContact.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {

// A function-local static, built on first use and shared by every call in this file.
const Logger& logger()
{
    static const Logger instance(QStringLiteral("DrapDropViewController"));
    return instance;
}

// " file" takes an "s" when the count before it is 2 or more.
QString files(int count)
{
    // files(1) gives "1 file", files(3) gives "3 files", and files(0) takes the singular form, "0
    // file".
    return (count >= 2 ? DrapDropViewController::tr("%1 files") : DrapDropViewController::tr("%1 file")).arg(count);
}

// The queue's callbacks reach the controller only through the bridge, on the
// main thread; a debug build stops at once if that ever changes.
void assertMainThread()
{
    Q_ASSERT_X(QThread::currentThread() == QCoreApplication::instance()->thread(), "DrapDropViewController",
               "queue callback off the main thread");
}

// Keeps the order of `urls`. A URL that is not a local file becomes an empty string, as
// QUrl::toLocalFile does.
QStringList paths(const QList<QUrl>& urls)
{
    QStringList result;
    for (const QUrl& url : urls)
        result << url.toLocalFile();
    return result;
}

} // namespace

QString DrapDropViewController::runningTitle()
{
    return tr("Securing your files");
}

QString DrapDropViewController::runningStatus()
{
    return tr("Nixora is removing the configured metadata from these files");
}

QString DrapDropViewController::pendingStatus(int count)
{
    return tr("Nixora will remove specified private data from %1").arg(files(count));
}

QString DrapDropViewController::perFileStatus(const QString& path)
{
    return tr("Nixora is removing the configured metadata from %1").arg(QFileInfo(path).fileName());
}

QString DrapDropViewController::resultTitle(int skippedCount)
{
    // Any skipped file turns the title into a notice, even when others were cleaned.
    return skippedCount == 0 ? tr("Success!") : tr("Notice:");
}

QString DrapDropViewController::resultStatus(int cleanedCount, int skippedCount)
{
    // cleaned 3 and skipped 1 gives "3 files wiped, 1 file unmodified", and skipped 2 alone gives
    // "2 files unmodified". With both counts at 0 the last branch gives "0 file successfully
    // wiped".
    if (skippedCount > 0 && cleanedCount > 0)
        return tr("%1 wiped, %2 unmodified").arg(files(cleanedCount), files(skippedCount));
    if (skippedCount > 0)
        return tr("%1 unmodified").arg(files(skippedCount));
    return tr("%1 successfully wiped").arg(files(cleanedCount));
}

QString DrapDropViewController::notificationTitle()
{
    return QStringLiteral("Nixora");
}

QString DrapDropViewController::notificationBody(int cleanedCount, int skippedCount)
{
    // Uses a fixed "file(s)" form rather than files(), so the counts are inserted without
    // pluralising.
    return tr("Cleaned: %1 file(s) | No changes: %2 file(s)").arg(cleanedCount).arg(skippedCount);
}

QString DrapDropViewController::rejectedFilesText(int count)
{
    return DragDropView::unsupportedFilesStatus(count);
}

DrapDropViewController::DrapDropViewController(DragDropView* view, QAbstractButton* wipeButton, QObject* parent)
    : QObject(parent)
    , m_dragdropView(view)
    , m_wipeButton(wipeButton)
    , m_notifier(new DesktopNotifier(this))
{
    // Makes itself the view's delegate, takes drops, and keeps the wipe button off until a
    // hand-over leaves files pending. The result widgets start hidden.
    view->setDelegate(this);
    setDropsEnabled(true);
    setWipeButtonEnabled(false);
    view->openActivityLogButton()->hide();
    view->dragFilesToStartOver()->hide();
    if (m_wipeButton)
        connect(m_wipeButton, &QAbstractButton::clicked, this, &DrapDropViewController::startWiping);

    connect(m_notifier, &DesktopNotifier::finished, this, [this](bool delivered, const QString& error) {
        if (!delivered)
            logger().error(QStringLiteral("-> Error scheduling notification: ") + error);
        emit notificationFinished(delivered, error);
        // Quits only once no notification is still waiting for an answer. The flag is cleared
        // first, so a later answer cannot trigger a second quit.
        if (m_quitAfterNotification && m_notifier->pendingCount() == 0) {
            m_quitAfterNotification = false;
            QApplication::closeAllWindows();
            QCoreApplication::quit();
        }
    });
}

DrapDropViewController::~DrapDropViewController()
{
    // A run still going on finishes on its own thread; its bridge no longer
    // reaches this controller.
    if (m_dragdropView)
        m_dragdropView->setDelegate(nullptr);
}

bool DrapDropViewController::isRunning() const
{
    return m_runActive;
}

void DrapDropViewController::setDropsEnabled(bool on)
{
    if (m_dragdropView)
        m_dragdropView->setAcceptDrops(on);
}

void DrapDropViewController::setWipeButtonEnabled(bool on)
{
    if (m_wipeButton)
        m_wipeButton->setEnabled(on);
}

// Returns the full pending count. For example, a run of 3 files that is given 2 more returns 5.
int DrapDropViewController::performDragOpertaionForFiles(const QList<QUrl>& files, bool autoStartWiping)
{
    const QStringList given = paths(files);
    if (isRunning()) {
        m_allFileUrls << files;
        logger().info(QStringLiteral("-> Appended ") + QString::number(files.size()) + QStringLiteral(" files: ")
                      + given.join(QLatin1Char(',')));
        // The worker takes them with its next file. No start(): a worker
        // that has already finished would begin a second run on this queue,
        // whose callbacks are gone; files it missed are picked up when the
        // result comes in.
        m_cleaningQueue->append(given);
        return static_cast<int>(m_allFileUrls.size());
    }
    // While idle, a hand-over replaces the pending list instead of adding to it.
    m_allFileUrls = files;
    logger().info(QStringLiteral("-> Added ") + QString::number(files.size()) + QStringLiteral(" files: ")
                  + given.join(QLatin1Char(',')));
    // An empty hand-over leaves the wipe button disabled.
    setWipeButtonEnabled(!m_allFileUrls.isEmpty());
    if (m_dragdropView) {
        // Clears the ring left by a previous run before new files are shown.
        m_dragdropView->hideProgress(false);
        // A run about to start shows its own texts at once.
        if (!autoStartWiping)
            m_dragdropView->setStatus(false, DragDropView::defaultTitle(),
                                      pendingStatus(static_cast<int>(m_allFileUrls.size())));
        m_dragdropView->openActivityLogButton()->hide();
        m_dragdropView->dragFilesToStartOver()->hide();
    }
    if (autoStartWiping)
        startWiping();
    return static_cast<int>(m_allFileUrls.size());
}

int DrapDropViewController::resetPendingFiles()
{
    // A running queue keeps its list, so nothing is cleared and the run's count goes back to the
    // view.
    if (isRunning())
        return static_cast<int>(m_allFileUrls.size());
    m_allFileUrls.clear();
    setWipeButtonEnabled(false);
    return 0;
}

void DrapDropViewController::showRejectedFiles(const QList<QUrl>& unsupported)
{
    // If no dropped file was found unsupported, the view returns to its default status line.
    if (m_dragdropView)
        m_dragdropView->setStatus(false, DragDropView::defaultTitle(),
                                  unsupported.isEmpty()
                                      ? DragDropView::defaultStatus()
                                      : DragDropView::unsupportedFilesStatus(static_cast<int>(unsupported.size())));
}

void DrapDropViewController::showActivityLog()
{
    emit showActivityLogRequested();
}

bool DrapDropViewController::openExternalFiles(const QList<QUrl>& files, bool autoStartWiping)
{
    // If the view has been destroyed, nothing is taken and the call reports false.
    if (!m_dragdropView)
        return false;
    const bool accepted = m_dragdropView->openFiles(files);
    if (accepted && autoStartWiping) {
        // Only an enabled button starts a run, and an accepted list has
        // already started one, so this never starts a second.
        if (m_wipeButton && m_wipeButton->isEnabled())
            m_wipeButton->click();
        return true;
    }
    // An empty list returns false without an alert; an accepted list without auto-start just stays
    // pending.
    if (files.isEmpty() || accepted)
        return accepted;

    // The count is every file given, not only the unsupported ones. The message then moves into
    // the informative text so that "Error" becomes the headline.
    auto* alert = new QMessageBox(QMessageBox::Warning, tr("Error"), rejectedFilesText(static_cast<int>(files.size())),
                                  QMessageBox::Cancel, m_dragdropView->window());
    alert->setInformativeText(alert->text());
    alert->setText(tr("Error"));
    alert->setWindowModality(Qt::WindowModal);
    // The alert deletes itself when closed, and the QPointer then reads null, so errorAlert() only
    // returns an open alert. open() returns at once instead of blocking.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_errorAlert = alert;
    alert->open();
    return accepted;
}

void DrapDropViewController::startWiping()
{
    // Drops and the button are turned off before the queue starts, so the run cannot be started a
    // second time.
    setDropsEnabled(false);
    if (m_dragdropView)
        m_dragdropView->setStatus(false, runningTitle(), runningStatus());
    setWipeButtonEnabled(false);

    m_runActive = true;
    m_runCancelled = false;
    // Each run gets a new bridge, owned by this controller, and a new queue. Assigning the queue
    // drops this controller's reference to the previous run's queue.
    auto* bridge = new CleaningQueueBridge(this);
    m_cleaningQueue = std::make_shared<CleaningQueue>(bridge);
    // The queue takes a snapshot of the paths; files handed in later reach it through append().
    m_cleaningQueue->append(paths(m_allFileUrls));
    m_cleaningQueue->start();
}

void DrapDropViewController::cancelRunAndWait()
{
    if (!m_cleaningQueue)
        return;
    // Set before cancelling so that cleaningQueueDidStop() does not start a run for leftover
    // files.
    m_runCancelled = true;
    m_cleaningQueue->cancel();
    // Events keep flowing: the worker may be waiting for its start to be
    // handled, and the result arrives through the event queue.
    while (m_runActive || m_cleaningQueue->isRunning()) {
        // Each pass handles events for at most 20 ms and then sleeps 5 ms. The loop ends only when
        // the stop callback has cleared m_runActive and the queue reports it is no longer running.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

void DrapDropViewController::closeWindow()
{
    if (m_dragdropView)
        m_dragdropView->window()->close();
}

void DrapDropViewController::cleaningQueueDidStart()
{
    assertMainThread();
    if (m_dragdropView)
        m_dragdropView->showProgress();
    emit runStarted();
}

void DrapDropViewController::cleaningQueueWillClean(const QString& path)
{
    assertMainThread();
    if (!m_dragdropView)
        return;
    // Keeps drops off for each file of the run, even if something turned them back on between
    // files.
    setDropsEnabled(false);
    // The file name is also passed as the highlight, so it is underlined inside the status line.
    m_dragdropView->setStatus(false, runningTitle(), perFileStatus(path), QFileInfo(path).fileName());
}

void DrapDropViewController::cleaningQueueDidClean(int processedCount, int totalCount)
{
    assertMainThread();
    if (m_dragdropView)
        m_dragdropView->updateProgress(processedCount, totalCount);
}

void DrapDropViewController::cleaningQueueDidStop(int cleanedCount, int skippedCount)
{
    assertMainThread();
    // Files handed in after the worker had found its list empty, while it was
    // finishing, were never taken: they get a run of their own.
    QList<QUrl> leftover;
    // Read before anything else, while the finished queue still holds what it never took.
    if (m_cleaningQueue) {
        for (const QString& path : m_cleaningQueue->list())
            leftover << QUrl::fromLocalFile(path);
    }
    // Cleared before the leftover hand-over below, so that hand-over takes the idle path and
    // starts a fresh run rather than appending to this finished queue.
    m_runActive = false;

    showResult(cleanedCount, skippedCount);

    // The setting is read once, so both actions below follow the same value.
    const WipingPostAction action = Settings::shared().postWipingOption;
    if (action == WipingPostAction::ShowAcitivityLog)
        emit showActivityLogRequested();
    m_notifier->post(notificationTitle(), notificationBody(cleanedCount, skippedCount));
    emit runFinished(cleanedCount, skippedCount);
    // With leftovers, the quit action is skipped here; the next run's stop decides it again. A
    // cancelled run drops its leftovers.
    if (!leftover.isEmpty() && !m_runCancelled) {
        logger().info(QStringLiteral("-> ") + QString::number(leftover.size())
                      + QStringLiteral(" files arrived as the run ended; starting another run."));
        performDragOpertaionForFiles(leftover, true);
        return;
    }
    if (action == WipingPostAction::QuitApp)
        m_quitAfterNotification = true;
}

void DrapDropViewController::showResult(int cleanedCount, int skippedCount)
{
    if (m_dragdropView) {
        m_dragdropView->hideProgress(true);
        m_dragdropView->setStatus(false, resultTitle(skippedCount), resultStatus(cleanedCount, skippedCount));
    }
    // The list is cleared but the wipe button stays disabled until new files arrive.
    m_allFileUrls.clear();
    setDropsEnabled(true);
    if (m_dragdropView) {
        m_dragdropView->openActivityLogButton()->show();
        QLabel* hint = m_dragdropView->dragFilesToStartOver();
        // A hint text set elsewhere is kept; the default is filled in only when the label is
        // empty.
        if (hint->text().isEmpty())
            hint->setText(tr("Drop more files to start over"));
        hint->show();
    }
}
