#pragma once

#include <QString>

// Control characters in text that comes from outside (file names, metadata
// names and values), made visible so that such text can never start a line
// of its own in a log or a listing. Counted as control characters: C0 and C1
// controls, DEL, and the Unicode line and paragraph separators, which some
// viewers also break lines at.
class ControlCharacters
{
public:
    static bool isControl(QChar c);
    static bool contains(const QString& text);
    // Each control character as "\n", "\r", "\t", or "\xHH" / "\uHHHH"; all
    // other text unchanged (a line without control characters keeps every
    // byte). For reading by people: a literal backslash is not escaped.
    static QString escaped(const QString& text);
};
