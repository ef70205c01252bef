#pragma once

#include "engine/CleaningQueueDelegate.h"

#include <QObject>
#include <QPointer>

class DrapDropViewController;

// Carries one run's callbacks from the queue's worker thread to the
// controller on the main thread; the worker never touches a widget. The
// start callback waits until the main thread has handled it, the others
// only post. Holds the controller weakly, so a controller that is gone is
// simply not called. Made on the main thread for one run; deletes itself
// after the run's stop callback.
class CleaningQueueBridge : public QObject, public CleaningQueueDelegate
{
    Q_OBJECT

public:
    explicit CleaningQueueBridge(DrapDropViewController* controller);

    void cleaningQueueDidStart(CleaningQueue& cleaningQueue) override;
    void cleaningQueueDidStop(CleaningQueue& cleaningQueue, int cleanedCount, int skippedCount, int totalCount,
                              bool isCancelled) override;
    void cleaningQueueWillClean(CleaningQueue& cleaningQueue, MetaFile& file, int processedCount,
                                int totalCount) override;
    void cleaningQueueDidClean(CleaningQueue& cleaningQueue, MetaFile& file, bool isCleaned, int processedCount,
                               int totalCount) override;

private:
    bool onMainThread() const;

    QPointer<DrapDropViewController> m_controller;
};
