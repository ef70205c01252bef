#pragma once

#include "model/CleaningInfo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class OfficePackage;

// What an Office Open XML or OpenDocument package tells about its author, and
// a copy of the package without it: document properties, thumbnails, custom
// XML, people and printer parts, authors and dates of comments and tracked
// changes, revision session ids, the metadata of embedded images and the zip's
// own times. Content stays: removed parts also leave the content-type list,
// every relationship file and the manifest, so the package stays consistent.
// Used on one thread; never throws.
class OfficePackageCleaner
{
public:
    struct Result
    {
        // None when nothing was found to remove.
        std::optional<QByteArray> bytes;
        QStringList clearedKeys;
    };

    explicit OfficePackageCleaner(const OfficePackage& package);

    // Whether the package is one of the two formats.
    bool recognised() const { return m_openDocument || m_openXml; }
    // The properties as the tree shows them: the document properties with
    // their values, and what else would be removed, by name.
    std::optional<QVariantMap> properties(QString* problem = nullptr) const;
    // The package cleaned as `info` asks; none with `problem` on failure.
    std::optional<Result> clean(const CleaningInfo& info, QString* problem = nullptr) const;

private:
    std::optional<Result> run(const CleaningInfo& info, bool images, QVariantMap* values, QString* problem) const;
    std::optional<QByteArray> cleanedImage(const QString& name, const QByteArray& bytes, const CleaningInfo& info,
                                           bool* changed, QString* problem) const;

    const OfficePackage& m_package;
    bool m_openDocument = false;
    bool m_openXml = false;
};
