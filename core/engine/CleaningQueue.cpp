/*
 * Runs a list of files through CleaningRunner on one worker thread, and turns each outcome into a
 * log entry, a counter step and a file status. Settings are read on the caller's thread, in the
 * constructor and in start. The worker takes paths from m_list one at a time under m_lock, so
 * append can add files during a run. runnerDidClean is called back by the runner for each outcome.
 * At the end the activity log is saved and the delegate is told; m_threadMutex guards the thread
 * object itself.
 */
#include "engine/CleaningQueue.h"

#include "diagnostics/Logger.h"
#include "engine/Settings.h"
#include "model/MetaFile.h"

#include <QDateTime>

namespace {

const Logger& logger()
{
    static const Logger instance(QStringLiteral("CleaningQueue"));
    return instance;
}

} // namespace

CleaningQueue::CleaningQueue(CleaningQueueDelegate* delegate)
    : m_delegate(delegate)
{
    Settings& settings = Settings::shared();
    m_useCustomOutputFolder = settings.useCustomOutputURL;
    m_backupUrl = settings.backupURL();
    // Without a custom output folder, m_outputFolderUrl stays unset and the log records none.
    if (m_useCustomOutputFolder)
        m_outputFolderUrl = settings.outputFolderURL();
    // The backup folder is named in the log once a backup went there.
    m_logInfo = std::make_shared<LogInfo>(QDateTime::currentDateTime(), 0, 0, settings.filesWipedOverTime, std::nullopt,
                                          m_useCustomOutputFolder ? m_outputFolderUrl : std::nullopt);
}

CleaningQueue::~CleaningQueue()
{
    // Holding m_threadMutex keeps a concurrent start or waitUntilFinished from replacing or
    // joining the thread meanwhile.
    std::lock_guard lock(m_threadMutex);
    if (!m_thread.joinable())
        return;
    // The last owner may be the worker itself, at the end of its run.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void CleaningQueue::append(const QStringList& urls)
{
    // m_total counts every path appended since the last run ended, not what is still left in
    // m_list.
    std::lock_guard lock(m_lock);
    m_list << urls;
    m_total += static_cast<int>(urls.size());
}

int CleaningQueue::total() const
{
    std::lock_guard lock(m_lock);
    return m_total;
}

QStringList CleaningQueue::list() const
{
    std::lock_guard lock(m_lock);
    return m_list;
}

void CleaningQueue::start()
{
    std::lock_guard lock(m_threadMutex);
    // A second start during a run is ignored. A finished but unjoined thread is joined first,
    // since assigning over a joinable std::thread terminates the program.
    if (m_running)
        return;
    if (m_thread.joinable())
        m_thread.join();
    m_running = true;
    // Cleared so that a cancel from an earlier run does not stop this one at once.
    m_cancelled = false;
    // The run's options, taken on the caller's thread: the worker never reads
    // the shared settings, which their owner may change meanwhile.
    const Settings& settings = Settings::shared();
    m_info = settings.cleaningInfo();
    m_activityLogsFolder = settings.activityLogsFolder();
    m_numberOfLogs = settings.numberOfLogs;
    // The captured shared_ptr keeps the queue alive until the worker returns, which is why the
    // destructor may run on the worker. weak_from_this gives null unless a shared_ptr owns the
    // queue, and then nothing holds it.
    m_thread = std::thread([this, self = weak_from_this().lock()] {
        threadFunc();
        // m_running drops only after threadFunc, including its final delegate call, has returned.
        m_running = false;
    });
}

void CleaningQueue::waitUntilFinished()
{
    std::lock_guard lock(m_threadMutex);
    // A thread cannot join itself, so a call from the worker, such as inside a delegate callback,
    // returns without waiting.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void CleaningQueue::threadFunc()
{
    logger().info(QStringLiteral("-> Clear EXIF Data queue started."));
    m_logInfo->addLog(false, QString(), QString(), QStringLiteral("Clear EXIF Data queue started."), false, false,
                      std::nullopt, 0, 0);
    if (m_delegate)
        m_delegate->cleaningQueueDidStart(*this);

    if (m_useCustomOutputFolder) {
        const QString text = QStringLiteral("-> Custom Output URL: ") + m_outputFolderUrl.value_or(QString())
            + QStringLiteral(", RW: false");
        logger().info(text);
        m_logInfo->addLog(false, QString(), QString(), text, false, false, std::nullopt, 0, 0);
    }

    // The runner is set up from the values captured in start, never from the live settings.
    CleaningRunner::Options options;
    options.info = m_info;
    options.runDate = m_logInfo->date();
    options.outputFolder = m_outputFolderUrl;
    // Output names are asked for only when a custom output folder is used.
    options.outputNames = m_useCustomOutputFolder;
    if (m_backupUrl) {
        options.backup = CleaningRunner::BackupStyle::Folder;
        options.backupFolder = m_backupUrl;
    }
    // Counting is on, so each outcome carries before and after counts for the log.
    options.countProperties = true;
    CleaningRunner runner(std::move(options), this);
    if (m_fileFactory)
        runner.setFileFactory(m_fileFactory);
    m_cleaned = 0;
    m_unchanged = 0;
    // Each call takes the first path under m_lock and answers none once the list is empty, so
    // paths appended mid-run are still cleaned. m_cancelled is handed to the runner by address.
    runner.run(
        [this]() -> std::optional<QString> {
            std::lock_guard lock(m_lock);
            if (m_list.isEmpty())
                return std::nullopt;
            return m_list.takeFirst();
        },
        &m_cancelled);
    // The log names a backup folder only when something went there.
    if (runner.backupsMade() > 0)
        m_logInfo->setBackupLocation(m_backupUrl);

    // This is the number appended, which can exceed cleaned plus unchanged when an outcome had no
    // file object or the run was cancelled.
    const int runTotal = total();
    logger().info(QStringLiteral("-> Cleaned: ") + QString::number(m_cleaned)
                  + QStringLiteral(" file(s) | No changes: ") + QString::number(m_unchanged)
                  + QStringLiteral(" file(s) | Total: ") + QString::number(runTotal) + QStringLiteral(" file(s)."));
    logger().info(QStringLiteral("-> Clear EXIF Data queue finished."));
    m_logInfo->addLog(false, QString(), QString(), QStringLiteral("-> Clear EXIF Data queue finished."), false, false,
                      std::nullopt, 0, 0);
    // save is called before the delegate hears of the stop.
    m_logInfo->save(m_activityLogsFolder, m_numberOfLogs);

    if (m_delegate)
        m_delegate->cleaningQueueDidStop(*this, m_cleaned, m_unchanged, runTotal, m_cancelled);

    std::lock_guard lock(m_lock);
    // Reset so that the next run's total counts only paths appended after this point.
    m_total = 0;
}

void CleaningQueue::runnerDidClean(CleaningRunner&, CleaningOutcome& outcome)
{
    // An outcome without a file object is neither logged nor counted as cleaned or unchanged.
    if (!outcome.file)
        return;
    MetaFile& file = *outcome.file;
    if (m_delegate)
        m_delegate->cleaningQueueWillClean(*this, file, m_cleaned + m_unchanged, total());

    // Cleared keys joined with commas: "Make" and "Model" give "Make,Model".
    const QString keys = outcome.clearedKeys.join(QLatin1Char(','));
    // Logged whenever the file was rewritten, even when no key was cleared.
    if (outcome.rewritten)
        logger().info(QStringLiteral("-> ") + file.fileUrl() + QStringLiteral(": Cleared ") + keys);
    // Cleaned needs a rewrite and at least one cleared key; a rewrite with no keys counts as
    // unchanged.
    const bool isCleaned = outcome.cleaned();
    if (isCleaned) {
        m_logInfo->addLog(true, file.fileUrl(), file.typeDescription(), keys, true, true, outcome.outputName,
                          outcome.before, outcome.after);
        ++m_cleaned;
        file.setStatus(QStringLiteral("Cleaned"));
    } else if (outcome.failure) {
        const QString reason = QStringLiteral("Not cleaned: ") + *outcome.failure;
        logger().error(QStringLiteral("-> ") + file.fileUrl() + QStringLiteral(": ") + reason);
        m_logInfo->addLog(true, file.fileUrl(), file.typeDescription(), reason, true, false, outcome.outputName,
                          outcome.before, outcome.after);
        ++m_unchanged;
        file.setStatus(QStringLiteral("Not cleaned"));
    } else {
        m_logInfo->addLog(true, file.fileUrl(), file.typeDescription(), QString(), true, false, outcome.outputName,
                          outcome.before, outcome.after);
        ++m_unchanged;
        file.setStatus(QStringLiteral("No change"));
    }
    // The counts passed here already include this file.
    if (m_delegate)
        m_delegate->cleaningQueueDidClean(*this, file, isCleaned, m_cleaned + m_unchanged, total());
}
