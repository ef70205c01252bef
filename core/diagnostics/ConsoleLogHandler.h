#pragma once

#include "diagnostics/LogHandler.h"

#include <QByteArray>

// The default handler: one line per message on standard output,
// "<time> <level> <label> :[ k=v ...] [<source>] <message>".
class ConsoleLogHandler : public LogHandler
{
public:
    void log(LogLevel level, const QString& label, const QMap<QString, QString>& messageMetadata, const QString& source,
             const QString& message) override;

    // The line for a message logged now, with this handler's metadata.
    QString currentLine(LogLevel level, const QString& label, const QMap<QString, QString>& messageMetadata,
                        const QString& source, const QString& message) const;
    // The line without its trailing line feed; the time is passed in for tests.
    static QString formatLine(const QString& time, LogLevel level, const QString& label,
                              const QMap<QString, QString>& metadata, const QString& source, const QString& message);

protected:
    // Puts one finished line (line feed included) out. Here: standard output,
    // flushed at once, the lines of several threads never interleaving.
    virtual void write(const QByteArray& line);
};
