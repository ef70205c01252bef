/*
 * Detects and escapes control characters; escaped first scans with contains and hands back the
 * input untouched when nothing needs escaping.
 */
#include "diagnostics/ControlCharacters.h"

bool ControlCharacters::isControl(QChar c)
{
    const char16_t u = c.unicode();
    // Covers C0 (below 0x20), DEL and C1 (0x7F to 0x9F), and U+2028 and U+2029.
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
}

bool ControlCharacters::contains(const QString& text)
{
    for (const QChar c : text) {
        if (isControl(c))
            return true;
    }
    return false;
}

QString ControlCharacters::escaped(const QString& text)
{
    if (!contains(text))
        return text;
    QString result;
    // Eight spare units, since every escape is longer than the character it replaces.
    result.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (!isControl(c)) {
            result += c;
            continue;
        }
        switch (c.unicode()) {
        case u'\n':
            result += QStringLiteral("\\n");
            break;
        case u'\r':
            result += QStringLiteral("\\r");
            break;
        case u'\t':
            result += QStringLiteral("\\t");
            break;
        default: {
            const bool narrow = c.unicode() < 0x100;
            result += (narrow ? QStringLiteral("\\x") : QStringLiteral("\\u"))
                + QString::number(c.unicode(), 16).toUpper().rightJustified(narrow ? 2 : 4, QLatin1Char('0'));
        }
        }
    }
    return result;
}
