#include "app/SupportedImageTypes.h"

const QStringList& SupportedImageTypes::readableExtensions()
{
    static const QStringList list{
        QStringLiteral("jpeg"), QStringLiteral("jpg"),  QStringLiteral("jpe"),
        QStringLiteral("png"),  QStringLiteral("tiff"), QStringLiteral("tif"),
        QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("heif"),
    };
    return list;
}

const QStringList& SupportedImageTypes::writableExtensions()
{
    return readableExtensions();
}

QString SupportedImageTypes::bracketList(const QStringList& texts)
{
    QStringList quoted;
    quoted.reserve(texts.size());
    for (const QString& text : texts)
        quoted.append(QLatin1Char('"') + text + QLatin1Char('"'));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}
