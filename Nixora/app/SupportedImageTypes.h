#pragma once

#include <QStringList>

// File-name extensions of the image types the core reads and writes, and
// their form in the launch lines.
class SupportedImageTypes
{
public:
    static const QStringList& readableExtensions();
    static const QStringList& writableExtensions();
    // ["a", "b"]: each text in double quotes, separated by a comma and a blank.
    static QString bracketList(const QStringList& texts);
};
