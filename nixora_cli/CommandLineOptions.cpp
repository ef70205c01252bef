/*
 * Splits nixora-cli's arguments into inputs and option flags in one pass, and turns the -k keys
 * into the CleaningInfo that the clean uses.
 */
#include "CommandLineOptions.h"

CommandLineOptions CommandLineOptions::parse(const QStringList& arguments)
{
    CommandLineOptions options;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // After "--", and for any argument not starting with "-", the text is an input; a lone "-"
        // counts as an unknown option unless "--" came before it.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-'))) {
            options.inputs.append(argument);
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("-b")) {
            options.backup = true;
        } else if (argument == QLatin1String("-p")) {
            options.print = true;
        } else if (argument == QLatin1String("--json")) {
            options.json = true;
        } else if (argument == QLatin1String("-v")) {
            options.versionRequested = true;
        } else if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            options.helpRequested = true;
        } else if (argument == QLatin1String("-k")) {
            // Without a value (last argument, or an option next) the list is
            // empty, and an empty list cleans everything.
            const bool hasValue = i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1Char('-'));
            // The ++i consumes the value. Example: "-k", "gps, xmp", "a.jpg" gives the keys gps
            // and xmp and the input a.jpg. A later -k replaces the earlier keys.
            options.keys = hasValue ? splitKeys(arguments[++i]) : QStringList();
        } else {
            options.unknownOptions.append(argument);
        }
    }
    return options;
}

QStringList CommandLineOptions::splitKeys(const QString& text)
{
    if (text.trimmed().isEmpty())
        return {};
    // Empty pieces stay: "a,,b" is three keys.
    QStringList pieces = text.split(QLatin1Char(','));
    for (QString& piece : pieces)
        piece = piece.trimmed();
    return pieces;
}

CleaningInfo CommandLineOptions::cleaningInfo() const
{
    // With no keys, all four flags are true. Otherwise the first two flags follow whether "gps" or
    // "xmp" was named, the third stays true and the last is false.
    if (keys.isEmpty())
        return CleaningInfo{{}, true, true, true, true};
    return CleaningInfo{keys, keys.contains(QLatin1String("gps")), keys.contains(QLatin1String("xmp")), true, false};
}
