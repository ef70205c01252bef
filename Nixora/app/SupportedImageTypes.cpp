/*
 * Wraps each text in double quotes and joins them inside brackets; an empty list gives "[]".
 */
#include "app/SupportedImageTypes.h"

QString SupportedImageTypes::bracketList(const QStringList& texts)
{
    QStringList quoted;
    quoted.reserve(texts.size());
    for (const QString& text : texts)
        quoted.append(QLatin1Char('"') + text + QLatin1Char('"'));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}
