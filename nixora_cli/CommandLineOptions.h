#pragma once

#include "model/CleaningInfo.h"

#include <QStringList>

// The command line of nixora-cli, taken apart. Options match exactly (a file
// named "-v.jpg" is never taken for -v); "--" ends the options, so every
// argument after it is a file. A bare "-k" takes the next argument as its
// value.
class CommandLineOptions
{
public:
    static CommandLineOptions parse(const QStringList& arguments);

    // Inputs as given, in command-line order (not yet normalised).
    QStringList inputs;
    bool backup = false;
    bool print = false;
    // --json: one JSON object per input on standard output, nothing else.
    bool json = false;
    // Empty means: clean everything.
    QStringList keys;
    // Arguments that look like options but are none, in the order they were
    // met. Any of them makes the whole command line a usage error.
    QStringList unknownOptions;
    // -v was met: print the version and stop.
    bool versionRequested = false;
    // -h or --help was met: print the usage and stop.
    bool helpRequested = false;

    CleaningInfo cleaningInfo() const;

private:
    static QStringList splitKeys(const QString& text);
};
