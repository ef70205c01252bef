#pragma once

#include <QString>
#include <QUrl>

// Where users write with questions about files Nixora cannot handle.
class SupportContact
{
public:
    static QString address() { return QStringLiteral("support@nixora.app"); }
    static QUrl mailLink() { return QUrl(QStringLiteral("mailto:") + address()); }
};
