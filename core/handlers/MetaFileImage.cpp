#include "handlers/MetaFileImage.h"

#include "diagnostics/Logger.h"
#include "model/MetaDictProperty.h"
#include "platform/FaultInjection.h"
#include "platform/Hasher.h"
#include "platform/HeifBoxRewriter.h"
#include "platform/ImageLeftoverProbe.h"
#include "platform/ImageSource.h"
#include "platform/ImageWriter.h"
#include "platform/OriginAttributes.h"
#include "platform/ResourceLimits.h"
#include "platform/SafeFileReplacer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <mutex>

#include <sys/stat.h>

namespace {

const Logger& logger()
{
    static const Logger instance(QStringLiteral("MetaFileImage"));
    return instance;
}

struct Identity
{
    qint64 size = -1;
    qint64 modifiedNs = 0;
    quint64 inode = 0;
    quint64 device = 0;
};

std::optional<Identity> identityOf(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return Identity{static_cast<qint64>(st.st_size),
                    static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                    static_cast<quint64>(st.st_ino), static_cast<quint64>(st.st_dev)};
}

// Made once per process and removed at its end.
std::optional<QString> scratchFolder(const std::optional<QString>& temporary)
{
    static std::mutex mutex;
    static std::unique_ptr<QTemporaryDir> folder;
    std::lock_guard lock(mutex);
    if (!folder || !folder->isValid() || !QFileInfo::exists(folder->path())) {
        folder = std::make_unique<QTemporaryDir>(
            QDir(temporary.value_or(QDir::tempPath())).filePath(QStringLiteral("nixora-clean-XXXXXX")));
    }
    if (!folder->isValid())
        return std::nullopt;
    return folder->path();
}

QString joined(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

} // namespace

MetaFileImage::MetaFileImage(const QString& path)
    : MetaFile(path)
{
}

MetaFileImage::MetaFileImage(const QString& path, const QByteArray& bytes)
    : MetaFile(path, QString())
{
    // The digest is taken by writtenHash(), where it is compared.
    rememberWritten(path, bytes);
}

const QString& MetaFileImage::writtenHash()
{
    if (m_hash.isEmpty()) {
        m_hash = m_snapshot ? Hasher::hashesOfData(m_snapshot->bytes, {Hasher::Kind::md5}).front()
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
    const auto identity = identityOf(m_fileUrl);
    if (!identity) {
        m_snapshot.reset();
        return nullptr;
    }
    if (m_snapshot && m_snapshot->size == identity->size && m_snapshot->modifiedNs == identity->modifiedNs
        && m_snapshot->inode == identity->inode && m_snapshot->device == identity->device)
        return &m_snapshot->bytes;
    QFile file(m_fileUrl);
    if (FaultInjection::fail(FaultInjection::Point::Read) || !file.open(QIODevice::ReadOnly)) {
        m_snapshot.reset();
        return nullptr;
    }
    Snapshot snapshot{file.readAll(), identity->size, identity->modifiedNs, identity->inode, identity->device};
    if (file.error() != QFileDevice::NoError || snapshot.bytes.size() != identity->size) {
        m_snapshot.reset();
        return nullptr;
    }
    m_source.reset();
    m_snapshot = std::move(snapshot);
    return &m_snapshot->bytes;
}

void MetaFileImage::rememberWritten(const QString& path, const QByteArray& bytes)
{
    const auto identity = identityOf(path);
    if (!identity || identity->size != bytes.size()) {
        m_snapshot.reset();
        return;
    }
    m_source.reset();
    m_snapshot = Snapshot{bytes, identity->size, identity->modifiedNs, identity->inode, identity->device};
}

void MetaFileImage::load()
{
    MetaFile::load();
    m_properties.clear();
    m_sourceProperties.reset();
    if (!readAttributes())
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
    m_count = m_source->count();
    if (const auto tooMany = ResourceLimits::checkImageCount(m_count)) {
        logger().error(QStringLiteral("-> Not cleaned ") + m_fileUrl + QStringLiteral(": ") + *tooMany);
        m_source.reset();
        return;
    }
    m_imageType = m_source->typeIdentifier();
    m_sourceProperties = m_source->properties();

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
    const QByteArrayList origin = info.clearAllProperties ? OriginAttributes::present(m_fileUrl) : QByteArrayList();
    if (!matched && leftovers.isEmpty() && origin.isEmpty()) {
        logger().warning(QStringLiteral("-> ") + m_fileUrl + QStringLiteral(": No change (no EXIF property found)"));
        return false;
    }

    // A folder of this process's own inside the private temporary folder, so
    // that runs cleaning files of the same name cannot meet.
    const std::optional<QString> scratch = scratchFolder(info.temporaryDirectory);
    if (!scratch) {
        logger().error(QStringLiteral("-> Error saving edited image for ") + m_fileUrl);
        m_lastCleanFailed = true;
        return false;
    }
    const QString folder = *scratch;
    if (!writeChanges(info, folder, name)) {
        m_lastWritten.clear();
        m_lastCleanFailed = true;
        return false;
    }
    // The input as it was read for the copy: a file that changes meanwhile
    // (still being written, replaced) is not overwritten with an older state.
    Identity readAs;
    if (m_snapshot)
        readAs = Identity{m_snapshot->size, m_snapshot->modifiedNs, m_snapshot->inode, m_snapshot->device};
    const QString cleanedPath = joined(folder, name);
    const QByteArray cleanedBytes = std::exchange(m_lastWritten, QByteArray());
    const QString destination = outputFolderUrl ? joined(*outputFolderUrl, name) : m_fileUrl;
    // Written next to the destination already, so that the disk takes it in
    // while the copy is compared; put in place below, or removed unused.
    SafeFileReplacer::Prepared replacement = SafeFileReplacer::prepare(destination, cleanedBytes, m_fileUrl, true,
                                                                       origin);

    load();

    // The copy has the input's name, so the factory would pick this handler too.
    const std::unique_ptr<MetaFileImage> cleaned = openWritten(cleanedPath, cleanedBytes);
    const QMap<QString, QString> after = cleaned->displayValues();
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const auto found = after.constFind(it.key());
        if (found == after.cend() || found.value() != it.value())
            m_lastClearedKeys.append(it.key());
    }
    if (!leftovers.isEmpty()) {
        const QStringList remaining = ImageLeftoverProbe::find(cleanedBytes);
        for (const QString& leftover : leftovers) {
            if (!remaining.contains(leftover) && !m_lastClearedKeys.contains(leftover))
                m_lastClearedKeys.append(leftover);
        }
    }
    for (const QByteArray& attribute : origin)
        m_lastClearedKeys.append(OriginAttributes::displayName(attribute));
    if (m_lastClearedKeys.isEmpty() && m_hash != cleaned->writtenHash() && !info.clearColorProfiles)
        m_lastClearedKeys = QStringList{QStringLiteral("*")};

    if (m_lastClearedKeys.isEmpty()) {
        QFile::remove(cleanedPath);
        m_snapshot.reset();
        return true;
    }

    QString error;
    const auto now = identityOf(m_fileUrl);
    if (readAs.size < 0 || !now || now->size != readAs.size || now->modifiedNs != readAs.modifiedNs
        || now->inode != readAs.inode || now->device != readAs.device) {
        logger().error(QStringLiteral("-> Error saving edited image for ") + m_fileUrl
                       + QStringLiteral(": the file changed while it was cleaned"));
        QFile::remove(cleanedPath);
        m_lastClearedKeys.clear();
        m_snapshot.reset();
        return false;
    }
    // Renamed over the destination in one step: the input stays whole until
    // its replacement is complete.
    if (!replacement.commit(&error)) {
        logger().error(QStringLiteral("-> Error saving edited image for ") + m_fileUrl + QStringLiteral(": ") + error);
        m_lastClearedKeys.clear();
        m_snapshot.reset();
        m_lastCleanFailed = true;
        return false;
    }
    QFile::remove(cleanedPath);
    if (!outputFolderUrl) {
        rememberWritten(destination, cleanedBytes);
        // The same bytes the copy's object parsed already.
        if (m_snapshot && cleaned->m_snapshot && cleaned->m_snapshot->bytes == cleanedBytes)
            m_source = std::move(cleaned->m_source);
    }
    load();
    // The object may be kept after the run; it need not keep the file's bytes.
    m_snapshot.reset();
    m_source.reset();
    return true;
}

bool MetaFileImage::writeChanges(const CleaningInfo& info, const std::optional<QString>& outputFolderUrl,
                                 const QString& outputFilename)
{
    if (!m_imageType) {
        logger().error(QStringLiteral("-> Failed to get image type ") + m_fileUrl);
        return false;
    }
    const QByteArray* bytes = currentBytes();
    if (bytes && !m_source)
        m_source = ImageSource::openData(*bytes, m_fileUrl);
    if (!bytes || !m_source) {
        logger().error(QStringLiteral("Failed to create image source ") + m_fileUrl);
        return false;
    }
    if (!ImageWriter::canWrite(*bytes)) {
        logger().error(QStringLiteral("-> Error editing image ") + m_fileUrl);
        return false;
    }

    ImageWriter::Options options;
    if (info.clearAllProperties) {
        options = ImageWriter::clearAllOptions();
    } else {
        options.excludeXMP = info.clearXMPInfo;
        options.excludeGPS = info.clearGPSInfo;
        if (!info.cleaningKeyPaths.isEmpty() && !m_properties.empty() && m_properties.front()->value().container()) {
            options.replaceMetadata = true;
            options.replacement = m_properties.front()->value().container();
        }
    }
    options.original = m_source->metadataAtIndex(0);
    if (info.clearCustomProperties)
        options.laterPageKeys = info.cleaningKeyPaths;
    if (info.clearGPSInfo)
        options.laterPageKeys.append(QStringLiteral("*gps*"));
    const QString target = outputFolderUrl ? joined(*outputFolderUrl, outputFilename) : m_fileUrl;

    const auto properties = m_source->propertiesAtIndex(0);
    const bool reencode = properties && properties->value(QStringLiteral("ProfileName")).typeId() == QMetaType::QString
        && info.clearColorProfiles;
    QString reason;
    std::optional<QByteArray> result;
    if (reencode) {
        result = ImageWriter::reencodeWithoutProfile(*bytes, &reason);
        if (!result) {
            // HEIF files are not re-encoded here but rewritten: a refusal is worth telling.
            if (HeifBoxRewriter::isHeifFamily(*bytes))
                logger().error(QStringLiteral("-> Error saving edited image for ") + m_fileUrl + QStringLiteral(": ")
                               + reason);
            else
                logger().debug(QStringLiteral("-> Re-encoding failed for ") + m_fileUrl + QStringLiteral(": ")
                               + reason);
            return false;
        }
    } else {
        if (!ImageWriter::canCopyLosslessly(*bytes) && !HeifBoxRewriter::isHeifFamily(*bytes))
            logger().info(QStringLiteral("-> ") + m_fileUrl
                          + QStringLiteral(": re-encoded, this format has no way to drop its metadata losslessly"));
        result = ImageWriter::copyImage(*bytes, options, &reason);
        if (!result) {
            logger().error(QStringLiteral("-> Error saving edited image for ") + m_fileUrl + QStringLiteral(": ")
                           + reason);
            return false;
        }
    }

    if (!QFileInfo::exists(m_fileUrl)) {
        logger().error(QStringLiteral("-> Error saving edited image for ") + m_fileUrl);
        return false;
    }
    // An output folder of the run is private scratch space: no flush there.
    QString error;
    if (!SafeFileReplacer::replace(target, *result, &error, m_fileUrl, !outputFolderUrl.has_value())) {
        logger().error(QStringLiteral("-> Error saving edited image for ") + m_fileUrl + QStringLiteral(": ") + error);
        return false;
    }
    if (!outputFolderUrl)
        rememberWritten(target, *result);
    m_lastWritten = *result;
    m_lastOutputFileUrl = target;
    return true;
}
