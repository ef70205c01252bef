#pragma once

#include "diagnostics/ConsoleLogHandler.h"

#include <atomic>

// The console handler of the tool: every line on standard output as before,
// and errors also on standard error, so that scripts that keep only the
// error stream still learn why a file was left as it was.
class DiagnosticEchoHandler : public ConsoleLogHandler
{
public:
    void log(LogLevel level, const QString& label, const QMap<QString, QString>& messageMetadata, const QString& source,
             const QString& message) override;

    // Every line on standard error instead (for --json), once.
    static void setStandardErrorOnly(bool on);

protected:
    // Through OutputCapture, so that a line logged while a file is worked on
    // keeps its place among that file's lines.
    void write(const QByteArray& line) override;

private:
    static std::atomic<bool> s_standardErrorOnly;
};
