#pragma once

#include <QString>

// Text fields of an activity-log file (file names, types, log texts, header
// locations). Ordinary text is written as it stands, so ordinary logs keep
// every byte and logs written before read as they always did. A field that
// would break the layout — a control character (a line feed would write a
// row of its own), white space at its ends (trimmed on reading), ":" or "->"
// where fields are split, or the mark at its start — is written as the mark
// "%%" followed by the text with those characters and "%" percent-encoded as
// UTF-8. Reading undoes it, so every name comes back as it was.
class LogField
{
public:
    enum class Kind
    {
        // Followed by other fields on its line: ":" and "->" must not appear.
        Split,
        // The last field of a row, read back whole.
        Last,
    };

    static QString encoded(const QString& text, Kind kind);
    static QString decoded(const QString& field);

private:
    static bool needsEncoding(const QString& text, Kind kind);
};
