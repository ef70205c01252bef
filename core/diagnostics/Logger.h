#pragma once

#include "diagnostics/LogHandler.h"

#include <QMap>
#include <QString>

#include <memory>

// A labelled logger; its handler is picked by LoggingSystem when it is made.
// Keep one per class (usually a function-local static).
class Logger
{
public:
    explicit Logger(const QString& label);
    ~Logger();

    const QString& label() const { return m_label; }
    LogHandler& handler() { return *m_handler; }

    void log(LogLevel level, const QString& message, const QMap<QString, QString>& metadata = {}) const;
    void trace(const QString& message) const { log(LogLevel::Trace, message); }
    void debug(const QString& message) const { log(LogLevel::Debug, message); }
    void info(const QString& message) const { log(LogLevel::Info, message); }
    void notice(const QString& message) const { log(LogLevel::Notice, message); }
    void warning(const QString& message) const { log(LogLevel::Warning, message); }
    void error(const QString& message) const { log(LogLevel::Error, message); }
    void critical(const QString& message) const { log(LogLevel::Critical, message); }

private:
    QString m_label;
    std::unique_ptr<LogHandler> m_handler;
};
