#include "model/MetaFile.h"

#include "model/DateConverterTool.h"
#include "model/HumanReadableTool.h"
#include "model/MetaDictProperty.h"
#include "model/MetaFileUtils.h"
#include "platform/Hasher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>

#include <mutex>

#include <sys/stat.h>

namespace {

QDateTime epoch()
{
    return QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
}

QString typeDescriptionFor(const QString& path)
{
    // The extension alone decides: a whole-name glob such as "Makefile" or
    // "archive.tar.gz" must not pick a more specific type.
    const QString extension = QFileInfo(path).suffix();
    if (extension.isEmpty())
        return QString();
    // Files are made on several threads at once; the MIME database's own
    // locking is invisible to race checkers, and each extension is looked up once.
    static std::mutex mutex;
    static QHash<QString, QString> known;
    std::lock_guard lock(mutex);
    const auto found = known.constFind(extension);
    if (found != known.cend())
        return found.value();
    const QMimeDatabase db;
    const QMimeType mime = db.mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension);
    const QString comment = !mime.isValid() || mime.isDefault() ? QString() : mime.comment();
    known.insert(extension, comment);
    return comment;
}

} // namespace

MetaFile::MetaFile(const QString& path)
    : MetaFile(path, Hasher::md5(path).value_or(QString()))
{
}

MetaFile::MetaFile(const QString& path, const QString& hash)
    : m_fileUrl(path)
    , m_fileName(QFileInfo(path).fileName())
    , m_modfiedDate(epoch())
{
    m_hash = hash;
    m_type = typeForName(path);
    m_valid = false;
    m_typeDescription = typeDescriptionFor(path);
}

MetaFile::~MetaFile() = default;

MetaFileType MetaFile::typeForName(const QString& path)
{
    const QString lower = QFileInfo(path).fileName().toLower();
    if (lower.endsWith(QStringLiteral(".pdf")))
        return MetaFileType::PDF;
    if (MetaFileUtils::isOfficeDocument(path))
        return MetaFileType::Office;
    return MetaFileType::Image;
}

void MetaFile::finishConstruction()
{
    load();
}

bool MetaFile::readAttributes()
{
    const QFileInfo info(m_fileUrl);
    if (!info.exists())
        return false;
    // The instant QFileInfo::lastModified() gives, in milliseconds, taken in
    // UTC directly: converting from local time reads the zone every time.
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(m_fileUrl).constData(), &st) == 0) {
        m_modfiedDate = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000,
                                                       Qt::UTC);
    } else {
        const QDateTime modified = info.lastModified().toUTC();
        m_modfiedDate = modified.isValid() ? modified : epoch();
    }
    m_size = info.size();
    return true;
}

void MetaFile::load()
{
    m_properties.clear();
    if (!readAttributes())
        return;
    // The thumbnail is made on first access instead: nothing on the command
    // line reads it, and making it costs time on every load.
    m_thumbnail.reset();
}

const std::optional<QByteArray>& MetaFile::thumbnail() const
{
    if (!m_thumbnail)
        m_thumbnail = MetaFileUtils::makeThumbnail(m_fileUrl);
    return *m_thumbnail;
}

QStringList MetaFile::displayNames() const
{
    const HumanReadableTool& tool = HumanReadableTool::shared();
    QStringList names;
    QSet<QString> seen;
    for (const MetaPropertyPtr& property : m_properties) {
        if (!dynamic_cast<const MetaDictProperty*>(property.get()))
            continue;
        for (const MetaPropertyPtr& child : property->children()) {
            const QString name = child->nameUnavailable() ? QString() : tool.displayName(*child);
            if (!seen.contains(name)) {
                seen.insert(name);
                names << name;
            }
        }
    }
    return names;
}

QMap<QString, QString> MetaFile::displayValues() const
{
    const HumanReadableTool& tool = HumanReadableTool::shared();
    QMap<QString, QString> values;
    for (const MetaPropertyPtr& property : m_properties) {
        if (!dynamic_cast<const MetaDictProperty*>(property.get()))
            continue;
        for (const MetaPropertyPtr& child : property->children()) {
            const QString name = child->nameUnavailable() ? QString() : tool.displayName(*child);
            values.insert(name, child->value().isNull() ? QString() : tool.displayValue(*child));
        }
    }
    return values;
}

std::optional<QList<QString>> MetaFile::digests(const QList<Hasher::Kind>& kinds)
{
    return Hasher::hashesOfFile(m_fileUrl, kinds);
}

bool MetaFile::clearProperties(const CleaningInfo&, const std::optional<QString>&, const QDateTime&)
{
    return false;
}

QString MetaFile::outputFileName(const std::optional<QString>& outputFolderUrl, const QDateTime& date) const
{
    const QString name = QFileInfo(m_fileUrl).fileName();
    if (!outputFolderUrl)
        return name;
    const QString candidate = QDir(*outputFolderUrl).filePath(name);
    // A dangling symbolic link is something that exists, too: writing there would follow it.
    if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
        return name;
    return DateConverterTool::shared().datedFileName(name, date);
}
