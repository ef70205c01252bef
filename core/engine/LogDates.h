#pragma once

#include <QDateTime>
#include <QString>

// The activity log's date text: "yyyy-MM-dd HH-mm-ss" in local time (no
// colon, so it survives the row format's ":" separators).
namespace LogDates {

inline QString format(const QDateTime& date)
{
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
}

// The reference date 2001-01-01 00:00:00 UTC when the text does not parse.
inline QDateTime date(const QString& text)
{
    const QDateTime parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    if (parsed.isValid())
        return parsed;
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}

// "photo.jpg" -> "photo-20240501101112.jpg"; a name without a dot keeps a final dot.
inline QString datedFileName(const QString& name, const QDateTime& date)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    return base + QLatin1Char('-') + date.toLocalTime().toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('.')
        + extension;
}

} // namespace LogDates
