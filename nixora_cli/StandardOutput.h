#pragma once

#include <QString>
#include <QStringList>

// The tool's own lines. They go through OutputCapture, as the console log
// handler's lines do, so all of them keep their order even when standard
// output is a pipe or a file's lines are held back for their turn.
class StandardOutput
{
public:
    static void line(const QString& text);
    // Each text as a line, in one write.
    static void lines(const QStringList& texts);
    // "nixora-cli: <text>" on standard error.
    static void error(const QString& text);
    // The text as it stands, on standard error.
    static void errorLine(const QString& text);
};
