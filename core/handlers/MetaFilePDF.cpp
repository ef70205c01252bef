#include "handlers/MetaFilePDF.h"

#include "diagnostics/Logger.h"
#include "handlers/MetaFileFactory.h"
#include "platform/OriginAttributes.h"
#include "platform/PdfDocument.h"
#include "platform/SafeFileReplacer.h"
#include "platform/TemporaryFileSweeper.h"
#include "platform/XmpEraser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

const Logger& logger()
{
    static const Logger instance(QStringLiteral("MetaFilePDF"));
    return instance;
}

// The document at `path`, or none with why it cannot be opened in `problem`.
std::unique_ptr<PdfDocument> openDocument(const QString& path, QString& problem)
{
    PdfDocument::OpenFailure failure = PdfDocument::OpenFailure::NotReadable;
    QString reason;
    auto document = PdfDocument::open(path, &failure, &reason);
    if (!document)
        problem = failure == PdfDocument::OpenFailure::NeedsPassword
            ? QStringLiteral("the document is protected by a password")
            : QStringLiteral("no readable PDF document (%1)").arg(reason);
    return document;
}

QVariantMap filteredAttributes(const QVariantMap& attributes, const CleaningInfo& info)
{
    QVariantMap kept = attributes;
    if (!info.clearCustomProperties)
        return kept;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        const QString& key = it.key();
        // Whole names without wildcards, unlike the image handler.
        if (info.cleaningKeyPaths.contains(key, Qt::CaseInsensitive))
            kept.remove(key);
        else if (info.clearGPSInfo && key.toLower().contains(QStringLiteral("gps")))
            kept.remove(key);
    }
    return kept;
}

// What no property shows and yet travels with the document: it goes like the
// XMP, whatever the options; a fresh identifier only when everything goes.
bool removeHiddenMetadata(PdfDocument& document, const CleaningInfo& info, QString& problem)
{
    QString reason;
    if (!document.removePrivateApplicationData(&reason)) {
        problem = QStringLiteral("the application data cannot be read (%1)").arg(reason);
        return false;
    }
    if (!document.stripEmbeddedJpegMetadata(&reason)) {
        problem = QStringLiteral("an embedded image cannot be read (%1)").arg(reason);
        return false;
    }
    if (info.clearAllProperties)
        document.renewIdentifier();
    return true;
}

} // namespace

MetaFilePDF::MetaFilePDF(const QString& path)
    : MetaFile(path)
{
}

void MetaFilePDF::load()
{
    MetaFile::load();
    m_loadProblem.reset();
    QString problem;
    if (auto document = openDocument(m_fileUrl, problem)) {
        if (auto attributes = document->documentAttributes())
            m_properties.push_back(
                MetaProperty::create(QStringLiteral("PDF#0"), QVariant(*attributes), QVariant(), nullptr, false));
    } else {
        m_loadProblem = problem;
    }
    m_valid = true;
}

bool MetaFilePDF::clearProperties(const CleaningInfo& info, const std::optional<QString>& outputFolderUrl,
                                  const QDateTime& date)
{
    const QStringList namesBefore = displayNames();
    m_lastClearedKeys = namesBefore;
    m_lastCleanFailed = false;

    auto fail = [this](const QString& message) {
        logger().warning(message);
        m_lastClearedKeys.clear();
        m_lastCleanFailed = true;
        return false;
    };

    const QString name = outputFileName(outputFolderUrl, date);
    QString target = outputFolderUrl ? QDir(*outputFolderUrl).filePath(name) : m_fileUrl;
    // Replacing a link in place would turn it into a file; replace what it points to.
    if (!outputFolderUrl && QFileInfo(target).isSymLink())
        target = QFileInfo(target).canonicalFilePath();

    // The document is read from the input and written to a new file next to
    // the target, which then replaces it: a failure leaves the input (and the
    // target) as they were.
    QString problem;
    auto document = openDocument(m_fileUrl, problem);
    if (!document)
        return fail(QStringLiteral("%1: not cleaned, %2").arg(m_fileName, problem));

    if (auto attributes = document->documentAttributes())
        document->setDocumentAttributes(info.clearAllProperties ? QVariantMap()
                                                                : filteredAttributes(*attributes, info));
    // The XMP toolkit has no PDF handler here and can only edit the first
    // uncompressed packet it finds; dropping the metadata streams is what
    // really removes the document's XMP, whatever the options say.
    QString reason;
    if (!document->removeXmpMetadataStreams(&reason))
        return fail(QStringLiteral("%1: not cleaned, the page tree cannot be read (%2)").arg(m_fileName, reason));
    if (!removeHiddenMetadata(*document, info, reason))
        return fail(QStringLiteral("%1: not cleaned, %2").arg(m_fileName, reason));

    const QFileInfo targetInfo(target);
    TemporaryFileSweeper::sweep(targetInfo.absolutePath());
    QTemporaryFile temp(QFile::decodeName(TemporaryFileSweeper::temporaryPattern(
        QFile::encodeName(targetInfo.absolutePath()), QFile::encodeName(targetInfo.fileName()))));
    if (!temp.open())
        return fail(QStringLiteral("%1: not cleaned, cannot write in %2").arg(m_fileName, targetInfo.absolutePath()));
    temp.close();
    if (!document->write(temp.fileName(), &reason))
        return fail(QStringLiteral("%1: not cleaned, writing failed (%2)").arg(m_fileName, reason));
    document.reset();

    // Whatever packet is still in the written document (an uncompressed one
    // outside the catalog and the pages) is emptied too.
    eraseAllXMP(temp.fileName());

    // Links followed, hard links written in place, attributes kept but the
    // ones that tell where the document came from.
    const QString attributeSource = QFileInfo::exists(target) ? target : m_fileUrl;
    const QByteArrayList origin = info.clearAllProperties ? OriginAttributes::present(attributeSource)
                                                          : QByteArrayList();
    QString error;
    if (!SafeFileReplacer::move(temp.fileName(), target, &error, attributeSource, origin))
        return fail(QStringLiteral("%1: not cleaned, cannot replace %2 (%3)").arg(m_fileName, target, error));

    load();
    const std::unique_ptr<MetaFile> cleaned = MetaFileFactory::create(target);
    const QStringList namesAfter = cleaned->displayNames();
    m_lastClearedKeys.clear();
    for (const QString& n : namesBefore) {
        if (!namesAfter.contains(n))
            m_lastClearedKeys.append(n);
    }
    for (const QByteArray& attribute : origin)
        m_lastClearedKeys.append(OriginAttributes::displayName(attribute));
    m_lastOutputFileUrl = target;
    return true;
}
