/*
 * Routes the tool's log lines: normally through the base console handler, with errors echoed to
 * standard error; once switched for JSON output, only to standard error.
 */
#include "DiagnosticEchoHandler.h"

#include "OutputCapture.h"
#include "StandardOutput.h"

std::atomic<bool> DiagnosticEchoHandler::s_standardErrorOnly = false;

void DiagnosticEchoHandler::log(LogLevel level, const QString& label, const QMap<QString, QString>& messageMetadata,
                                const QString& source, const QString& message)
{
    if (s_standardErrorOnly) {
        // The base handler is skipped, so standard output carries only the records.
        StandardOutput::errorLine(currentLine(level, label, messageMetadata, source, message));
        return;
    }
    ConsoleLogHandler::log(level, label, messageMetadata, source, message);
    if (level >= LogLevel::Error)
        StandardOutput::error(label + QStringLiteral(": ") + message);
}

void DiagnosticEchoHandler::write(const QByteArray& line)
{
    OutputCapture::write(line);
}

void DiagnosticEchoHandler::setStandardErrorOnly(bool on)
{
    s_standardErrorOnly = on;
}
