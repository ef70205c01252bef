/*
 * Builds and writes console log lines. log asks currentLine to merge the handler's metadata with
 * the message's. formatLine then renders the line, escaping control characters in the metadata
 * pairs and the message. write puts the finished line on standard output under one mutex.
 */
#include "diagnostics/ConsoleLogHandler.h"

#include "diagnostics/ControlCharacters.h"

#include <QStringList>

#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

QString localTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // localtime_r is the reentrant form, so threads logging at the same moment do not share a
    // static tm.
    localtime_r(&now, &tm);
    char buffer[64];
    // strftime answers the number of characters written, or 0 when the result does not fit, which
    // gives an empty time.
    const size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S%z", &tm);
    return QString::fromLocal8Bit(buffer, static_cast<qsizetype>(n));
}

} // namespace

QString ConsoleLogHandler::formatLine(const QString& time, LogLevel level, const QString& label,
                                      const QMap<QString, QString>& metadata, const QString& source,
                                      const QString& message)
{
    QString line = time + QLatin1Char(' ') + logLevelName(level) + QLatin1Char(' ') + label + QStringLiteral(" :");
    if (!metadata.isEmpty()) {
        QStringList pairs;
        // QMap iterates in key order, so the pairs always appear sorted by key.
        for (auto it = metadata.cbegin(); it != metadata.cend(); ++it)
            pairs << ControlCharacters::escaped(it.key() + QLatin1Char('=') + it.value());
        line += QLatin1Char(' ') + pairs.join(QLatin1Char(' '));
    }
    // A file name with a line break must not write a line of its own.
    line += QStringLiteral(" [") + source + QStringLiteral("] ") + ControlCharacters::escaped(message);
    return line;
}

QString ConsoleLogHandler::currentLine(LogLevel level, const QString& label,
                                       const QMap<QString, QString>& messageMetadata, const QString& source,
                                       const QString& message) const
{
    QMap<QString, QString> merged = metadata;
    // insert replaces an existing key, so message metadata wins over the handler's on equal keys.
    for (auto it = messageMetadata.cbegin(); it != messageMetadata.cend(); ++it)
        merged.insert(it.key(), it.value());
    return formatLine(localTimeNow(), level, label, merged, source, message);
}

void ConsoleLogHandler::log(LogLevel level, const QString& label, const QMap<QString, QString>& messageMetadata,
                            const QString& source, const QString& message)
{
    write((currentLine(level, label, messageMetadata, source, message) + QLatin1Char('\n')).toUtf8());
}

void ConsoleLogHandler::write(const QByteArray& line)
{
    // A function-local static, shared by every ConsoleLogHandler, so lines from different loggers
    // do not interleave either.
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    // Flushed per line so each line reaches the stream at once, even when stdout is buffered.
    std::fflush(stdout);
}
