/*
 * Each Logger owns a handler made once for its label, and drops messages below that handler's
 * level before forwarding them.
 */
#include "diagnostics/Logger.h"

#include "diagnostics/LoggingSystem.h"

Logger::Logger(const QString& label)
    : m_label(label)
    , m_handler(LoggingSystem::makeHandler(label))
{
}

Logger::~Logger() = default;

void Logger::log(LogLevel level, const QString& message, const QMap<QString, QString>& metadata) const
{
    if (level < m_handler->logLevel)
        return;
    m_handler->log(level, m_label, metadata, LoggingSystem::source(), message);
}
