#pragma once

#include <QString>

// The tool's own lines. They go through C stdio, the stream the core's
// "removed: " lines and the console log handler write to, so all of them
// keep their order even when standard output is a pipe.
class StandardOutput
{
public:
    static void line(const QString& text);
    // "nixora-cli: <text>" on standard error.
    static void error(const QString& text);
};
