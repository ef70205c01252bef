/*
 * Runs the tool's clean mode. cleanFiles turns its settings into CleaningRunner options and hands
 * the runner a Printer as its delegate. For each file the runner calls runnerWork, which checks
 * the input, runs the clean and prints or records the verdict; runnerDidClean then writes the
 * output that was held back. Printer's allDone flag gathers the result of every file and becomes
 * the answer of cleanFiles.
 */
#include "CleanMode.h"

#include "JsonReport.h"
#include "OutputCapture.h"
#include "StandardOutput.h"
#include "engine/CleaningRunner.h"
#include "engine/InputAccess.h"
#include "model/MetaFile.h"
#include "platform/Hasher.h"

#include <QFileInfo>

#include <atomic>

namespace {

// The order md5, sha1, sha256 fixes the index of each digest in the lists that digestBlock and the
// JSON report read.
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
    Printer(bool capture, bool json)
        : m_capture(capture)
        , m_json(json)
    {
    }

    bool allDone() const { return m_allDone; }

    void runnerWork(CleaningOutcome& outcome, const std::function<void()>& work) override
    {
        // A handler that does not hold the file's bytes streams it for its
        // own digest; the scope digests that pass for the lines below as well.
        const Hasher::ReuseScope reuse(digestKinds());
        // The capture starts before the "<path>:" line, so that line, the error about an
        // unreadable input and the verdict all land in outcome.output and stay together when
        // several files run at once.
        std::optional<OutputCapture> capture;
        if (m_capture)
            capture.emplace();
        const QString& path = outcome.path;
        if (!m_json)
            StandardOutput::line(path + QLatin1Char(':'));
        // The access check runs before the clean so that its reason can explain a file that could
        // not be opened; the clean runs whatever the check says.
        const std::optional<QString> problem = InputAccess::problem(path);
        if (problem)
            StandardOutput::error(path + QStringLiteral(": cannot read the file: ") + *problem);
        work();
        const Verdict verdict = judge(outcome, problem);
        if (m_json)
            JsonReport::write(JsonReport::cleaning(outcome, verdict.name, verdict.reason));
        else
            print(outcome, verdict);
        // The flag is only ever lowered, so one failed file makes the whole run fail; it is atomic
        // because files can be worked on at the same time.
        if (!verdict.done)
            m_allDone = false;
        if (capture)
            outcome.output = capture->take();
    }

    void runnerDidClean(CleaningRunner&, CleaningOutcome& outcome) override { OutputCapture::write(outcome.output); }

private:
    struct Verdict
    {
        QString name;
        std::optional<QString> reason;
        // False when the file was left as it was by an error.
        bool done = true;
        // Worth a line on standard error, after "No change.".
        bool explained = false;
    };

    // Checks in this order: no opened file, a reported failure, no rewrite, then a rewrite.
    // Example: a rewritten file whose MD5, SHA1 and SHA256 before and after are equal and
    // non-empty is "no change". If the MD5 is empty, equal lists prove nothing and the file counts
    // as "cleaned".
    static Verdict judge(const CleaningOutcome& outcome, const std::optional<QString>& problem)
    {
        const QString failed = QStringLiteral("failed");
        if (!outcome.file)
            return {failed, problem.value_or(QStringLiteral("the file could not be opened")), false, false};
        if (outcome.failure)
            return {failed, QStringLiteral("not cleaned, ") + *outcome.failure, false, true};
        if (!outcome.rewritten) {
            if (problem)
                return {failed, QStringLiteral("cannot read the file: ") + *problem, false, false};
            if (outcome.file->lastCleanFailed())
                return {failed, QStringLiteral("not cleaned, the file was left as it was"), false, true};
            return {QStringLiteral("no change"), std::nullopt, true, false};
        }
        // A rewrite that came out byte for byte the same changed nothing.
        if (outcome.digestsBefore && outcome.digestsAfter && *outcome.digestsBefore == *outcome.digestsAfter
            && !outcome.digestsBefore->value(0).isEmpty())
            return {QStringLiteral("no change"), std::nullopt, true, false};
        return {QStringLiteral("cleaned"), std::nullopt, true, false};
    }

    static void print(const CleaningOutcome& outcome, const Verdict& verdict)
    {
        const QString& path = outcome.path;
        if (outcome.file && !outcome.failure) {
            for (const QString& removed : outcome.file->lastRemovedPaths())
                StandardOutput::line(QStringLiteral("removed: ") + removed);
        }
        // The text form decides from outcome.rewritten and outcome.failure, not from the verdict
        // name, so a rewrite with equal digests still prints "Cleaned." here.
        if (!outcome.rewritten || outcome.failure) {
            StandardOutput::line(QStringLiteral("No change."));
            if (verdict.explained)
                StandardOutput::error(path + QStringLiteral(": ") + *verdict.reason);
            return;
        }
        StandardOutput::line(QStringLiteral("Cleaned."));
        QStringList lines = CleanMode::digestBlock(QStringLiteral("Original File Hashes:"), outcome.digestsBefore);
        lines += CleanMode::digestBlock(QStringLiteral("Modified File Hashes:"), outcome.digestsAfter);
        for (const QString& line : lines)
            StandardOutput::line(line);
        // Keys are joined with commas and no space, and duplicates are kept, unlike in the JSON
        // record.
        StandardOutput::line(QStringLiteral("Cleared properties: ") + outcome.clearedKeys.join(QLatin1Char(',')));
    }

    bool m_capture;
    bool m_json;
    std::atomic<bool> m_allDone = true;
};

} // namespace

CleanMode::CleanMode(bool backup, CleaningInfo info, QDateTime runDate, bool json)
    : m_backup(backup)
    , m_info(std::move(info))
    , m_runDate(std::move(runDate))
    , m_json(json)
{
}

QString CleanMode::backupPathFor(const QString& path)
{
    // The input's own folder is passed as the place for the backup, with a null date.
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
    // One thread or one path means no overlap, so output goes out as it comes and the runner gets
    // one thread. Example: threads 8 with a single path runs sequentially and without capture.
    const bool sequential = threads <= 1 || paths.size() <= 1;
    Printer printer(!sequential, m_json);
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
