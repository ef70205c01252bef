#pragma once

#include "model/MetaFile.h"

#include <QByteArray>

#include <memory>
#include <optional>

class AnchoredFile;

// Handler for office documents. Office Open XML and OpenDocument packages and
// RTF files are read and cleaned (the properties show as the node "Office#0");
// plain text carries no metadata and is left alone; other formats of the
// Office list are recognised, and cleaning them is refused with a message
// rather than reported as "no change".
class MetaFileOffice : public MetaFile
{
public:
    explicit MetaFileOffice(const QString& path);

    void load() override;
    bool clearProperties(const CleaningInfo& info, const std::optional<QString>& outputFolderUrl,
                         const QDateTime& date) override;

    // Why the last load could not read the document's properties; none when it could.
    const std::optional<QString>& loadProblem() const { return m_loadProblem; }

private:
    enum class Kind
    {
        PlainText,
        Package,
        Rtf,
        Unsupported,
    };
    // The file's content and what it is, or none with the reason in `problem`.
    // The file looked up once and read through its descriptor; `input`, when
    // given, keeps that file for the replacement.
    std::optional<QByteArray> readContent(QString& problem,
                                          std::shared_ptr<const AnchoredFile>* input = nullptr) const;
    Kind kindOf(const QByteArray& bytes, QString& problem) const;

    std::optional<QString> m_loadProblem;
};
