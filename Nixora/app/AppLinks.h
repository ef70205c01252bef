#pragma once

#include <QString>
#include <QUrl>

// The web addresses the application opens, kept in one place.
class AppLinks
{
public:
    static QUrl support();
    static QUrl userGuide();
    static QUrl checklist();
    // The beta-feedback page; `Custom11` carries "v<version>-<build tag without dashes>".
    static QUrl betaFeedback(const QString& appVersion, const QString& buildTag);
};
