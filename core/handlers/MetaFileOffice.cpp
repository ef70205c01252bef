/*
 * Reads and cleans office documents by looking at their bytes: RTF goes to RtfInfoScrubber, and
 * zip packages go to OfficePackageCleaner. readContent opens the file once through AnchoredFile
 * and kindOf sorts the bytes, filling in a reason for kinds that are refused. load and
 * clearProperties both follow that read-then-sort path. load records either one property node or a
 * load problem. clearProperties commits the cleaned bytes over the opened file or into an output
 * folder through SafeFileReplacer, then calls load again.
 */
#include "handlers/MetaFileOffice.h"

#include "diagnostics/Logger.h"
#include "platform/AnchoredFile.h"
#include "handlers/OfficePackageCleaner.h"
#include "platform/OfficePackage.h"
#include "platform/OriginAttributes.h"
#include "platform/ResourceLimits.h"
#include "platform/RtfInfoScrubber.h"
#include "platform/SafeFileReplacer.h"
#include "platform/WildcardMatcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

#include <unistd.h>

namespace {

// Built on first use and shared by every later call.
const Logger& logger()
{
    static const Logger instance(QStringLiteral("MetaFileOffice"));
    return instance;
}

// kindOf compares the first eight bytes of a document with this prefix to spot a compound file,
// which is always reported as unsupported with a reason that depends on the suffix.
const QByteArray ole2Signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// The name a user knows the format of a document by, from its suffix.
QString formatName(const QString& suffix)
{
    // Known suffixes map to a format name for the refusal messages; any other suffix comes back
    // upper-cased, so "xyz" gives "XYZ".
    if (suffix == QLatin1String("doc") || suffix == QLatin1String("dot"))
        return QStringLiteral("Word 97");
    if (suffix == QLatin1String("xls") || suffix == QLatin1String("xlt"))
        return QStringLiteral("Excel 97");
    if (suffix == QLatin1String("ppt") || suffix == QLatin1String("pps"))
        return QStringLiteral("PowerPoint 97");
    if (suffix == QLatin1String("pub"))
        return QStringLiteral("Publisher");
    if (suffix == QLatin1String("one"))
        return QStringLiteral("OneNote");
    if (suffix == QLatin1String("accdb"))
        return QStringLiteral("Access database");
    return suffix.toUpper();
}

// Only the suffix decides, and kindOf asks only after the RTF and package checks failed, so a
// renamed package is never taken for text.
bool isPlainText(const QString& suffix)
{
    return suffix == QLatin1String("txt") || suffix == QLatin1String("csv");
}

} // namespace

MetaFileOffice::MetaFileOffice(const QString& path)
    : MetaFile(path)
{
}

// On success the bytes are the whole file as read through the descriptor AnchoredFile::open
// returned; on any failure `input` stays untouched and `problem` holds the reason.
std::optional<QByteArray> MetaFileOffice::readContent(QString& problem,
                                                      std::shared_ptr<const AnchoredFile>* input) const
{
    // Without blocking and sized before it is read: a FIFO or a huge file is refused at once.
    std::shared_ptr<const AnchoredFile> file
        = AnchoredFile::open(m_fileUrl, &problem, &ResourceLimits::checkPackageFileSize);
    if (!file)
        return std::nullopt;
    std::optional<QByteArray> bytes = file->readAll();
    if (!bytes) {
        problem = QStringLiteral("cannot read the file");
        return std::nullopt;
    }
    // Handed over only after a full read, so a caller never holds a file whose content it lacks.
    if (input)
        *input = std::move(file);
    return bytes;
}

// The checks run in a fixed order: RTF, zip package, text suffixes, compound-file prefix, then
// suffixes known to be unsupported. Under the compound prefix, a suffix ending in 'x' or 'm' (e.g.
// "docx", "xlsm") means an encrypted package. Every Unsupported result leaves a reason in
// `problem`.
MetaFileOffice::Kind MetaFileOffice::kindOf(const QByteArray& bytes, QString& problem) const
{
    const QString suffix = QFileInfo(m_fileName).suffix().toLower();
    // The content decides, not the name: Word saves RTF under .doc, and a
    // renamed package is still a package.
    if (RtfInfoScrubber::looksLikeRtf(bytes))
        return Kind::Rtf;
    if (OfficePackage::looksLikePackage(bytes))
        return Kind::Package;
    if (isPlainText(suffix))
        return Kind::PlainText;
    if (bytes.startsWith(ole2Signature)) {
        // Office keeps a password-protected package in a compound file.
        if (suffix.endsWith(QLatin1Char('x')) || suffix.endsWith(QLatin1Char('m')))
            problem = QStringLiteral("the document is encrypted; encrypted documents are not supported");
        else
            problem = formatName(suffix) + QStringLiteral(" documents are not supported");
        return Kind::Unsupported;
    }
    // Neither signature matched: these three suffixes still get a message naming their format, and
    // anything else gets the generic one.
    if (suffix == QLatin1String("one") || suffix == QLatin1String("accdb") || suffix == QLatin1String("pub"))
        problem = formatName(suffix) + QStringLiteral(" documents are not supported");
    else
        problem = QStringLiteral("no readable office document");
    return Kind::Unsupported;
}

void MetaFileOffice::load()
{
    MetaFile::load();
    // The previous reason is dropped first, so a reload never keeps a stale problem.
    m_loadProblem.reset();
    QString problem;
    const std::optional<QByteArray> bytes = readContent(problem);
    if (!bytes) {
        m_loadProblem = problem;
        return;
    }
    QVariantMap values;
    switch (kindOf(*bytes, problem)) {
    // Plain text yields neither a node nor a problem.
    case Kind::PlainText:
        return;
    case Kind::Unsupported:
        m_loadProblem = problem;
        return;
    case Kind::Rtf:
        if (const auto fields = RtfInfoScrubber::fields(*bytes)) {
            for (const auto& [key, value] : *fields)
                values.insert(key, value.isEmpty() ? QStringLiteral("yes") : value);
        } else {
            // An unbalanced RTF leaves `values` empty, so only the problem is recorded and no node
            // is added.
            m_loadProblem = QStringLiteral("the RTF groups do not balance");
        }
        break;
    case Kind::Package: {
        // The package path reuses the cleaner's properties(), which reports what cleaning would
        // find; nothing reaches the file.
        const auto package = OfficePackage::open(*bytes, &problem);
        if (!package) {
            m_loadProblem = problem;
            return;
        }
        const OfficePackageCleaner cleaner(*package);
        if (!cleaner.recognised()) {
            m_loadProblem = QStringLiteral("the package is no Office or OpenDocument document");
            return;
        }
        const auto found = cleaner.properties(&problem);
        if (!found) {
            m_loadProblem = problem;
            return;
        }
        values = *found;
        break;
    }
    }
    // An empty map adds no node, so a package with nothing to report shows like plain text in the
    // tree.
    if (!values.isEmpty())
        m_properties.push_back(
            MetaProperty::create(QStringLiteral("Office#0"), QVariant(values), QVariant(), nullptr, false));
}

bool MetaFileOffice::clearProperties(const CleaningInfo& info, const std::optional<QString>& outputFolderUrl,
                                     const QDateTime& date)
{
    // The result state is reset first. `fail` logs, clears the keys and sets the failure flag,
    // which tells a refused or broken document apart from a plain "nothing changed" false.
    m_lastClearedKeys.clear();
    m_lastCleanFailed = false;
    auto fail = [this](const QString& problem) {
        logger().warning(QStringLiteral("%1: not cleaned: %2").arg(m_fileName, problem));
        m_lastClearedKeys.clear();
        m_lastCleanFailed = true;
        return false;
    };

    QString problem;
    std::shared_ptr<const AnchoredFile> input;
    const std::optional<QByteArray> bytes = readContent(problem, &input);
    if (!bytes)
        return fail(problem);

    std::optional<QByteArray> cleaned;
    QStringList cleared;
    switch (kindOf(*bytes, problem)) {
    // Plain text returns false without the failure flag: there is simply nothing to clean.
    case Kind::PlainText:
        return false;
    case Kind::Unsupported:
        return fail(problem);
    case Kind::Rtf: {
        // The same choice OfficePackageCleaner makes: every key when all properties go, otherwise
        // only keys matched by a wildcard in cleaningKeyPaths.
        auto removes = [&info](const QString& key) {
            return info.clearAllProperties
                || (info.clearCustomProperties && WildcardMatcher::matchesAny(key, info.cleaningKeyPaths));
        };
        cleaned = RtfInfoScrubber::scrub(*bytes, removes, &cleared);
        if (!cleaned)
            return fail(QStringLiteral("the RTF groups do not balance"));
        break;
    }
    case Kind::Package: {
        const auto package = OfficePackage::open(*bytes, &problem);
        if (!package)
            return fail(problem);
        const OfficePackageCleaner cleaner(*package);
        if (!cleaner.recognised())
            return fail(QStringLiteral("the package is no Office or OpenDocument document"));
        auto result = cleaner.clean(info, &problem);
        if (!result)
            return fail(problem);
        cleaned = result->bytes;
        cleared = result->clearedKeys;
        break;
    }
    }

    // Nothing to remove: the file stays as it is.
    if (cleared.isEmpty() || !cleaned)
        return false;
    // The file that was read is replaced, or the result goes into the output
    // folder, both through descriptors: a name changed meanwhile is refused.
    const QString name = outputFileName(outputFolderUrl, date);
    // The path of the file actually opened, used in messages and recorded as the output when no
    // folder is given.
    QString target = input->path();
    // Where the document was downloaded from goes with everything else.
    const QByteArrayList origin = info.clearAllProperties ? OriginAttributes::present(input->fd()) : QByteArrayList();
    SafeFileReplacer::Prepared replacement;
    if (outputFolderUrl) {
        // The folder descriptor is only needed while prepareIn creates its file, and it is closed
        // right after.
        const int folder = AnchoredFile::openFolder(*outputFolderUrl, &problem);
        if (folder < 0)
            return fail(QStringLiteral("cannot write in %1 (%2)").arg(*outputFolderUrl, problem));
        replacement = SafeFileReplacer::prepareIn(folder, *outputFolderUrl, name, input, *cleaned, origin);
        ::close(folder);
        target = QDir(*outputFolderUrl).filePath(name);
    } else {
        replacement = SafeFileReplacer::prepare(input, *cleaned, origin);
    }
    QString error;
    // Nothing on disk changes before commit; a failed commit reports the intended target.
    if (!replacement.commit(&error))
        return fail(QStringLiteral("cannot replace %1 (%2)").arg(target, error));
    // load re-reads m_fileUrl so the tree matches the file after the commit; the cleared keys and
    // the output are recorded after that.
    load();
    m_lastClearedKeys = cleared;
    m_lastOutputFileUrl = target;
    return true;
}
