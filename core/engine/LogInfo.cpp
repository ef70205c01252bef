/*
 * Keeps one cleaning run's activity log: header counters and locations, plus rows. It reads them
 * from and writes them to a text file whose header ends at a dashed line, with every later line a
 * row. Each public member takes m_queue, and the *Locked helpers expect it to be held already.
 * Notifications are posted only after the lock is released, so a handler may call back into the
 * log without deadlocking on the non-recursive mutex. save() writes the file atomically, then
 * prunes the folder to the configured count.
 */
#include "engine/LogInfo.h"

#include "engine/FolderPruner.h"
#include "engine/LogField.h"
#include "engine/NotificationCenter.h"
#include "engine/Settings.h"
#include "model/DateConverterTool.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

const QString LogInfo::changedNotification = QStringLiteral("LogInfoChanged");
const QString LogInfo::addedNotification = QStringLiteral("LogInfoAdded");
const QString LogInfo::deletedNotification = QStringLiteral("LogInfoDeleted");

namespace {

const QString headerEnd = QStringLiteral("---------------------------");

QString fileNameFor(const QDateTime& date)
{
    // The name depends only on the log's date, so saving the same log again replaces its file.
    return DateConverterTool::shared().dateFmtForFileName().string(date) + QStringLiteral(".log");
}

} // namespace

LogInfo::LogInfo(const QDateTime& date, qint64 filesScanned, qint64 filesWiped, qint64 totalFilesWipedOverTime,
                 const std::optional<QString>& backupLocation, const std::optional<QString>& customOutputLocation,
                 int version)
    : m_version(version)
    , m_date(date)
    , m_filesScanned(filesScanned)
    , m_filesWiped(filesWiped)
    , m_totalFilesWipedOverTime(totalFilesWipedOverTime)
    , m_customOutputLocation(customOutputLocation)
    , m_backupLocation(backupLocation)
{
}

// An unreadable file, or one with no total line, keeps the settings' total; a file with no Version
// line keeps version 1, the older row layout.
LogInfo::LogInfo(const QString& url)
    : m_version(1)
    , m_date(QDateTime::currentDateTime())
    , m_totalFilesWipedOverTime(Settings::shared().filesWipedOverTime)
    , m_url(url)
{
    QFile file(url);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString content = QString::fromUtf8(file.readAll());
    const QStringList lines = content.split(QLatin1Char('\n'));

    // Lines count as header until the dashed line. Each line after it is parsed as a row in the
    // version read so far, so the Version line must precede it, as textLocked() writes it.
    bool header = true;
    for (const QString& line : lines) {
        if (!header) {
            m_logs << LogInfoRow(line, m_version);
            continue;
        }
        // Only the text between the first and second ':' becomes the value; written locations are
        // encoded, so they hold no ':'.
        const QStringList pieces = line.split(QLatin1Char(':'));
        const QString key = pieces[0].trimmed();
        const std::optional<QString> value = pieces.size() > 1 ? std::optional<QString>(pieces[1].trimmed())
                                                               : std::nullopt;
        if (key == QLatin1String("Date")) {
            m_date = DateConverterTool::shared().date(value.value_or(QString()));
        } else if (key == QLatin1String("Files Scanned")) {
            // A value that is not a number gives 0.
            m_filesScanned = value.value_or(QStringLiteral("0")).toLongLong();
        } else if (key == QLatin1String("Files Wiped")) {
            m_filesWiped = value.value_or(QStringLiteral("0")).toLongLong();
        } else if (key == QLatin1String("Total Files Wiped Over Time")) {
            m_totalFilesWipedOverTime = value.value_or(QStringLiteral("0")).toLongLong();
        } else if (key == QLatin1String("Backup Location")) {
            m_backupLocation = LogField::decoded(value.value_or(QString()));
        } else if (key == QLatin1String("Custom Output Location")) {
            m_customOutputLocation = LogField::decoded(value.value_or(QString()));
        } else if (key == QLatin1String("Version")) {
            m_version = static_cast<int>(value.value_or(QStringLiteral("1")).toLongLong());
        } else if (key == headerEnd) {
            header = false;
        }
    }
}

int LogInfo::version() const
{
    std::lock_guard lock(m_queue);
    return m_version;
}

QDateTime LogInfo::date() const
{
    std::lock_guard lock(m_queue);
    return m_date;
}

qint64 LogInfo::filesScanned() const
{
    std::lock_guard lock(m_queue);
    return m_filesScanned;
}

qint64 LogInfo::filesWiped() const
{
    std::lock_guard lock(m_queue);
    return m_filesWiped;
}

qint64 LogInfo::totalFilesWipedOverTime() const
{
    std::lock_guard lock(m_queue);
    return m_totalFilesWipedOverTime;
}

std::optional<QString> LogInfo::customOutputLocation() const
{
    std::lock_guard lock(m_queue);
    return m_customOutputLocation;
}

std::optional<QString> LogInfo::backupLocation() const
{
    std::lock_guard lock(m_queue);
    return m_backupLocation;
}

void LogInfo::setBackupLocation(const std::optional<QString>& location)
{
    std::lock_guard lock(m_queue);
    m_backupLocation = location;
}

QList<LogInfoRow> LogInfo::logs() const
{
    std::lock_guard lock(m_queue);
    return m_logs;
}

std::optional<QString> LogInfo::url() const
{
    std::lock_guard lock(m_queue);
    return m_url;
}

QString LogInfo::fileName() const
{
    return fileNameFor(date());
}

void LogInfo::addLog(bool visible, const QString& filename, const QString& filetype, const QString& log, bool counted,
                     bool wiped, const std::optional<QString>& outputFilename, qint64 before, qint64 after)
{
    // The row is stamped when it is added, not when it is saved.
    const QDateTime now = QDateTime::currentDateTime();
    QString name;
    {
        std::lock_guard lock(m_queue);
        // Rows added here always use the version-2 layout.
        m_logs << LogInfoRow(now, visible, filename, filetype, log, outputFilename, before, after, 2);
        // An uncounted row changes no counter, even when wiped; a counted, wiped row raises all
        // three counters.
        if (counted) {
            ++m_filesScanned;
            if (wiped) {
                ++m_filesWiped;
                ++m_totalFilesWipedOverTime;
            }
        }
        name = fileNameFor(m_date);
    }
    // Posted after the lock is released and delivered later on the main thread, with the file name
    // as the object.
    NotificationCenter::shared().postOnMainThread(changedNotification, name);
}

void LogInfo::removeRows(const LogInfoRow& row)
{
    std::lock_guard lock(m_queue);
    // Matches by date, file name and log text only, whatever the other fields hold.
    m_logs.removeAll(row);
}

QList<LogInfoRow> LogInfo::visibleRows() const
{
    std::lock_guard lock(m_queue);
    QList<LogInfoRow> rows;
    for (const LogInfoRow& row : m_logs) {
        if (row.visible)
            rows << row;
    }
    return rows;
}

QString LogInfo::text() const
{
    std::lock_guard lock(m_queue);
    return textLocked();
}

QString LogInfo::textLocked() const
{
    const QChar lf = QLatin1Char('\n');
    // Version comes first, so a reader knows the row layout before it reaches the rows.
    QString text = QStringLiteral("Version: ") + QString::number(m_version) + lf;
    text += QStringLiteral("Date: ") + DateConverterTool::shared().dateFmt().string(m_date) + lf;
    text += QStringLiteral("Files Scanned: ") + QString::number(m_filesScanned) + lf;
    text += QStringLiteral("Files Wiped: ") + QString::number(m_filesWiped) + lf;
    text += QStringLiteral("Total Files Wiped Over Time: ") + QString::number(m_totalFilesWipedOverTime) + lf;
    // Absent locations write no line, so reading the file back leaves them absent too.
    if (m_backupLocation)
        text += QStringLiteral("Backup Location: ") + LogField::encoded(*m_backupLocation, LogField::Kind::Split) + lf;
    if (m_customOutputLocation)
        text += QStringLiteral("Custom Output Location: ")
            + LogField::encoded(*m_customOutputLocation, LogField::Kind::Split) + lf;
    text += headerEnd + lf;
    for (const LogInfoRow& row : m_logs)
        text += row.lineText() + lf;
    return text;
}

bool LogInfo::writeLocked(const QString& url) const
{
    // QSaveFile writes to a temporary file, and only commit() replaces the target, so a reader
    // never sees half a log.
    QSaveFile file(url);
    if (file.open(QIODevice::WriteOnly)) {
        // Every cleaned file's path is in it: readable by the user only.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(textLocked().toUtf8());
        file.commit();
    }
    // Existence decides the answer, not the result of commit().
    return QFileInfo::exists(url);
}

bool LogInfo::write(const QString& url)
{
    bool exists = false;
    QString name;
    {
        std::lock_guard lock(m_queue);
        exists = writeLocked(url);
        name = fileNameFor(m_date);
    }
    // Observers that take delivery on the posting thread get it now; the others get it now only
    // when this is the main thread.
    if (exists)
        NotificationCenter::shared().post(addedNotification, name);
    return exists;
}

void LogInfo::save()
{
    const Settings& settings = Settings::shared();
    save(settings.activityLogsFolder(), settings.numberOfLogs);
}

void LogInfo::save(const std::optional<QString>& folder, int numberOfLogs)
{
    if (!folder)
        return;
    // Pruning follows even when the write failed. The listing is unfiltered, so every entry beyond
    // the newest numberOfLogs goes, and the file just written is normally among those kept.
    write(*folder + QLatin1Char('/') + fileName());
    pruneActivityLogs(folder, numberOfLogs);
}

void LogInfo::pruneActivityLogs()
{
    const Settings& settings = Settings::shared();
    pruneActivityLogs(settings.activityLogsFolder(), settings.numberOfLogs);
}

void LogInfo::pruneActivityLogs(const std::optional<QString>& folder, int numberOfLogs)
{
    if (!folder)
        return;
    // For example, 7 entries with numberOfLogs 5: the two oldest are removed, and each is
    // announced by name on the main thread.
    const QFileInfoList entries = FolderPruner::entriesNewestFirst(*folder);
    FolderPruner::removeFrom(entries, numberOfLogs, [](const QString& fileName) {
        NotificationCenter::shared().postOnMainThread(deletedNotification, fileName);
    });
}
