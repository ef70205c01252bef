#pragma once

#include "engine/CleaningQueueDelegate.h"
#include "engine/CleaningRunner.h"
#include "engine/LogInfo.h"
#include "model/CleaningInfo.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class MetaFile;

// Cleans a list of files and records the run in a LogInfo. A thread of its
// own runs a CleaningRunner (files cleaned on its workers, reported in list
// order) and makes every delegate callback. Files appended while the run goes
// on join the same run. Owned
// by the caller; when it is held by a shared_ptr the running thread keeps it
// alive, otherwise the destructor waits for the run to end. The delegate is
// not owned and must outlive the run.
class CleaningQueue : public std::enable_shared_from_this<CleaningQueue>, private CleaningRunnerDelegate
{
public:
    using FileFactory = std::function<std::unique_ptr<MetaFile>(const QString& path)>;

    // Takes the output folder, the backup folder and the wiped count from the settings.
    explicit CleaningQueue(CleaningQueueDelegate* delegate = nullptr);
    ~CleaningQueue();
    CleaningQueue(const CleaningQueue&) = delete;
    CleaningQueue& operator=(const CleaningQueue&) = delete;

    void append(const QStringList& urls);
    // Starts a worker thread unless one is running. The run's options (a
    // CleaningInfo from the shared settings) are taken here, on the calling
    // thread, which must be the one that owns the settings; the worker never
    // reads or writes them. The count of files wiped over time is not
    // touched either: the owner adds each cleaned file (cleaningQueueDidClean
    // with isCleaned) on its own thread, e.g. with Settings::addFilesWiped().
    void start();
    bool isRunning() const { return m_running; }
    // Blocks until the current run has ended (no effect on the worker thread itself).
    void waitUntilFinished();
    void cancel() { m_cancelled = true; }

    int total() const;
    QStringList list() const;
    bool useCustomOutputFolder() const { return m_useCustomOutputFolder; }
    const std::optional<QString>& outputFolderUrl() const { return m_outputFolderUrl; }
    const std::optional<QString>& backupUrl() const { return m_backupUrl; }
    LogInfo& logInfo() { return *m_logInfo; }
    std::shared_ptr<LogInfo> sharedLogInfo() const { return m_logInfo; }

    // Replaces MetaFileFactory::create; call before start().
    void setFileFactory(FileFactory factory) { m_fileFactory = std::move(factory); }

private:
    void threadFunc();
    void runnerDidClean(CleaningRunner& runner, CleaningOutcome& outcome) override;

    QStringList m_list;
    std::thread m_thread;
    std::mutex m_threadMutex;
    std::atomic<bool> m_running = false;
    std::atomic<bool> m_cancelled = false;
    CleaningQueueDelegate* m_delegate = nullptr;
    mutable std::mutex m_lock;
    bool m_useCustomOutputFolder = false;
    std::optional<QString> m_outputFolderUrl;
    std::optional<QString> m_backupUrl;
    int m_total = 0;
    std::shared_ptr<LogInfo> m_logInfo;
    FileFactory m_fileFactory;
    CleaningInfo m_info;
    std::optional<QString> m_activityLogsFolder;
    int m_numberOfLogs = 0;
    // Counts of the current run, kept on its thread.
    int m_cleaned = 0;
    int m_unchanged = 0;
};
