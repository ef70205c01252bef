#include "handlers/MetaFileImage.h"

#include "diagnostics/Logger.h"
#include "model/HumanReadableTool.h"
#include "model/MetaDictProperty.h"
#include "platform/AnchoredFile.h"
#include "platform/Hasher.h"
#include "platform/ImageLeftoverProbe.h"
#include "platform/ImageSource.h"
#include "platform/ImageWriter.h"
#include "platform/OriginAttributes.h"
#include "platform/ResourceLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

const Logger& logger()
{
    static const Logger instance(QStringLiteral("MetaFileImage"));
    return instance;
}

QString joined(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

} // namespace

MetaFileImage::MetaFileImage(const QString& path)
    : MetaFile(path, QString())
{
}

MetaFileImage::MetaFileImage(const QString& path, const QByteArray& bytes)
    : MetaFile(path, QString())
    , m_snapshot(Snapshot{bytes, std::nullopt, nullptr, {}})
    , m_hashPending(false)
{
}

const QString& MetaFileImage::writtenHash()
{
    if (m_hash.isEmpty()) {
        m_hash = m_snapshot ? digestsOfSnapshot({Hasher::Kind::md5}).front()
                            : Hasher::md5(m_fileUrl).value_or(QString());
    }
    return m_hash;
}

std::unique_ptr<MetaFileImage> MetaFileImage::openWritten(const QString& path, const QByteArray& bytes)
{
    std::unique_ptr<MetaFileImage> file(new MetaFileImage(path, bytes));
    file->finishConstruction();
    return file;
}

MetaFileImage::~MetaFileImage() = default;

const QByteArray* MetaFileImage::currentBytes()
{
    // Content not on the disk is what it is.
    if (m_snapshot && !m_snapshot->identity)
        return &m_snapshot->bytes;
    // The name is looked up here and nowhere else: what is read, compared
    // and replaced is the file found now, held open.
    QString problem;
    std::shared_ptr<const AnchoredFile> file = AnchoredFile::open(m_fileUrl, &problem,
                                                                  &ResourceLimits::checkImageFileSize);
    const auto identity = file ? FileIdentity::ofDescriptor(file->fd()) : std::nullopt;
    m_tooLarge = file && ResourceLimits::checkImageFileSize(file->size());
    if (!identity) {
        m_tooLarge = m_tooLarge || ResourceLimits::checkImageFileSize(m_size);
        m_snapshot.reset();
        return nullptr;
    }
    if (m_snapshot && *m_snapshot->identity == *identity)
        return &m_snapshot->bytes;
    m_snapshot.reset();
    m_source.reset();
    std::optional<QByteArray> bytes = file->readAll();
    // Bytes that changed while they were read describe no state of the file.
    if (!bytes || bytes->size() != identity->size() || FileIdentity::ofDescriptor(file->fd()) != identity)
        return nullptr;
    m_snapshot = Snapshot{std::move(*bytes), identity, std::move(file), {}};
    return &m_snapshot->bytes;
}

QList<QString> MetaFileImage::digestsOfSnapshot(const QList<Hasher::Kind>& kinds)
{
    QList<Hasher::Kind> missing;
    for (Hasher::Kind kind : kinds) {
        if (!m_snapshot->digests.count(kind) && !missing.contains(kind))
            missing.append(kind);
    }
    const QList<QString> computed = Hasher::hashesOfData(m_snapshot->bytes, missing);
    for (qsizetype i = 0; i < missing.size(); ++i)
        m_snapshot->digests[missing[i]] = computed[i];
    QList<QString> result;
    for (Hasher::Kind kind : kinds)
        result.append(m_snapshot->digests[kind]);
    return result;
}

std::optional<QList<QString>> MetaFileImage::digests(const QList<Hasher::Kind>& kinds)
{
    // Only content already read is digested in memory: a file the handler
    // did not take in (too large, unreadable) is streamed.
    if (m_snapshot && currentBytes())
        return digestsOfSnapshot(kinds);
    if (m_tooLarge || ResourceLimits::checkImageFileSize(m_size))
        return std::nullopt;
    return MetaFile::digests(kinds);
}

void MetaFileImage::rememberWritten(const std::optional<FileIdentity>& written, const QByteArray& bytes)
{
    // Kept only when the name now leads to the very file that was written.
    std::shared_ptr<const AnchoredFile> file = AnchoredFile::open(m_fileUrl);
    const auto identity = file ? FileIdentity::ofDescriptor(file->fd()) : std::nullopt;
    if (!identity || !written || *identity != *written || identity->size() != bytes.size()) {
        m_snapshot.reset();
        return;
    }
    m_source.reset();
    m_snapshot = Snapshot{bytes, identity, std::move(file), {}};
}

SafeFileReplacer::Prepared MetaFileImage::prepareOutput(const std::shared_ptr<const AnchoredFile>& file,
                                                        const std::optional<QString>& outputFolderUrl,
                                                        const QString& name, const QByteArray& bytes,
                                                        const QByteArrayList& dropped)
{
    if (!outputFolderUrl)
        return SafeFileReplacer::prepare(file, bytes, dropped);
    const int folder = AnchoredFile::openFolder(*outputFolderUrl);
    SafeFileReplacer::Prepared prepared = SafeFileReplacer::prepareIn(folder, *outputFolderUrl, name, file, bytes,
                                                                      dropped);
    if (folder >= 0)
        ::close(folder);
    return prepared;
}

void MetaFileImage::load()
{
    loadTree(nullptr);
}

void MetaFileImage::loadTree(MetaPropertyList* parsed)
{
    loadImages(parsed);
    if (m_hashPending) {
        m_hashPending = false;
        // The digest of the bytes just parsed; streamed from the file when
        // they could not be taken in.
        if (m_snapshot && m_snapshot->identity)
            m_hash = digestsOfSnapshot({Hasher::Kind::md5}).front();
        else if (!m_tooLarge && !ResourceLimits::checkImageFileSize(m_size))
            m_hash = Hasher::md5(m_fileUrl).value_or(QString());
    }
}

void MetaFileImage::loadImages(MetaPropertyList* parsed)
{
    // The tree was built from the source in use, made from these bytes.
    const std::optional<FileIdentity> parsedFrom = parsed && m_source && m_snapshot ? m_snapshot->identity
                                                                                    : std::nullopt;
    const bool inMemory = m_snapshot && !m_snapshot->identity;
    if (inMemory) {
        m_properties.clear();
        m_size = m_snapshot->bytes.size();
    } else {
        MetaFile::load();
        m_properties.clear();
    }
    m_loadedFrom.reset();
    if (!inMemory && !readAttributes())
        return;
    if (const auto tooLarge = ResourceLimits::checkImageFileSize(m_size)) {
        logger().error(QStringLiteral("-> Not cleaned ") + m_fileUrl + QStringLiteral(": ") + *tooLarge);
        return;
    }

    const QByteArray* bytes = currentBytes();
    if (bytes && !m_source)
        m_source = ImageSource::openData(*bytes, m_fileUrl);
    if (!bytes || !m_source) {
        m_source.reset();
        logger().error(QStringLiteral("Failed to create image source ") + m_fileUrl);
        return;
    }
    m_loadedFrom = m_snapshot->identity;
    m_count = m_source->count();
    if (const auto tooMany = ResourceLimits::checkImageCount(m_count)) {
        logger().error(QStringLiteral("-> Not cleaned ") + m_fileUrl + QStringLiteral(": ") + *tooMany);
        m_source.reset();
        return;
    }
    m_imageType = m_source->typeIdentifier();
    // The file still holds those bytes.
    if (parsedFrom && m_snapshot->identity == parsedFrom) {
        m_properties = std::move(*parsed);
        if (m_count > 0)
            m_valid = true;
        return;
    }

    for (int i = 0; i < m_count; ++i) {
        const ImageMetadataRef metadata = m_source->metadataAtIndex(i);
        if (!metadata) {
            logger().error(QStringLiteral("Failed to read image properties ") + m_fileUrl);
            return;
        }
        PropertyValue value;
        if (auto copy = metadata->mutableCopy())
            value = PropertyValue(ImageMetadataRef(copy));
        m_properties.push_back(
            MetaProperty::create(QStringLiteral("Image #") + QString::number(i), value, QVariant(), nullptr, false));

        const auto imageProperties = m_source->propertiesAtIndex(i);
        if (!imageProperties || !imageProperties->contains(QStringLiteral("ProfileName")))
            continue;
        const QVariant profile = imageProperties->value(QStringLiteral("ProfileName"));
        for (auto& node : m_properties) {
            auto* dict = dynamic_cast<MetaDictProperty*>(node.get());
            if (!dict)
                continue;
            PropertyValue profileValue;
            if (profile.typeId() == QMetaType::QString)
                profileValue = PropertyValue(profile);
            dict->mutableChildren().push_back(std::make_unique<MetaProperty>(QStringLiteral("ProfileName"),
                                                                             profileValue, QVariant(), nullptr, false));
        }
    }
    if (m_count > 0)
        m_valid = true;
}

bool MetaFileImage::clearProperties(const CleaningInfo& info, const std::optional<QString>& outputFolderUrl,
                                    const QDateTime& date)
{
    const QMap<QString, QString> before = displayValues();
    // The tree's state of the file: the writer must work from the same bytes,
    // and a file that changes meanwhile (still being written, replaced) is
    // not overwritten with an older state.
    const std::optional<FileIdentity> loadedFrom = m_loadedFrom;
    const auto changedMeanwhile = [this] {
        logger().error(QStringLiteral("-> Error saving edited image for ") + m_fileUrl
                       + QStringLiteral(": the file changed while it was cleaned"));
        m_lastClearedKeys.clear();
        m_lastRemovedPaths.clear();
        m_lastCleanFailed = true;
        return false;
    };
    m_lastOutputFileUrl.reset();
    const QString name = outputFileName(outputFolderUrl, date);
    m_lastClearedKeys.clear();
    m_lastRemovedPaths.clear();
    // No image node: the input was missing, unreadable or no image at all.
    m_lastCleanFailed = m_properties.empty();
    if (m_properties.empty())
        return false;

    bool matched = false;
    for (auto& node : m_properties) {
        if (auto* dict = dynamic_cast<MetaDictProperty*>(node.get())) {
            matched = dict->removeProperties(info) || matched;
            m_lastRemovedPaths += dict->takeRemovedPaths();
        }
    }
    // What the tree does not show counts too: comments, picture info,
    // thumbnails, trailers and the like go on clear-all.
    QStringList leftovers;
    if (info.clearAllProperties) {
        if (const QByteArray* bytes = currentBytes())
            leftovers = ImageLeftoverProbe::find(*bytes);
    }
    // Where the file was downloaded from goes too.
    const std::shared_ptr<const AnchoredFile> input = m_snapshot ? m_snapshot->file : nullptr;
    const QByteArrayList origin = info.clearAllProperties && input ? OriginAttributes::present(input->fd())
                                                                   : QByteArrayList();
    if (!matched && leftovers.isEmpty() && origin.isEmpty()) {
        logger().warning(QStringLiteral("-> ") + m_fileUrl + QStringLiteral(": No change (no EXIF property found)"));
        return false;
    }

    // The result stays in memory: the comparison parses it from there, and
    // it goes to the disk once, beside its destination.
    const std::optional<QByteArray> cleaned = cleanedContent(info);
    // What the tree lost is reported only for a file that really changed.
    if (!cleaned) {
        m_lastRemovedPaths.clear();
        m_lastCleanFailed = true;
        return false;
    }
    if (!loadedFrom || !m_snapshot || m_snapshot->identity != loadedFrom || m_snapshot->file != input)
        return changedMeanwhile();
    const QByteArray cleanedBytes = *cleaned;
    const QString destination = outputFolderUrl ? joined(*outputFolderUrl, name) : m_fileUrl;
    // Written next to the destination already, so that the disk takes it in
    // while the copy is compared; put in place below, or removed unused.
    SafeFileReplacer::Prepared replacement = prepareOutput(input, outputFolderUrl, name, cleanedBytes, origin);

    // Named as the destination, so that the factory would pick this handler too.
    const std::unique_ptr<MetaFileImage> copy = openWritten(destination, cleanedBytes);
    const QMap<QString, QString> after = copy->displayValues();
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const auto found = after.constFind(it.key());
        if (found == after.cend() || found.value() != it.value())
            m_lastClearedKeys.append(it.key());
    }
    if (!leftovers.isEmpty()) {
        const QStringList remaining = ImageLeftoverProbe::find(cleanedBytes);
        for (const QString& leftover : leftovers) {
            // The tree may show the same item under its readable name.
            if (!remaining.contains(leftover) && !m_lastClearedKeys.contains(leftover)
                && !m_lastClearedKeys.contains(HumanReadableTool::readableName(leftover)))
                m_lastClearedKeys.append(leftover);
        }
    }
    for (const QByteArray& attribute : origin)
        m_lastClearedKeys.append(OriginAttributes::displayName(attribute));
    if (m_lastClearedKeys.isEmpty() && m_hash != copy->writtenHash() && !info.clearColorProfiles)
        m_lastClearedKeys = QStringList{QStringLiteral("*")};

    // Past this point the tree shows the file as it is on the disk again,
    // not as it was edited: loaded once, whatever the outcome.
    if (m_lastClearedKeys.isEmpty()) {
        m_lastRemovedPaths.clear();
        load();
        return true;
    }

    QString error;
    if (FileIdentity::ofDescriptor(input->fd()) != loadedFrom) {
        load();
        return changedMeanwhile();
    }
    // Renamed over the destination in one step: the input stays whole until
    // its replacement is complete.
    if (!replacement.commit(&error)) {
        logger().error(QStringLiteral("-> Error saving edited image for ") + m_fileUrl + QStringLiteral(": ") + error);
        load();
        m_lastClearedKeys.clear();
        m_lastRemovedPaths.clear();
        m_snapshot.reset();
        m_source.reset();
        m_lastCleanFailed = true;
        return false;
    }
    m_lastOutputFileUrl = destination;
    // Kept with the object, whose life is one file's turn: the digests of
    // the result and its tree need not read the file again.
    MetaPropertyList* parsed = nullptr;
    if (!outputFolderUrl) {
        rememberWritten(replacement.written(), cleanedBytes);
        // The same bytes the copy's object parsed and digested already.
        if (m_snapshot && copy->m_snapshot && copy->m_snapshot->bytes == cleanedBytes) {
            m_source = std::move(copy->m_source);
            m_snapshot->digests = std::move(copy->m_snapshot->digests);
            if (m_source && copy->m_valid)
                parsed = &copy->m_properties;
        }
    }
    loadTree(parsed);
    return true;
}

WritePlan MetaFileImage::writePlan(const CleaningInfo& info) const
{
    WritePlan plan;
    if (info.clearAllProperties) {
        plan = WritePlan::forClearAll();
    } else {
        plan.excludeXMP = info.clearXMPInfo;
        plan.excludeGPS = info.clearGPSInfo;
        if (!info.cleaningKeyPaths.isEmpty() && !m_properties.empty() && m_properties.front()->value().container()) {
            plan.replaceMetadata = true;
            plan.replacement = m_properties.front()->value().container();
        }
    }
    plan.original = m_source->metadataAtIndex(0);
    if (info.clearCustomProperties)
        plan.laterPageKeys = info.cleaningKeyPaths;
    if (info.clearGPSInfo)
        plan.laterPageKeys.append(QStringLiteral("*gps*"));
    const auto properties = m_source->propertiesAtIndex(0);
    plan.hasColourProfile = properties
        && properties->value(QStringLiteral("ProfileName")).typeId() == QMetaType::QString;
    plan.clearColourProfiles = info.clearColorProfiles;
    return plan;
}

std::optional<QByteArray> MetaFileImage::cleanedContent(const CleaningInfo& info)
{
    if (!m_imageType) {
        logger().error(QStringLiteral("-> Failed to get image type ") + m_fileUrl);
        return std::nullopt;
    }
    const QByteArray* bytes = currentBytes();
    if (bytes && !m_source)
        m_source = ImageSource::openData(*bytes, m_fileUrl);
    if (!bytes || !m_source) {
        logger().error(QStringLiteral("Failed to create image source ") + m_fileUrl);
        return std::nullopt;
    }
    const ImageWriter::Result written = ImageWriter::write(*bytes, writePlan(info));
    if (written.way == ImageWriter::Way::none) {
        logger().error(QStringLiteral("-> Error editing image ") + m_fileUrl);
        return std::nullopt;
    }
    if (written.way == ImageWriter::Way::reencode)
        logger().info(QStringLiteral("-> ") + m_fileUrl
                      + QStringLiteral(": re-encoded, this format has no way to drop its metadata losslessly"));
    if (!written.bytes) {
        // Box files are not re-encoded but rewritten: a refusal of theirs is worth telling.
        if (written.way == ImageWriter::Way::dropProfile && !ImageWriter::rewritesBoxes(*bytes))
            logger().debug(QStringLiteral("-> Re-encoding failed for ") + m_fileUrl + QStringLiteral(": ")
                           + written.reason);
        else
            logger().error(QStringLiteral("-> Error saving edited image for ") + m_fileUrl + QStringLiteral(": ")
                           + written.reason);
        return std::nullopt;
    }

    if (!QFileInfo::exists(m_fileUrl)) {
        logger().error(QStringLiteral("-> Error saving edited image for ") + m_fileUrl);
        return std::nullopt;
    }
    return written.bytes;
}
