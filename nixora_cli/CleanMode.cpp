#include "CleanMode.h"

#include "StandardOutput.h"
#include "engine/CleaningRunner.h"
#include "engine/InputAccess.h"
#include "model/MetaFile.h"
#include "platform/Hasher.h"

#include "diagnostics/OutputCapture.h"

#include <QFileInfo>

#include <atomic>

namespace {

const QList<Hasher::Kind>& digestKinds()
{
    static const QList<Hasher::Kind> kinds = {Hasher::Kind::md5, Hasher::Kind::sha1, Hasher::Kind::sha256};
    return kinds;
}

// Prints each file's lines. With several files in flight, a file's standard
// output is held back while it is worked on and printed in input order;
// with one at a time it goes out as it comes.
class Printer : public CleaningRunnerDelegate
{
public:
    explicit Printer(bool capture)
        : m_capture(capture)
    {
    }

    bool allDone() const { return m_allDone; }

    void runnerWork(CleaningOutcome& outcome, const std::function<void()>& work) override
    {
        // A handler that does not hold the file's bytes streams it for its
        // own digest; the scope digests that pass for the lines below as well.
        const Hasher::ReuseScope reuse(digestKinds());
        std::optional<OutputCapture> capture;
        if (m_capture)
            capture.emplace();
        const QString& path = outcome.path;
        StandardOutput::line(path + QLatin1Char(':'));
        const std::optional<QString> problem = InputAccess::problem(path);
        if (problem)
            StandardOutput::error(path + QStringLiteral(": cannot read the file: ") + *problem);
        work();
        if (!print(outcome, problem.has_value()))
            m_allDone = false;
        if (capture)
            outcome.output = capture->take();
    }

    void runnerDidClean(CleaningRunner&, CleaningOutcome& outcome) override { OutputCapture::write(outcome.output); }

private:
    static bool print(const CleaningOutcome& outcome, bool unreadable)
    {
        const QString& path = outcome.path;
        if (!outcome.file) {
            StandardOutput::line(QStringLiteral("No change."));
            return false;
        }
        MetaFile& file = *outcome.file;
        if (outcome.failure) {
            StandardOutput::line(QStringLiteral("No change."));
            StandardOutput::error(path + QStringLiteral(": not cleaned, ") + *outcome.failure);
            return false;
        }
        for (const QString& removed : file.lastRemovedPaths())
            StandardOutput::line(QStringLiteral("removed: ") + removed);
        if (!outcome.rewritten) {
            StandardOutput::line(QStringLiteral("No change."));
            if (file.lastCleanFailed() && !unreadable)
                StandardOutput::error(path + QStringLiteral(": not cleaned, the file was left as it was"));
            return !unreadable && !file.lastCleanFailed();
        }
        StandardOutput::line(QStringLiteral("Cleaned."));
        QStringList lines = CleanMode::digestBlock(QStringLiteral("Original File Hashes:"), outcome.digestsBefore);
        lines += CleanMode::digestBlock(QStringLiteral("Modified File Hashes:"), outcome.digestsAfter);
        for (const QString& line : lines)
            StandardOutput::line(line);
        StandardOutput::line(QStringLiteral("Cleared properties: ") + outcome.clearedKeys.join(QLatin1Char(',')));
        return true;
    }

    bool m_capture;
    std::atomic<bool> m_allDone = true;
};

} // namespace

CleanMode::CleanMode(bool backup, CleaningInfo info, QDateTime runDate)
    : m_backup(backup)
    , m_info(std::move(info))
    , m_runDate(std::move(runDate))
{
}

QString CleanMode::backupPathFor(const QString& path)
{
    return CleaningRunner::freeBackupPath(path, CleaningRunner::BackupStyle::Beside, QFileInfo(path).absolutePath(),
                                          QDateTime());
}

QStringList CleanMode::digestBlock(const QString& title, const std::optional<QList<QString>>& digests)
{
    const QList<QString> values = digests.value_or(QList<QString>());
    return {title, QStringLiteral("  MD5: ") + values.value(0), QStringLiteral("  SHA1: ") + values.value(1),
            QStringLiteral("  SHA256: ") + values.value(2)};
}

bool CleanMode::cleanFile(const QString& path) const
{
    return cleanFiles({path}, 1);
}

int CleanMode::defaultThreads()
{
    return CleaningRunner::defaultThreads();
}

bool CleanMode::cleanFiles(const QStringList& paths, int threads) const
{
    const bool sequential = threads <= 1 || paths.size() <= 1;
    Printer printer(!sequential);
    CleaningRunner::Options options;
    options.info = m_info;
    options.runDate = m_runDate;
    options.backup = m_backup ? CleaningRunner::BackupStyle::Beside : CleaningRunner::BackupStyle::None;
    options.digestKinds = digestKinds();
    options.threads = sequential ? 1 : threads;
    CleaningRunner runner(std::move(options), &printer);
    runner.run(paths);
    return printer.allDone();
}
