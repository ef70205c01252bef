#pragma once

#include <QIcon>
#include <QString>

// Icons of the settings and activity-log windows: the icon theme's icon when
// it has one, else the small artwork shipped in settings.qrc (an environment
// without an icon theme still shows a finished window).
class AppIcons
{
public:
    // `fallback` is a file name in the shipped artwork ("gear.svg").
    static QIcon themed(const QString& themeName, const QString& fallback);
    // White in the selected mode: sidebars draw selected rows on the accent colour.
    static QIcon bundled(const QString& fallback);
    // The icon of a file type given as a MIME type name.
    static QIcon forMimeType(const QString& mimeType);
    static QString bundledPath(const QString& fallback);
};
