#include "CleanMode.h"

#include "StandardOutput.h"
#include "platform/Hasher.h"
#include "model/MetaFile.h"
#include "handlers/MetaFileFactory.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QList<Hasher::Kind>& digestKinds()
{
    static const QList<Hasher::Kind> kinds = {Hasher::Kind::md5, Hasher::Kind::sha1, Hasher::Kind::sha256};
    return kinds;
}

bool occupied(const QString& path)
{
    // A dangling symbolic link counts as taken: copying onto it would write
    // wherever it points.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

CleanMode::CleanMode(bool backup, CleaningInfo info, QDateTime runDate)
    : m_backup(backup)
    , m_info(std::move(info))
    , m_runDate(std::move(runDate))
{
}

QString CleanMode::backupPathFor(const QString& path)
{
    QString candidate = path + QStringLiteral(".backup");
    for (qint64 counter = 1; occupied(candidate); ++counter)
        candidate = path + QLatin1Char('.') + QString::number(counter) + QStringLiteral(".backup");
    return candidate;
}

void CleanMode::makeBackup(const QString& path)
{
    // QFile::copy writes a temporary file beside the target and renames it,
    // and never replaces an existing file.
    QFile::copy(path, backupPathFor(path));
}

std::optional<QList<QString>> CleanMode::digestsOf(const QString& path)
{
    return Hasher::hashesOfFile(path, digestKinds());
}

QStringList CleanMode::digestBlock(const QString& title, const std::optional<QList<QString>>& digests)
{
    const QList<QString> values = digests.value_or(QList<QString>());
    return {title, QStringLiteral("  MD5: ") + values.value(0), QStringLiteral("  SHA1: ") + values.value(1),
            QStringLiteral("  SHA256: ") + values.value(2)};
}

void CleanMode::cleanFile(const QString& path) const
{
    // The digests of the input before cleaning need not read it once more.
    const Hasher::ReuseScope reuse;
    StandardOutput::line(path + QLatin1Char(':'));
    if (m_backup)
        makeBackup(path);
    const std::unique_ptr<MetaFile> file = MetaFileFactory::create(path);
    const std::optional<QList<QString>> before = digestsOf(path);
    const bool cleaned = file->clearProperties(m_info, std::nullopt, m_runDate);
    for (const QString& removed : file->lastRemovedPaths())
        StandardOutput::line(QStringLiteral("removed: ") + removed);
    if (!cleaned) {
        StandardOutput::line(QStringLiteral("No change."));
        return;
    }
    StandardOutput::line(QStringLiteral("Cleaned."));
    QStringList lines = digestBlock(QStringLiteral("Original File Hashes:"), before);
    lines += digestBlock(QStringLiteral("Modified File Hashes:"), digestsOf(path));
    for (const QString& line : lines)
        StandardOutput::line(line);
    StandardOutput::line(QStringLiteral("Cleared properties: ") + file->lastClearedKeys().join(QLatin1Char(',')));
}
