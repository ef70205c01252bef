#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class MetaFileUtils
{
public:
    static const QStringList& officeSuffixes();
    // The macro-enabled and template variants and the rest of the OpenDocument
    // family: cleaned like the formats of the list above, so handled alike.
    static const QStringList& moreOfficeSuffixes();
    static bool isOfficeDocument(const QString& path);
    // A 60 x 60 pixel PNG thumbnail of the file, or none (at most 3 s).
    static std::optional<QByteArray> makeThumbnail(const QString& path);
};
