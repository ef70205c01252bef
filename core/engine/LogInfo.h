#pragma once

#include "engine/LogInfoRow.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <mutex>
#include <optional>

// The activity log of one cleaning run, in memory and on disk. Every member
// may be called from any thread: the log's serial queue is a mutex that
// serialises additions, reads and writes, so rows added before save() are
// always in the file. Notifications: "LogInfoChanged" after each row and
// "LogInfoDeleted" for each pruned file (both later, on the main thread),
// "LogInfoAdded" on the thread that wrote the file.
class LogInfo
{
public:
    static const QString changedNotification;
    static const QString addedNotification;
    static const QString deletedNotification;

    LogInfo(const QDateTime& date, qint64 filesScanned, qint64 filesWiped, qint64 totalFilesWipedOverTime,
            const std::optional<QString>& backupLocation, const std::optional<QString>& customOutputLocation,
            int version = 2);
    // Reads a log file; an unreadable file gives an empty log dated now.
    explicit LogInfo(const QString& url);

    LogInfo(const LogInfo&) = delete;
    LogInfo& operator=(const LogInfo&) = delete;

    int version() const;
    QDateTime date() const;
    qint64 filesScanned() const;
    qint64 filesWiped() const;
    qint64 totalFilesWipedOverTime() const;
    std::optional<QString> customOutputLocation() const;
    std::optional<QString> backupLocation() const;
    void setBackupLocation(const std::optional<QString>& location);
    QList<LogInfoRow> logs() const;
    std::optional<QString> url() const;

    // The file name the log is saved under: its date and ".log".
    QString fileName() const;

    void addLog(bool visible, const QString& filename, const QString& filetype, const QString& log, bool counted,
                bool wiped, const std::optional<QString>& outputFilename, qint64 before, qint64 after);
    // Removes every row equal to `row`.
    void removeRows(const LogInfoRow& row);
    QList<LogInfoRow> visibleRows() const;

    // The whole file text.
    QString text() const;
    // Writes the file atomically; true when a file exists at `url` afterwards.
    bool write(const QString& url);
    // Writes into the activity-log folder of the settings and prunes it; on
    // the thread that owns the settings.
    void save();
    // The same with the folder and the number of logs to keep given, for a
    // worker thread that took them when its run started.
    void save(const std::optional<QString>& folder, int numberOfLogs);

    static void pruneActivityLogs();
    static void pruneActivityLogs(const std::optional<QString>& folder, int numberOfLogs);

private:
    bool writeLocked(const QString& url) const;
    QString textLocked() const;

    mutable std::mutex m_queue;
    int m_version = 2;
    QDateTime m_date;
    qint64 m_filesScanned = 0;
    qint64 m_filesWiped = 0;
    qint64 m_totalFilesWipedOverTime = 0;
    std::optional<QString> m_customOutputLocation;
    std::optional<QString> m_backupLocation;
    QList<LogInfoRow> m_logs;
    std::optional<QString> m_url;
};
