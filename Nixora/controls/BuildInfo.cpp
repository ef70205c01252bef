/*
 * Keeps one fixed build instant and formats it as a tag: 15:00 on 17 May 2025 in the chosen zone
 * gives "FS-25051715".
 */
#include "controls/BuildInfo.h"

#include <QTimeZone>

QDateTime BuildInfo::buildDate()
{
    return QDateTime::fromSecsSinceEpoch(1747494688, QTimeZone::utc());
}

QString BuildInfo::buildTag()
{
    // Converted to local time, so the hour, and near midnight the day, can differ between
    // machines.
    return buildTag(buildDate().toLocalTime());
}

QString BuildInfo::buildTag(const QDateTime& date)
{
    return QStringLiteral("FS-") + date.toString(QStringLiteral("yyMMddHH"));
}
