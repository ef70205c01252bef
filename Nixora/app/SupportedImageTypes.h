#pragma once

#include <QStringList>

// The form of a list of image types in the launch lines.
class SupportedImageTypes
{
public:
    // ["a", "b"]: each text in double quotes, separated by a comma and a blank.
    static QString bracketList(const QStringList& texts);
};
