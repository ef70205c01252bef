/*
 * Maps LogLevel to lowercase names and back through one table indexed by the enum's numeric value.
 */
#include "diagnostics/LogLevel.h"

#include <array>

namespace {
// The order must follow the enum, since a level's value is its index.
const std::array<const char*, 7> kNames = {"trace", "debug", "info", "notice", "warning", "error", "critical"};
}

QString logLevelName(LogLevel level)
{
    return QString::fromLatin1(kNames[static_cast<size_t>(level)]);
}

std::optional<LogLevel> logLevelFromName(const QString& name)
{
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (name == QLatin1String(kNames[i]))
            return static_cast<LogLevel>(i);
    }
    return std::nullopt;
}
