/*
 * Severities in ascending order; Logger filters by comparing them.
 */
#pragma once

#include <QString>

#include <optional>

enum class LogLevel
{
    Trace = 0,
    Debug,
    Info,
    Notice,
    Warning,
    Error,
    Critical,
};

QString logLevelName(LogLevel level);
std::optional<LogLevel> logLevelFromName(const QString& name);
