#pragma once

class CleaningQueue;
class MetaFile;

// Callbacks of a cleaning run, all made on the queue's worker thread; an
// implementation hands interface work over to its own thread.
class CleaningQueueDelegate
{
public:
    virtual ~CleaningQueueDelegate() = default;

    virtual void cleaningQueueDidStart(CleaningQueue& cleaningQueue) = 0;
    virtual void cleaningQueueDidStop(CleaningQueue& cleaningQueue, int cleanedCount, int skippedCount, int totalCount,
                                      bool isCancelled)
        = 0;
    // processedCount does not include `file`.
    virtual void cleaningQueueWillClean(CleaningQueue& cleaningQueue, MetaFile& file, int processedCount,
                                        int totalCount)
        = 0;
    // processedCount includes `file`.
    virtual void cleaningQueueDidClean(CleaningQueue& cleaningQueue, MetaFile& file, bool isCleaned, int processedCount,
                                       int totalCount)
        = 0;
};
