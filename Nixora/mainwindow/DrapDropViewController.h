#pragma once

#include "mainwindow/DragDropView.h"
#include "mainwindow/DragDropViewDelegate.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

class CleaningQueue;
class CleaningQueueBridge;
class DesktopNotifier;

// The main window's controller: keeps the files waiting to be wiped, runs
// them through a new CleaningQueue per run, shows the run's progress and
// result in the drop view, posts a desktop notification and carries out the
// post-wiping action of the settings. Main thread only; the queue's
// callbacks reach it through a CleaningQueueBridge.
class DrapDropViewController : public QObject, public DragDropViewDelegate
{
    Q_OBJECT

public:
    static QString runningTitle();
    static QString runningStatus();
    static QString pendingStatus(int count);
    static QString perFileStatus(const QString& path);
    static QString resultTitle(int skippedCount);
    static QString resultStatus(int cleanedCount, int skippedCount);
    static QString notificationTitle();
    static QString notificationBody(int cleanedCount, int skippedCount);
    static QString rejectedFilesText(int count);

    // `wipeButton` is optional; the controller enables it while files are pending.
    explicit DrapDropViewController(DragDropView* view, QAbstractButton* wipeButton = nullptr,
                                    QObject* parent = nullptr);
    ~DrapDropViewController() override;

    DragDropView* dragdropView() const { return m_dragdropView; }
    const QList<QUrl>& allFileUrls() const { return m_allFileUrls; }
    // The queue of the current or last run.
    std::shared_ptr<CleaningQueue> cleaningQueue() const { return m_cleaningQueue; }
    // From startWiping() until the run's result is shown; files handed in
    // meanwhile join the run.
    bool isRunning() const;
    // The "Error" alert of the last rejected hand-over, while it is open.
    QMessageBox* errorAlert() const { return m_errorAlert; }

    int performDragOpertaionForFiles(const QList<QUrl>& files, bool autoStartWiping) override;
    int resetPendingFiles() override;
    void showRejectedFiles(const QList<QUrl>& unsupported) override;
    void showActivityLog() override;

    // Files from outside the window (file manager, command line, dialogs).
    // Unsupported files bring up the "Error" alert.
    bool openExternalFiles(const QList<QUrl>& files, bool autoStartWiping);

    // The queue's callbacks, on the main thread.
    void cleaningQueueDidStart();
    void cleaningQueueWillClean(const QString& path);
    void cleaningQueueDidClean(int processedCount, int totalCount);
    void cleaningQueueDidStop(int cleanedCount, int skippedCount);
    // The result display alone: title, status, activity-log button and hint.
    void showResult(int cleanedCount, int skippedCount);

    // Lets a run end after the file it is cleaning and waits for it; for
    // quitting. Call from the event loop's level, never from a queue callback.
    void cancelRunAndWait();

public slots:
    void startWiping();
    void closeWindow();

signals:
    void showActivityLogRequested();
    void showSettingsRequested();
    void runStarted();
    // After the result is shown and the notification handed over.
    void runFinished(int cleanedCount, int skippedCount);
    // The notification service answered (or there was none).
    void notificationFinished(bool delivered, const QString& error);

private:
    void setDropsEnabled(bool on);
    void setWipeButtonEnabled(bool on);

    QPointer<DragDropView> m_dragdropView;
    QPointer<QAbstractButton> m_wipeButton;
    QList<QUrl> m_allFileUrls;
    std::shared_ptr<CleaningQueue> m_cleaningQueue;
    DesktopNotifier* m_notifier;
    QPointer<QMessageBox> m_errorAlert;
    bool m_quitAfterNotification = false;
    bool m_runActive = false;
    bool m_runCancelled = false;
};
