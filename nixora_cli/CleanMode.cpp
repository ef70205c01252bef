#include "CleanMode.h"

#include "InputAccess.h"
#include "StandardOutput.h"
#include "handlers/MetaFileFactory.h"
#include "model/MetaFile.h"
#include "platform/FileIdentity.h"
#include "platform/Hasher.h"

#include "diagnostics/OutputCapture.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const QList<Hasher::Kind>& digestKinds()
{
    static const QList<Hasher::Kind> kinds = {Hasher::Kind::md5, Hasher::Kind::sha1, Hasher::Kind::sha256};
    return kinds;
}

bool occupied(const QString& path)
{
    // A dangling symbolic link counts as taken: copying onto it would write
    // wherever it points.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// How many files may be done but not yet printed: keeps memory flat however
// many inputs there are.
constexpr qsizetype kWindow = 16;

} // namespace

CleanMode::CleanMode(bool backup, CleaningInfo info, QDateTime runDate)
    : m_backup(backup)
    , m_info(std::move(info))
    , m_runDate(std::move(runDate))
{
}

QString CleanMode::backupPathFor(const QString& path)
{
    QString candidate = path + QStringLiteral(".backup");
    for (qint64 counter = 1; occupied(candidate); ++counter)
        candidate = path + QLatin1Char('.') + QString::number(counter) + QStringLiteral(".backup");
    return candidate;
}

void CleanMode::makeBackup(const QString& path)
{
    // QFile::copy writes a temporary file beside the target and renames it,
    // and never replaces an existing file.
    QFile::copy(path, backupPathFor(path));
}

QStringList CleanMode::digestBlock(const QString& title, const std::optional<QList<QString>>& digests)
{
    const QList<QString> values = digests.value_or(QList<QString>());
    return {title, QStringLiteral("  MD5: ") + values.value(0), QStringLiteral("  SHA1: ") + values.value(1),
            QStringLiteral("  SHA256: ") + values.value(2)};
}

bool CleanMode::cleanFile(const QString& path) const
{
    // A handler that does not hold the file's bytes streams it for its own
    // digest; the scope digests that pass for the lines below as well.
    const Hasher::ReuseScope reuse(digestKinds());
    StandardOutput::line(path + QLatin1Char(':'));
    const std::optional<QString> problem = InputAccess::problem(path);
    if (problem)
        StandardOutput::error(path + QStringLiteral(": cannot read the file: ") + *problem);
    // Nothing is copied from an input that is not read: a FIFO would hold the copy for ever.
    if (m_backup && !problem)
        makeBackup(path);
    const std::unique_ptr<MetaFile> file = MetaFileFactory::create(path);
    // Of the content the file object read and is about to clean.
    const std::optional<QList<QString>> before = file->digests(digestKinds());
    const bool cleaned = file->clearProperties(m_info, std::nullopt, m_runDate);
    for (const QString& removed : file->lastRemovedPaths())
        StandardOutput::line(QStringLiteral("removed: ") + removed);
    if (!cleaned) {
        StandardOutput::line(QStringLiteral("No change."));
        if (file->lastCleanFailed() && !problem)
            StandardOutput::error(path + QStringLiteral(": not cleaned, the file was left as it was"));
        return !problem && !file->lastCleanFailed();
    }
    StandardOutput::line(QStringLiteral("Cleaned."));
    QStringList lines = digestBlock(QStringLiteral("Original File Hashes:"), before);
    lines += digestBlock(QStringLiteral("Modified File Hashes:"), file->digests(digestKinds()));
    for (const QString& line : lines)
        StandardOutput::line(line);
    StandardOutput::line(QStringLiteral("Cleared properties: ") + file->lastClearedKeys().join(QLatin1Char(',')));
    return true;
}

int CleanMode::defaultThreads()
{
    // Most of a file's time is the wait for its flush to disk; a few more
    // threads than cores keep the cores busy meanwhile.
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency() * 2, 2U, 8U));
}

bool CleanMode::cleanFiles(const QStringList& paths, int threads) const
{
    const qsizetype count = paths.size();
    bool allDone = true;
    if (threads <= 1 || count <= 1) {
        for (const QString& path : paths)
            allDone = cleanFile(path) && allDone;
        return allDone;
    }
    QStringList identities;
    identities.reserve(count);
    for (const QString& path : paths)
        identities << FileIdentity::keyOf(path);

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<QByteArray> output(static_cast<size_t>(count));
    std::vector<bool> done(static_cast<size_t>(count), false);
    qsizetype next = 0;
    qsizetype printed = 0;

    auto worker = [&] {
        std::unique_lock lock(mutex);
        while (true) {
            changed.wait(lock, [&] { return next >= count || next < printed + kWindow; });
            if (next >= count)
                return;
            const qsizetype index = next++;
            // An earlier input naming the same file is finished first.
            changed.wait(lock, [&] {
                for (qsizetype i = index - 1; i >= printed; --i) {
                    if (!done[static_cast<size_t>(i)] && identities[i] == identities[index])
                        return false;
                }
                return true;
            });
            lock.unlock();
            QByteArray text;
            {
                OutputCapture capture;
                const bool fileDone = cleanFile(paths[index]);
                text = capture.take();
                lock.lock();
                allDone = fileDone && allDone;
                lock.unlock();
            }
            lock.lock();
            output[static_cast<size_t>(index)] = std::move(text);
            done[static_cast<size_t>(index)] = true;
            changed.notify_all();
        }
    };
    std::vector<std::thread> pool;
    for (int i = 0; i < std::min<qsizetype>(threads, count); ++i)
        pool.emplace_back(worker);
    {
        std::unique_lock lock(mutex);
        while (printed < count) {
            changed.wait(lock, [&] { return done[static_cast<size_t>(printed)]; });
            const QByteArray text = std::exchange(output[static_cast<size_t>(printed)], QByteArray());
            ++printed;
            changed.notify_all();
            lock.unlock();
            OutputCapture::write(text);
            lock.lock();
        }
    }
    for (std::thread& thread : pool)
        thread.join();
    return allDone;
}
