#pragma once

#include <QDateTime>
#include <QString>

// Constants of this build, shown in the About window and sent with feedback.
class BuildInfo
{
public:
    // The fixed build instant, 2025-05-17 15:11:28 UTC.
    static QDateTime buildDate();
    // "FS-" and the build instant as yyMMddHH in the user's time zone.
    static QString buildTag();
    // "FS-" and `date` as yyMMddHH in its own time zone.
    static QString buildTag(const QDateTime& date);
};
