#pragma once

#include "diagnostics/LogHandler.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

// The application's log handler: every line goes to standard output and,
// while the setting keepLogs is on, is appended to this launch's log file
// ("Nixora_LOG_<yyyy_MM_dd_HH_mm_ss>.log" in the application-support folder;
// the three newest such files are kept). One process-wide instance;
// bootstrap() gives every new logger a copy that writes to the same file.
// Safe to call from any thread: each line lands whole, and lines of several
// threads never interleave.
class FileLogger : public LogHandler
{
public:
    static constexpr int keptLogFiles = 3;

    // The first call reads the settings: choose their domain before.
    static FileLogger& shared();
    // Makes every logger created from now on write through FileLogger. The
    // logger label (the class name) stands for the caller's source file.
    static void bootstrap();

    // Picks the log file in `folder` (none: standard output only), prints its
    // location, creates it and prunes older log files there.
    FileLogger(const std::optional<QString>& folder, const QDateTime& now);

    void log(LogLevel level, const QString& label, const QMap<QString, QString>& messageMetadata, const QString& source,
             const QString& message) override;

    // keepLogs of the settings is read when the handler is made; whoever
    // changes the setting later (on the settings' thread) passes it on here,
    // so that logging threads never read the settings. Copies share it.
    void setKeepLogs(bool keep) { m_keepLogs->store(keep); }
    bool keepLogs() const { return m_keepLogs->load(); }

    const std::optional<QString>& fileURL() const { return m_fileURL; }
    void prepareLogFile();
    // Appends to the existing log file; dropped when there is none.
    void appendLine(const QString& text);
    static void removeOldLogFiles(const QString& folder, int keepCount);

    // Handler metadata per key is never stored.
    std::optional<QString> metadataValue(const QString&) const { return std::nullopt; }
    void setMetadataValue(const QString&, const QString&) { }

    static QString logFileName(const QDateTime& date);
    // `file` is the label of the logger, a class name; text after its last "/".
    static QString formatLine(LogLevel level, const QString& time, quint64 threadId, const QString& file,
                              const QString& message);
    // The system-wide id of the calling thread.
    static quint64 currentThreadId();

private:
    std::optional<QString> m_folder;
    std::optional<QString> m_fileURL;
    std::shared_ptr<std::atomic<bool>> m_keepLogs;
};
