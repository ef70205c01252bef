#include "engine/CleaningRunner.h"

#include "diagnostics/Logger.h"
#include "engine/InputAccess.h"
#include "handlers/MetaFileFactory.h"
#include "model/DateConverterTool.h"
#include "model/MetaFile.h"
#include "platform/AnchoredFile.h"
#include "platform/FaultInjection.h"
#include "platform/FileIdentity.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const Logger& logger()
{
    static const Logger instance(QStringLiteral("CleaningRunner"));
    return instance;
}

// How many files may be taken but not yet reported: keeps memory flat
// however many files there are.
constexpr qsizetype kWindow = 16;

// Gives up on names after this many taken ones; only a hostile folder gets there.
constexpr int kMaxNameAttempts = 100000;

bool occupied(const QString& path)
{
    // A dangling symbolic link counts as taken: copying onto it would write
    // wherever it points.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

int countProperties(const MetaFile& file)
{
    int count = 0;
    for (const auto& property : file.properties())
        count += property->childCount();
    return count;
}

// `name` with "-n" before its extension.
QString numberedName(const QString& name, int n)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QLatin1Char('-') + QString::number(n);
    return dot < 0 ? name + suffix : name.left(dot) + suffix + name.mid(dot);
}

struct Slot
{
    QString key;
    bool done = false;
    CleaningOutcome outcome;
};

} // namespace

CleaningRunner::CleaningRunner(Options options, CleaningRunnerDelegate* delegate)
    : m_options(std::move(options))
    , m_delegate(delegate)
{
}

int CleaningRunner::defaultThreads()
{
    // Most of a file's time is the wait for its flush to disk; a few more
    // threads than cores keep the cores busy meanwhile.
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency() * 2, 2U, 8U));
}

QString CleaningRunner::backupCandidate(const QString& path, BackupStyle style, const QString& folder,
                                        const QDateTime& date, int attempt)
{
    const QString name = QFileInfo(path).fileName();
    if (style == BackupStyle::Folder) {
        const QString dated = DateConverterTool::shared().datedFileName(name, date);
        return folder + QLatin1Char('/') + (attempt == 0 ? dated : numberedName(dated, attempt + 1));
    }
    const QString base = folder + QLatin1Char('/') + name;
    return attempt == 0 ? base + QStringLiteral(".backup")
                        : base + QLatin1Char('.') + QString::number(attempt) + QStringLiteral(".backup");
}

QString CleaningRunner::freeBackupPath(const QString& path, BackupStyle style, const QString& folder,
                                       const QDateTime& date)
{
    return freeBackupPath(path, style, folder, date, {});
}

QString CleaningRunner::freeBackupPath(const QString& path, BackupStyle style, const QString& folder,
                                       const QDateTime& date, const QSet<QString>& taken)
{
    QString candidate;
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        candidate = backupCandidate(path, style, folder, date, attempt);
        if (!taken.contains(candidate) && !occupied(candidate))
            break;
    }
    return candidate;
}

// A free backup name that no other file of the run takes while this lives:
// files with the same name are copied at the same time.
struct CleaningRunner::Reservation
{
    Reservation(const CleaningRunner& runner, const QString& source, BackupStyle style, const QString& folder)
        : m_runner(runner)
    {
        std::lock_guard lock(m_runner.m_reservedMutex);
        path = freeBackupPath(source, style, folder, m_runner.m_options.runDate, m_runner.m_reserved);
        m_runner.m_reserved.insert(path);
    }
    ~Reservation()
    {
        std::lock_guard lock(m_runner.m_reservedMutex);
        m_runner.m_reserved.remove(path);
    }
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;

    QString path;

private:
    const CleaningRunner& m_runner;
};

std::optional<QString> CleaningRunner::makeBackup(CleaningOutcome& outcome) const
{
    QString folder = QFileInfo(outcome.path).absolutePath();
    if (m_options.backup == BackupStyle::Folder) {
        if (!m_options.info.temporaryDirectory)
            return QStringLiteral("there is no private temporary folder for the backup copy");
        if (!m_options.backupFolder)
            return QStringLiteral("there is no backup folder");
        folder = *m_options.info.temporaryDirectory;
    }
    // Copied through the file the name leads to now, opened without blocking:
    // a FIFO or a device is refused at once, and a file the handler would
    // refuse for its size is not copied first.
    if (std::optional<QString> unreadable = InputAccess::problem(outcome.path))
        return unreadable;
    QString problem;
    const std::unique_ptr<AnchoredFile> original = AnchoredFile::open(outcome.path, &problem);
    if (!original)
        return problem;
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        const Reservation target(*this, outcome.path, m_options.backup, folder);
        // QFile::copy writes a temporary file beside the target and renames
        // it, and never replaces an existing file.
        if (FaultInjection::fail(FaultInjection::Point::Copy))
            return QString::fromLocal8Bit(std::strerror(errno));
        QFile source(AnchoredFile::descriptorPath(original->fd()));
        if (source.copy(target.path)) {
            outcome.backupPath = target.path;
            if (m_options.backup == BackupStyle::Beside)
                ++m_backupsMade;
            return std::nullopt;
        }
        // Another process took the name meanwhile: the next one is tried.
        if (!occupied(target.path))
            return source.errorString();
    }
    return QStringLiteral("no free name for the backup copy");
}

void CleaningRunner::keepBackup(CleaningOutcome& outcome) const
{
    if (m_options.backup != BackupStyle::Folder || !outcome.backupPath || !m_options.backupFolder)
        return;
    const Reservation target(*this, outcome.path, BackupStyle::Folder, *m_options.backupFolder);
    QFile copy(*outcome.backupPath);
    if (!copy.rename(target.path)) {
        // The copy stays where it is: being the only copy of the original
        // content now, its place must be known.
        logger().error(QStringLiteral("-> The backup of ") + outcome.path + QStringLiteral(" could not be moved to ")
                       + target.path + QStringLiteral(" (") + copy.errorString() + QStringLiteral("); it is kept at ")
                       + *outcome.backupPath);
        return;
    }
    outcome.backupPath = target.path;
    ++m_backupsMade;
}

void CleaningRunner::work(CleaningOutcome& outcome) const
{
    outcome.file = m_fileFactory ? m_fileFactory(outcome.path) : MetaFileFactory::create(outcome.path);
    if (!outcome.file)
        return;
    MetaFile& file = *outcome.file;
    if (m_options.outputNames && m_options.outputFolder)
        outcome.outputName = file.outputFileName(m_options.outputFolder, m_options.runDate);
    if (m_options.countProperties)
        outcome.before = outcome.after = countProperties(file);
    if (!m_options.digestKinds.isEmpty())
        outcome.digestsBefore = file.digests(m_options.digestKinds);
    if (m_options.backup != BackupStyle::None) {
        // A file is never cleaned without the backup that was asked for.
        if (std::optional<QString> problem = makeBackup(outcome)) {
            outcome.failure = QStringLiteral("the backup could not be made: ") + *problem;
            return;
        }
    }

    outcome.rewritten = file.clearProperties(m_options.info, m_options.outputFolder, m_options.runDate);
    if (!outcome.rewritten)
        return;
    outcome.clearedKeys = file.lastClearedKeys();
    if (m_options.countProperties)
        outcome.after = countProperties(file);
    if (!m_options.digestKinds.isEmpty())
        outcome.digestsAfter = file.digests(m_options.digestKinds);
}

void CleaningRunner::report(CleaningOutcome& outcome)
{
    // In input order, so that backups of files with the same name are
    // numbered as the files were given.
    if (outcome.cleaned())
        keepBackup(outcome);
    if (m_delegate)
        m_delegate->runnerDidClean(*this, outcome);
}

void CleaningRunner::runHere(const Source& next, const std::atomic<bool>* cancelled)
{
    for (qsizetype index = 0; !cancelled || !*cancelled; ++index) {
        std::optional<QString> path = next();
        if (!path)
            return;
        CleaningOutcome outcome;
        outcome.index = index;
        outcome.path = *path;
        if (m_delegate)
            m_delegate->runnerWork(outcome, [&] { work(outcome); });
        else
            work(outcome);
        report(outcome);
    }
}

void CleaningRunner::run(const QStringList& paths)
{
    qsizetype next = 0;
    run([&]() -> std::optional<QString> {
        if (next >= paths.size())
            return std::nullopt;
        return paths[next++];
    });
}

void CleaningRunner::run(const Source& next, const std::atomic<bool>* cancelled)
{
    if (m_options.threads <= 1) {
        runHere(next, cancelled);
        return;
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Slot> pending; // from the first file not yet reported
    qsizetype reported = 0;
    qsizetype taken = 0;
    // The source had nothing left when last asked. Each report clears it:
    // the delegate may have added files meanwhile.
    bool dry = false;
    bool finished = false;

    auto worker = [&] {
        std::unique_lock lock(mutex);
        while (true) {
            changed.wait(lock, [&] { return finished || (!dry && taken < reported + kWindow); });
            if (finished)
                return;
            std::optional<QString> path;
            if (!cancelled || !*cancelled)
                path = next();
            if (!path) {
                dry = true;
                changed.notify_all();
                continue;
            }
            const qsizetype index = taken++;
            // Slots are only added at the back and removed at the front once
            // done, so this reference stays valid.
            Slot& slot = pending.emplace_back();
            slot.key = FileIdentity::keyOf(*path);
            slot.outcome.index = index;
            slot.outcome.path = *path;
            // An earlier turn of the same file is finished first.
            changed.wait(lock, [&] {
                for (qsizetype i = index - 1; i >= reported; --i) {
                    const Slot& earlier = pending[static_cast<size_t>(i - reported)];
                    if (!earlier.done && earlier.key == slot.key)
                        return false;
                }
                return true;
            });
            lock.unlock();
            if (m_delegate)
                m_delegate->runnerWork(slot.outcome, [&] { work(slot.outcome); });
            else
                work(slot.outcome);
            lock.lock();
            slot.done = true;
            changed.notify_all();
        }
    };

    std::vector<std::thread> pool;
    for (int i = 0; i < std::max(1, m_options.threads); ++i)
        pool.emplace_back(worker);
    {
        std::unique_lock lock(mutex);
        while (true) {
            changed.wait(lock, [&] { return (!pending.empty() && pending.front().done) || (dry && pending.empty()); });
            if (pending.empty()) {
                finished = true;
                changed.notify_all();
                break;
            }
            CleaningOutcome outcome = std::move(pending.front().outcome);
            pending.pop_front();
            ++reported;
            lock.unlock();
            report(outcome);
            outcome.file.reset();
            lock.lock();
            dry = false;
            changed.notify_all();
        }
    }
    for (std::thread& thread : pool)
        thread.join();
}
