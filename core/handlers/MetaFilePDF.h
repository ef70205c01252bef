#pragma once

#include "model/MetaFile.h"

#include <optional>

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

    // Why the last load found no readable document; none when it did. An
    // empty tree alone cannot tell a damaged file from one without metadata.
    const std::optional<QString>& loadProblem() const { return m_loadProblem; }

private:
    std::optional<QString> m_loadProblem;
};
