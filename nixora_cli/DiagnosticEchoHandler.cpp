#include "DiagnosticEchoHandler.h"

#include "StandardOutput.h"

void DiagnosticEchoHandler::log(LogLevel level, const QString& label, const QMap<QString, QString>& messageMetadata,
                                const QString& source, const QString& message)
{
    ConsoleLogHandler::log(level, label, messageMetadata, source, message);
    if (level >= LogLevel::Error)
        StandardOutput::error(label + QStringLiteral(": ") + message);
}
