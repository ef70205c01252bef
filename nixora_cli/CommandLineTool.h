#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>

// The whole nixora-cli run, callable from tests: parses the arguments, then
// prints or cleans every input. Answers the exit status: 0 when every input
// was handled, 1 when one was left by an error, usageErrorStatus for a
// command line that cannot be taken as it stands.
class CommandLineTool
{
public:
    static constexpr int usageErrorStatus = 2;
    // Larger than any --json record, so that each goes out in one write().
    static constexpr size_t jsonBufferSize = 4 * 1024 * 1024;

    static int run(const QStringList& arguments);

    // Printed when the command line holds no argument at all.
    static const QStringList& usageLines();
};
