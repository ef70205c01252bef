/*
 * Writes each formatted log line to standard output and, while keepLogs is on, appends it to a
 * file for this launch. shared() builds the one instance, which names the file, prints its
 * location, creates it and prunes older files. bootstrap() gives each new logger a copy that
 * shares the path and the atomic keepLogs flag. One recursive mutex spans both writes, so lines
 * stay whole and appear in the same order in both places.
 */
#include "engine/FileLogger.h"

#include "diagnostics/ControlCharacters.h"
#include "diagnostics/LoggingSystem.h"
#include "engine/FolderPruner.h"
#include "engine/Settings.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <mutex>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

// One lock for every copy of the handler: a line is written to standard
// output and to the file before the next one starts.
std::recursive_mutex& outputMutex()
{
    // Recursive because log() holds the lock while calling appendLine(), which locks it again; a
    // plain mutex would deadlock there.
    static std::recursive_mutex mutex;
    return mutex;
}

void writeToStandardOutput(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    // Flushed at once, so the line has left the process before the lock is released, even when
    // standard output is fully buffered.
    std::fflush(stdout);
}

} // namespace

FileLogger& FileLogger::shared()
{
    static FileLogger instance(Settings::shared().applicationSupportFolder(), QDateTime::currentDateTime());
    return instance;
}

void FileLogger::bootstrap()
{
    // Built before the factory is installed, so the file is chosen, announced and pruned once, not
    // when the first logger appears.
    shared();
    LoggingSystem::bootstrap(
        [](const QString&) -> std::unique_ptr<LogHandler> { return std::make_unique<FileLogger>(shared()); });
}

FileLogger::FileLogger(const std::optional<QString>& folder, const QDateTime& now)
    : m_folder(folder)
    , m_keepLogs(std::make_shared<std::atomic<bool>>(Settings::shared().keepLogs))
{
    logLevel = LogLevel::Debug;
    if (!m_folder)
        return;
    // The name carries the time only to the second, so two launches in the same second share one
    // file.
    m_fileURL = *m_folder + QLatin1Char('/') + logFileName(now);
    {
        std::lock_guard lock(outputMutex());
        writeToStandardOutput((QStringLiteral("-> LOG FILE: ") + *m_fileURL + QLatin1Char('\n')).toUtf8());
    }
    prepareLogFile();
}

QString FileLogger::logFileName(const QDateTime& date)
{
    return QStringLiteral("Nixora_LOG_") + date.toLocalTime().toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss"))
        + QStringLiteral(".log");
}

void FileLogger::prepareLogFile()
{
    if (!m_fileURL)
        return;
    // NewOnly never truncates a file that appeared in between, and the owner-only mode applies
    // only when the file is created here.
    if (!QFileInfo::exists(*m_fileURL) && keepLogs()) {
        QFile file(*m_fileURL);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            file.close();
    }
    // Pruning runs whether or not keepLogs is on, and this launch's file, when made, is the newest
    // and so among the three kept.
    if (m_folder)
        removeOldLogFiles(*m_folder, keptLogFiles);
}

void FileLogger::removeOldLogFiles(const QString& folder, int keepCount)
{
    // Every .log file in the folder counts, not only those named by logFileName().
    const QFileInfoList entries = FolderPruner::entriesNewestFirst(folder, [](const QFileInfo& info) {
        return info.suffix() == QLatin1String("log");
    });
    FolderPruner::removeFrom(entries, keepCount);
}

quint64 FileLogger::currentThreadId()
{
    return static_cast<quint64>(::syscall(SYS_gettid));
}

QString FileLogger::formatLine(LogLevel level, const QString& time, quint64 threadId, const QString& file,
                               const QString& message)
{
    // With no slash, lastIndexOf gives -1, so the whole label is kept.
    const QString fileName = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
    // For example, label "engine/Foo", thread 42 and message "hi" give "[<level>][<time>][42] Foo
    // : hi".
    return QLatin1Char('[') + logLevelName(level) + QStringLiteral("][") + time + QStringLiteral("][")
        + QString::number(threadId) + QStringLiteral("] ") + fileName + QStringLiteral(" : ")
        + ControlCharacters::escaped(message);
}

void FileLogger::log(LogLevel level, const QString& label, const QMap<QString, QString>&, const QString&,
                     const QString& message)
{
    // Formatting happens before the lock is taken, so other threads wait only for the writes.
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString line = formatLine(level, time, currentThreadId(), label, message) + QLatin1Char('\n');
    std::lock_guard lock(outputMutex());
    writeToStandardOutput(line.toUtf8());
    if (keepLogs())
        appendLine(line);
}

void FileLogger::appendLine(const QString& text)
{
    if (!m_fileURL)
        return;
    std::lock_guard lock(outputMutex());
    // ExistingOnly: a file removed or never made (keepLogs off at launch) is not recreated.
    QFile file(*m_fileURL);
    // The file is opened and closed for each line, so nothing stays open between lines.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
        return;
    file.write(text.toUtf8());
    file.close();
}
