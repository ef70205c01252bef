#include "CleanMode.h"

#include "StandardOutput.h"
#include "model/Hasher.h"
#include "model/MetaFile.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QList<Hasher::Kind>& digestKinds()
{
    static const QList<Hasher::Kind> kinds = {Hasher::Kind::md5, Hasher::Kind::sha1, Hasher::Kind::sha256};
    return kinds;
}

// Three digests of the file, each "" when it cannot be computed.
QList<QString> digestsOf(const QString& path)
{
    return Hasher::hashesOfFile(path, digestKinds()).value_or(QList<QString>(digestKinds().size()));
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

void CleanMode::printDigests(const QString& title, const QList<QString>& digests)
{
    StandardOutput::line(title);
    StandardOutput::line(QStringLiteral("  MD5: ") + digests.value(0));
    StandardOutput::line(QStringLiteral("  SHA1: ") + digests.value(1));
    StandardOutput::line(QStringLiteral("  SHA256: ") + digests.value(2));
}

void CleanMode::cleanFile(const QString& path) const
{
    StandardOutput::line(path + QLatin1Char(':'));
    if (m_backup)
        makeBackup(path);
    const std::unique_ptr<MetaFile> file = MetaFile::create(path);
    const QList<QString> before = digestsOf(path);
    if (!file->clearProperties(m_info, std::nullopt, m_runDate)) {
        StandardOutput::line(QStringLiteral("No change."));
        return;
    }
    StandardOutput::line(QStringLiteral("Cleaned."));
    printDigests(QStringLiteral("Original File Hashes:"), before);
    printDigests(QStringLiteral("Modified File Hashes:"), digestsOf(path));
    StandardOutput::line(QStringLiteral("Cleared properties: ") + file->lastClearedKeys().join(QLatin1Char(',')));
}
