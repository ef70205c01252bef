#pragma once

#include "engine/LogHandler.h"

#include <functional>
#include <memory>

// Process-wide logging set-up: which handler each new logger gets, and the
// source name written into lines. Until bootstrap() is called every logger
// gets a ConsoleLogHandler. Thread-safe.
class LoggingSystem
{
public:
    using Factory = std::function<std::unique_ptr<LogHandler>(const QString& label)>;

    static void bootstrap(Factory factory);
    static std::unique_ptr<LogHandler> makeHandler(const QString& label);

    static void setSource(const QString& source);
    static QString source();
};
