#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class MetaFileUtils
{
public:
    static const QStringList& officeSuffixes();
    static bool isOfficeDocument(const QString& path);
    // A 60 x 60 pixel PNG thumbnail of the file, or none (at most 3 s).
    static std::optional<QByteArray> makeThumbnail(const QString& path);
};
