/*
 * Escapes activity-log text fields only when their raw form would not survive splitting and
 * trimming, and reverses the escaping on reading.
 */
#include "engine/LogField.h"

#include "diagnostics/ControlCharacters.h"

#include <QUrl>

namespace {

const QString mark = QStringLiteral("%%");

void appendPercentEncoded(QString& out, QChar c)
{
    // One %XX per UTF-8 byte, in upper-case hex, zero-padded to two digits.
    for (const char byte : QString(c).toUtf8())
        out += QLatin1Char('%')
            + QString::number(static_cast<uchar>(byte), 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

} // namespace

bool LogField::needsEncoding(const QString& text, Kind kind)
{
    // Text that already starts with the mark is encoded too, so ordinary text never decodes into
    // something else.
    if (text.startsWith(mark) || ControlCharacters::contains(text) || text.trimmed().size() != text.size())
        return true;
    return kind == Kind::Split && (text.contains(QLatin1Char(':')) || text.contains(QStringLiteral("->")));
}

QString LogField::encoded(const QString& text, Kind kind)
{
    if (!needsEncoding(text, kind))
        return text;
    // Reading trims each field: white space at its ends is encoded too.
    qsizetype first = 0;
    while (first < text.size() && text[first].isSpace())
        ++first;
    qsizetype last = text.size();
    while (last > first && text[last - 1].isSpace())
        --last;
    QString result = mark;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // In split fields every '>' is encoded, not only one after '-'; for example, "a:b>c"
        // becomes "%%a%3Ab%3Ec".
        const bool encode = c == QLatin1Char('%') || ControlCharacters::isControl(c) || i < first || i >= last
            || (kind == Kind::Split && (c == QLatin1Char(':') || c == QLatin1Char('>')));
        if (encode)
            appendPercentEncoded(result, c);
        else
            result += c;
    }
    return result;
}

QString LogField::decoded(const QString& field)
{
    if (!field.startsWith(mark))
        return field;
    // fromPercentEncoding turns the UTF-8 bytes back into the original text.
    return QUrl::fromPercentEncoding(field.mid(mark.size()).toUtf8());
}
