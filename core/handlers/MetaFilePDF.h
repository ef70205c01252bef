#pragma once

#include "model/MetaFile.h"

// Handler for PDF documents: shows the information dictionary as the node
// "PDF#0" and cleans by rewriting the whole document with an emptied or
// filtered dictionary and without its XMP metadata.
class MetaFilePDF : public MetaFile
{
public:
    explicit MetaFilePDF(const QString& path);

    void load() override;
    bool clearProperties(const CleaningInfo& info, const std::optional<QString>& outputFolderUrl,
                         const QDateTime& date) override;
};
