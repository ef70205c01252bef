#include "CommandLineOptions.h"

namespace {

bool startsWith(const QString& text, const char* prefix)
{
    return text.startsWith(QLatin1String(prefix));
}

} // namespace

CommandLineOptions CommandLineOptions::parse(const QStringList& arguments)
{
    CommandLineOptions options;
    QStringList optionList;
    for (const QString& argument : arguments) {
        if (startsWith(argument, "-"))
            optionList.append(argument);
        else if (!optionList.isEmpty() && optionList.last() == QLatin1String("-k"))
            optionList.append(argument);
        else
            options.inputs.append(argument);
    }
    options.apply(optionList);
    return options;
}

void CommandLineOptions::apply(const QStringList& optionList)
{
    for (const QString& entry : optionList) {
        if (startsWith(entry, "-b")) {
            backup = true;
        } else if (startsWith(entry, "-p")) {
            print = true;
        } else if (startsWith(entry, "-k")) {
            const QString rest = entry.mid(2).trimmed();
            keys = rest.isEmpty() ? QStringList() : splitKeys(rest);
        } else if (startsWith(entry, "-v")) {
            versionRequested = true;
            return;
        } else if (!startsWith(entry, "-") && keys.isEmpty()) {
            keys = splitKeys(entry);
        } else {
            unknownOptions.append(entry);
        }
    }
}

QStringList CommandLineOptions::splitKeys(const QString& text)
{
    // Empty pieces stay: "a,,b" is three keys.
    QStringList pieces = text.split(QLatin1Char(','));
    for (QString& piece : pieces)
        piece = piece.trimmed();
    return pieces;
}

CleaningInfo CommandLineOptions::cleaningInfo() const
{
    if (keys.isEmpty())
        return CleaningInfo{{}, true, true, true, true};
    return CleaningInfo{keys, keys.contains(QLatin1String("gps")), keys.contains(QLatin1String("xmp")), true, false};
}
