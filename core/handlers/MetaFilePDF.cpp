#include "handlers/MetaFilePDF.h"

#include "diagnostics/Logger.h"
#include "handlers/MetaFileFactory.h"
#include "platform/AnchoredFile.h"
#include "platform/Hasher.h"
#include "platform/OriginAttributes.h"
#include "platform/PdfDocument.h"
#include "platform/ResourceLimits.h"
#include "platform/SafeFileReplacer.h"
#include "platform/XmpEraser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

const Logger& logger()
{
    static const Logger instance(QStringLiteral("MetaFilePDF"));
    return instance;
}

// The document at `path` (or open as `file`), or none with why it cannot be opened in `problem`.
template <typename Source> std::unique_ptr<PdfDocument> openDocument(const Source& source, QString& problem)
{
    PdfDocument::OpenFailure failure = PdfDocument::OpenFailure::NotReadable;
    QString reason;
    auto document = PdfDocument::open(source, &failure, &reason);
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

// A document beyond the size limit is not read, not even for its digest.
QString constructionHash(const QString& path)
{
    if (ResourceLimits::checkPdfFileSize(QFileInfo(path).size()))
        return QString();
    return Hasher::md5(path).value_or(QString());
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
    : MetaFile(path, constructionHash(path))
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

    // The name is looked up once: the document is read from the file found
    // there, and the result replaces that very file, in its folder.
    QString problem;
    const std::shared_ptr<const AnchoredFile> input = AnchoredFile::open(m_fileUrl, &problem,
                                                                         &ResourceLimits::checkPdfFileSize);
    if (!input)
        return fail(QStringLiteral("%1: not cleaned, %2").arg(m_fileName, problem));
    auto document = openDocument(*input, problem);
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

    // Attributes kept but the ones that tell where the document came from.
    const QByteArrayList origin = info.clearAllProperties ? OriginAttributes::present(input->fd()) : QByteArrayList();
    // The new document goes to a new file next to the target, which then
    // replaces it: a failure leaves the input (and the target) as they were.
    SafeFileReplacer::Prepared replacement;
    // A link named as the input stays a link: what it leads to is replaced.
    QString target = QFileInfo(m_fileUrl).isSymLink() ? input->path() : m_fileUrl;
    if (outputFolderUrl) {
        const int folder = AnchoredFile::openFolder(*outputFolderUrl, &problem);
        if (folder < 0)
            return fail(
                QStringLiteral("%1: not cleaned, cannot write in %2 (%3)").arg(m_fileName, *outputFolderUrl, problem));
        replacement = SafeFileReplacer::prepareIn(folder, *outputFolderUrl, name, input, QByteArray(), origin);
        ::close(folder);
        target = QDir(*outputFolderUrl).filePath(name);
    } else {
        replacement = SafeFileReplacer::prepare(input, QByteArray(), origin);
    }
    QString error;
    if (replacement.fd() < 0) {
        replacement.commit(&error);
        return fail(QStringLiteral("%1: not cleaned, cannot write next to %2 (%3)").arg(m_fileName, target, error));
    }
    if (!document->write(replacement.fd(), &reason))
        return fail(QStringLiteral("%1: not cleaned, writing failed (%2)").arg(m_fileName, reason));
    document.reset();

    // Whatever packet is still in the written document (an uncompressed one
    // outside the catalog and the pages) is emptied too, through the
    // temporary's descriptor: its name is in a folder others may write.
    eraseAllXMP(AnchoredFile::descriptorPath(replacement.fd()));

    // Hard links written in place.
    if (!replacement.commit(&error))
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
