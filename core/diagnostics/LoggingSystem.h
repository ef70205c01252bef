#pragma once

#include "diagnostics/LogHandler.h"

#include <functional>
#include <memory>

// A small front end of our own rather than spdlog: the console line format is
// fixed to the character (level names, " :", sorted metadata, "[source]"),
// handlers are per-logger objects with their own level and metadata, and the
// file handler needs whole-line writes only; spdlog would add a dependency and
// a pattern language to end up with the same few lines.
//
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
