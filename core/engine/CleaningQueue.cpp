#include "engine/CleaningQueue.h"

#include "diagnostics/Logger.h"
#include "engine/Settings.h"
#include "handlers/MetaFileFactory.h"
#include "model/DateConverterTool.h"
#include "model/MetaFile.h"
#include "platform/FileIdentity.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <future>

namespace {

const Logger& logger()
{
    static const Logger instance(QStringLiteral("CleaningQueue"));
    return instance;
}

int countProperties(const MetaFile& file)
{
    int count = 0;
    for (const auto& property : file.properties())
        count += property->childCount();
    return count;
}

// `name` with "-n" before its extension for n > 1.
QString numberedName(const QString& name, int n)
{
    if (n <= 1)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QLatin1Char('-') + QString::number(n);
    return dot < 0 ? name + suffix : name.left(dot) + suffix + name.mid(dot);
}

constexpr int maxNameAttempts = 1000;

// Copies `source` into `folder` under `name`, or a numbered variant of it when
// another input of the run already took that name.
std::optional<QString> copyAside(const QString& source, const QString& folder, const QString& name)
{
    for (int n = 1; n <= maxNameAttempts; ++n) {
        const QString target = folder + QLatin1Char('/') + numberedName(name, n);
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        if (QFile::copy(source, target))
            return target;
        return std::nullopt;
    }
    return std::nullopt;
}

// Moves the copy into the backup folder without replacing an existing backup.
void moveIntoBackupFolder(const QString& copy, const QString& folder, const QString& name)
{
    for (int n = 1; n <= maxNameAttempts; ++n) {
        const QString target = folder + QLatin1Char('/') + numberedName(name, n);
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        QFile::rename(copy, target);
        return;
    }
}

} // namespace

CleaningQueue::CleaningQueue(CleaningQueueDelegate* delegate)
    : m_delegate(delegate)
{
    Settings& settings = Settings::shared();
    m_useCustomOutputFolder = settings.useCustomOutputURL;
    m_backupUrl = settings.backupURL();
    if (m_useCustomOutputFolder)
        m_outputFolderUrl = settings.outputFolderURL();
    m_logInfo = std::make_shared<LogInfo>(QDateTime::currentDateTime(), 0, 0, settings.filesWipedOverTime, m_backupUrl,
                                          m_useCustomOutputFolder ? m_outputFolderUrl : std::nullopt);
}

CleaningQueue::~CleaningQueue()
{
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
    if (m_running)
        return;
    if (m_thread.joinable())
        m_thread.join();
    m_running = true;
    m_cancelled = false;
    // The run's options, taken on the caller's thread: the worker never reads
    // the shared settings, which their owner may change meanwhile.
    const Settings& settings = Settings::shared();
    m_info = settings.cleaningInfo();
    m_activityLogsFolder = settings.activityLogsFolder();
    m_numberOfLogs = settings.numberOfLogs;
    m_thread = std::thread([this, self = weak_from_this().lock()] {
        threadFunc();
        m_running = false;
    });
}

void CleaningQueue::waitUntilFinished()
{
    std::lock_guard lock(m_threadMutex);
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void CleaningQueue::threadFunc()
{
    logger().info(QStringLiteral("-> Clear EXIF Data queue started."));
    const QDateTime runDate = m_logInfo->date();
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

    const std::optional<QString>& temporaryFolder = m_info.temporaryDirectory;
    int cleaned = 0;
    int unchanged = 0;

    // The next file is made (read, parsed, digested) on a second thread
    // while the current one is cleaned; one file object per thread.
    const auto make = [this](const QString& url) {
        return m_fileFactory ? m_fileFactory(url) : MetaFileFactory::create(url);
    };
    const auto takeUrl = [this]() -> std::optional<QString> {
        std::lock_guard lock(m_lock);
        if (m_list.isEmpty())
            return std::nullopt;
        return m_list.takeFirst();
    };
    std::optional<QString> nextUrl;
    std::future<std::unique_ptr<MetaFile>> nextFile;

    while (!m_cancelled) {
        // Made outside the lock: loading a file can take a while, and the
        // main thread must be able to append meanwhile.
        std::unique_ptr<MetaFile> file;
        if (nextUrl) {
            file = nextFile.valid() ? nextFile.get() : make(*nextUrl);
            nextUrl.reset();
        } else if (const std::optional<QString> url = takeUrl()) {
            file = make(*url);
        } else {
            break;
        }
        if (!file)
            continue;
        nextUrl = takeUrl();
        // The same file again must be read after this cleaning, not before.
        if (nextUrl && FileIdentity::keyOf(*nextUrl) != FileIdentity::keyOf(file->fileUrl()))
            nextFile = std::async(std::launch::async, make, *nextUrl);

        if (m_delegate)
            m_delegate->cleaningQueueWillClean(*this, *file, cleaned + unchanged, total());

        const QString backupName = DateConverterTool::shared().datedFileName(QFileInfo(file->fileUrl()).fileName(),
                                                                             runDate);
        std::optional<QString> temporaryBackup;
        if (m_backupUrl && temporaryFolder)
            temporaryBackup = copyAside(file->fileUrl(), *temporaryFolder, backupName);

        std::optional<QString> outputName;
        if (m_useCustomOutputFolder && m_outputFolderUrl)
            outputName = file->outputFileName(m_outputFolderUrl, runDate);

        const int before = countProperties(*file);
        const bool rewritten = file->clearProperties(m_info, m_outputFolderUrl, runDate);

        // Taken before load(), which a handler may use to start afresh.
        const QStringList clearedKeys = rewritten ? file->lastClearedKeys() : QStringList();
        const QString keys = clearedKeys.join(QLatin1Char(','));
        const bool isCleaned = rewritten && !clearedKeys.isEmpty();
        int after = before;
        if (rewritten) {
            logger().info(QStringLiteral("-> ") + file->fileUrl() + QStringLiteral(": Cleared ") + keys);
            file->load();
            after = countProperties(*file);
        }

        if (isCleaned) {
            if (m_backupUrl && temporaryBackup)
                moveIntoBackupFolder(*temporaryBackup, *m_backupUrl, backupName);
            m_logInfo->addLog(true, file->fileUrl(), file->typeDescription(), keys, true, true, outputName, before,
                              after);
            ++cleaned;
            file->setStatus(QStringLiteral("Cleaned"));
        } else {
            m_logInfo->addLog(true, file->fileUrl(), file->typeDescription(), QString(), true, false, outputName,
                              before, after);
            ++unchanged;
            file->setStatus(QStringLiteral("No change"));
        }
        if (m_delegate)
            m_delegate->cleaningQueueDidClean(*this, *file, isCleaned, cleaned + unchanged, total());
    }

    if (nextUrl) {
        if (nextFile.valid())
            nextFile.wait();
        std::lock_guard lock(m_lock);
        m_list.prepend(*nextUrl);
    }

    const int runTotal = total();
    logger().info(QStringLiteral("-> Cleaned: ") + QString::number(cleaned) + QStringLiteral(" file(s) | No changes: ")
                  + QString::number(unchanged) + QStringLiteral(" file(s) | Total: ") + QString::number(runTotal)
                  + QStringLiteral(" file(s)."));
    logger().info(QStringLiteral("-> Clear EXIF Data queue finished."));
    m_logInfo->addLog(false, QString(), QString(), QStringLiteral("-> Clear EXIF Data queue finished."), false, false,
                      std::nullopt, 0, 0);
    m_logInfo->save(m_activityLogsFolder, m_numberOfLogs);

    if (m_delegate)
        m_delegate->cleaningQueueDidStop(*this, cleaned, unchanged, runTotal, m_cancelled);

    std::lock_guard lock(m_lock);
    m_total = 0;
}
