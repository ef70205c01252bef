#pragma once

#include <QString>
#include <QStringList>

// The whole nixora-cli run, callable from tests: parses the arguments, then
// prints or cleans every input. Always answers exit status 0.
class CommandLineTool
{
public:
    static int run(const QStringList& arguments);

    // Printed when the command line holds no argument at all.
    static const QStringList& usageLines();
};
