#include "mainwindow/CleaningQueueBridge.h"

#include "engine/Settings.h"
#include "mainwindow/DrapDropViewController.h"
#include "model/MetaFile.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

CleaningQueueBridge::CleaningQueueBridge(DrapDropViewController* controller)
    : m_controller(controller)
{
}

bool CleaningQueueBridge::onMainThread() const
{
    return QThread::currentThread() == thread();
}

void CleaningQueueBridge::cleaningQueueDidStart(CleaningQueue&)
{
    auto handle = [this] {
        if (m_controller)
            m_controller->cleaningQueueDidStart();
    };
    if (onMainThread()) {
        handle();
        return;
    }
    QMetaObject::invokeMethod(this, handle, Qt::BlockingQueuedConnection);
    // Lets the ring appear before the first file's progress arrives.
    std::this_thread::sleep_for(100ms);
}

void CleaningQueueBridge::cleaningQueueWillClean(CleaningQueue&, MetaFile& file, int, int)
{
    const QString path = file.fileUrl();
    QMetaObject::invokeMethod(
        this,
        [this, path] {
            if (m_controller)
                m_controller->cleaningQueueWillClean(path);
        },
        Qt::QueuedConnection);
}

void CleaningQueueBridge::cleaningQueueDidClean(CleaningQueue&, MetaFile&, bool isCleaned, int processedCount,
                                                int totalCount)
{
    QMetaObject::invokeMethod(
        this,
        [this, isCleaned, processedCount, totalCount] {
            // The queue leaves the stored count to the settings' own thread.
            if (isCleaned)
                Settings::shared().addFilesWiped(1);
            if (m_controller)
                m_controller->cleaningQueueDidClean(processedCount, totalCount);
        },
        Qt::QueuedConnection);
}

void CleaningQueueBridge::cleaningQueueDidStop(CleaningQueue&, int cleanedCount, int skippedCount, int, bool)
{
    if (!onMainThread())
        std::this_thread::sleep_for(500ms);
    QMetaObject::invokeMethod(
        this,
        [this, cleanedCount, skippedCount] {
            if (m_controller)
                m_controller->cleaningQueueDidStop(cleanedCount, skippedCount);
        },
        Qt::QueuedConnection);
    // The queue calls nothing after this, so the bridge can go once the
    // result has been handled (the deletion is queued behind it).
    deleteLater();
}
