#pragma once

#include "engine/CleaningOutcome.h"
#include "engine/CleaningRunnerDelegate.h"
#include "model/CleaningInfo.h"
#include "platform/Hasher.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class MetaFile;

// Cleans a list of files: several at a time on worker threads of its own,
// each reported to the delegate in the order the files were taken. A file
// named twice (also through another name of the same file) is read and
// cleaned only after its earlier turn is done. Makes and names the backups.
// Takes every decision from its options: it reads no setting and writes no
// log. Only a bounded number of files is in flight, so memory stays flat
// however long the list is. One run at a time per object.
class CleaningRunner
{
public:
    enum class BackupStyle
    {
        None,
        // A copy beside the file before it is cleaned, kept whatever happens:
        // P.backup, else P.1.backup, P.2.backup, ...
        Beside,
        // A copy in the private temporary folder before the file is cleaned,
        // moved into the backup folder once the file was really cleaned:
        // name-<date>.ext, else name-<date>-2.ext, ...
        Folder,
    };

    struct Options
    {
        CleaningInfo info;
        QDateTime runDate;
        // Cleaned files go here; none: each file is rewritten in place.
        std::optional<QString> outputFolder;
        // Each outcome carries the name its file gets in `outputFolder`.
        bool outputNames = false;
        BackupStyle backup = BackupStyle::None;
        // For BackupStyle::Folder.
        std::optional<QString> backupFolder;
        // Property counts before and after (the tree is read again after a rewrite).
        bool countProperties = false;
        // Digests before, and after a rewrite.
        QList<Hasher::Kind> digestKinds;
        // Worker threads; 1 does every file on the thread that calls run().
        int threads = defaultThreads();
    };

    using FileFactory = std::function<std::unique_ptr<MetaFile>(const QString& path)>;
    // The next file of the run, none at its end; called under the runner's
    // lock from any of its threads, so it may grow while the run goes on.
    using Source = std::function<std::optional<QString>()>;

    CleaningRunner(Options options, CleaningRunnerDelegate* delegate);

    // Replaces MetaFileFactory::create; call before run().
    void setFileFactory(FileFactory factory) { m_fileFactory = std::move(factory); }

    // Cleans every file `next` gives, reporting on the calling thread; returns
    // when each file taken has been reported. A set `cancelled` stops taking
    // files; those already taken are finished and reported.
    void run(const Source& next, const std::atomic<bool>* cancelled = nullptr);
    void run(const QStringList& paths);

    // Backups that reached their place in this object's runs.
    int backupsMade() const { return m_backupsMade; }

    static int defaultThreads();

    // The `attempt`th name (from 0) for the backup of `path` in `folder` in the given style.
    static QString backupCandidate(const QString& path, BackupStyle style, const QString& folder, const QDateTime& date,
                                   int attempt);
    // The first candidate where nothing exists, not even a dangling link.
    static QString freeBackupPath(const QString& path, BackupStyle style, const QString& folder, const QDateTime& date);

private:
    struct Reservation;

    static QString freeBackupPath(const QString& path, BackupStyle style, const QString& folder, const QDateTime& date,
                                  const QSet<QString>& taken);

    void runHere(const Source& next, const std::atomic<bool>* cancelled);
    void work(CleaningOutcome& outcome) const;
    void report(CleaningOutcome& outcome);
    // Copies the original where the style puts it before a clean; the reason on failure.
    std::optional<QString> makeBackup(CleaningOutcome& outcome) const;
    void keepBackup(CleaningOutcome& outcome) const;

    Options m_options;
    CleaningRunnerDelegate* m_delegate;
    FileFactory m_fileFactory;
    mutable std::atomic<int> m_backupsMade = 0;
    mutable std::mutex m_reservedMutex;
    mutable QSet<QString> m_reserved;
};
