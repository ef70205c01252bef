/*
 * Keeps the factory and the source name as function-local statics behind one mutex. makeHandler
 * copies the factory under the lock, calls it outside, and falls back to a console handler.
 */
#include "diagnostics/LoggingSystem.h"

#include "diagnostics/ConsoleLogHandler.h"

#include <mutex>

namespace {

std::mutex& mutex()
{
    static std::mutex m;
    return m;
}

LoggingSystem::Factory& factory()
{
    static LoggingSystem::Factory f;
    return f;
}

QString& sourceName()
{
    static QString s = QStringLiteral("nixora_cli");
    return s;
}

} // namespace

void LoggingSystem::bootstrap(Factory f)
{
    std::lock_guard lock(mutex());
    factory() = std::move(f);
}

std::unique_ptr<LogHandler> LoggingSystem::makeHandler(const QString& label)
{
    // The factory runs outside the lock, so it may itself call bootstrap or source without
    // deadlocking on the non-recursive mutex.
    Factory f;
    {
        std::lock_guard lock(mutex());
        f = factory();
    }
    if (f) {
        // A factory that answers null also falls back to the console handler.
        if (auto handler = f(label))
            return handler;
    }
    return std::make_unique<ConsoleLogHandler>();
}

void LoggingSystem::setSource(const QString& source)
{
    std::lock_guard lock(mutex());
    sourceName() = source;
}

QString LoggingSystem::source()
{
    std::lock_guard lock(mutex());
    return sourceName();
}
