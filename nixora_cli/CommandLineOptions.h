#pragma once

#include "model/CleaningInfo.h"

#include <QStringList>

// The command line of nixora-cli, taken apart. Options are recognised by
// their first two characters; a bare "-k" takes the next argument as its value.
class CommandLineOptions
{
public:
    static CommandLineOptions parse(const QStringList& arguments);

    // Inputs as given, in command-line order (not yet normalised).
    QStringList inputs;
    bool backup = false;
    bool print = false;
    // Empty means: clean everything.
    QStringList keys;
    // Arguments that were not recognised, in the order they were met; with
    // -v only those before it.
    QStringList unknownOptions;
    // -v was met: print the version and stop.
    bool versionRequested = false;

    CleaningInfo cleaningInfo() const;

private:
    void apply(const QStringList& optionList);
    static QStringList splitKeys(const QString& text);
};
