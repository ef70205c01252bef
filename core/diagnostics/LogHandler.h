#pragma once

#include "diagnostics/LogLevel.h"

#include <QMap>
#include <QString>

// Receives the messages of one logger. Implementations must be safe to call
// from several threads and must write whole lines.
class LogHandler
{
public:
    virtual ~LogHandler() = default;

    LogLevel logLevel = LogLevel::Info;
    QMap<QString, QString> metadata;

    // Called only for messages at or above logLevel. `label` is the logger's label.
    virtual void log(LogLevel level, const QString& label, const QMap<QString, QString>& messageMetadata,
                     const QString& source, const QString& message)
        = 0;
};
