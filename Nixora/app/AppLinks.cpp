/*
 * Builds the fixed web addresses that the help menu and the quit path open, all under one site
 * root.
 */
#include "app/AppLinks.h"

#include <QUrlQuery>

namespace {

const QString kSite = QStringLiteral("https://nixora.app");

} // namespace

QUrl AppLinks::support()
{
    return QUrl(kSite + QStringLiteral("/support"));
}

QUrl AppLinks::userGuide()
{
    return QUrl(kSite + QStringLiteral("/guide"));
}

QUrl AppLinks::checklist()
{
    return QUrl(kSite + QStringLiteral("/privacy-checklist"));
}

QUrl AppLinks::betaFeedback(const QString& appVersion, const QString& buildTag)
{
    QUrl url(kSite + QStringLiteral("/beta-feedback"));
    QString tag = buildTag;
    // Dashes are stripped so the only dash is the separator: version "2.1" with tag "linux-build"
    // gives "v2.1-linuxbuild".
    tag.remove(QLatin1Char('-'));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("Custom11"), QStringLiteral("v") + appVersion + QLatin1Char('-') + tag);
    url.setQuery(query);
    return url;
}
