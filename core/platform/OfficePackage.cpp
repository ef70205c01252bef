/*
 * Wraps libzip to open an office zip package held in memory, list and read its entries, and write
 * a new package. open copies the bytes into Impl, opens a buffer source on them that must outlive
 * the archive, and walks the central directory once. During the walk it applies the ResourceLimits
 * checks, refuses encrypted entries and names that collide when case is ignored, records each file
 * entry's sizes in m_entries and its index in Impl::indexes, and notes any zip-level metadata.
 * read and write look entries up through that index map; write builds a fresh archive in a memory
 * buffer with one fixed DOS time on every entry.
 */
#include "platform/OfficePackage.h"

#include "platform/ResourceLimits.h"

#include <QSet>

#include <ctime>

#include <zip.h>

namespace {

// 1980-01-01 00:00:00, the earliest time a zip entry can hold.
constexpr zip_uint16_t fixedDosTime = 0;
// A DOS date holds years since 1980 in bits 9 to 15, the month in bits 5 to 8 and the day in bits
// 0 to 4: here year 0, month 1, day 1.
constexpr zip_uint16_t fixedDosDate = (0 << 9) | (1 << 5) | 1;

QString zipError(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

// Gives a generic text when there is no archive to ask.
QString archiveError(zip_t* archive)
{
    return archive ? zipError(zip_get_error(archive)) : QStringLiteral("unknown error");
}

void setProblem(QString* problem, const QString& text)
{
    if (problem)
        *problem = text;
}

} // namespace

// Holds the copy of the package bytes and the archive opened on them; the destructor body discards
// the archive before the members, bytes among them, are destroyed.
struct OfficePackage::Impl
{
    QByteArray bytes;
    zip_t* archive = nullptr;
    // Name -> index in the archive.
    QHash<QString, zip_uint64_t> indexes;

    ~Impl()
    {
        if (archive)
            zip_discard(archive);
    }
};

OfficePackage::OfficePackage(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

OfficePackage::~OfficePackage() = default;

// These are the zip signatures of a local file header and of an end record of an empty archive.
bool OfficePackage::looksLikePackage(const QByteArray& bytes)
{
    return bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06");
}

std::unique_ptr<OfficePackage> OfficePackage::open(const QByteArray& bytes, QString* problem)
{
    // The size is checked before anything is copied or parsed.
    if (const auto tooLarge = ResourceLimits::checkPackageFileSize(bytes.size())) {
        setProblem(problem, *tooLarge);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // The buffer source is created with freep 0 and reads these bytes in place, so Impl keeps them
    // as long as the archive.
    impl->bytes = bytes;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(impl->bytes.constData(),
                                                    static_cast<zip_uint64_t>(impl->bytes.size()), 0, &error);
    if (!source) {
        setProblem(problem, zipError(&error));
        zip_error_fini(&error);
        return nullptr;
    }
    // ZIP_CHECKCONS asks libzip for its stricter consistency checks.
    impl->archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!impl->archive) {
        // When opening fails, the source still belongs to this code and is freed here; once
        // opened, the archive owns it.
        zip_source_free(source);
        setProblem(problem, QStringLiteral("no readable zip package (") + zipError(&error) + QLatin1Char(')'));
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(impl->archive, 0);
    if (const auto tooMany = ResourceLimits::checkPackageEntries(count)) {
        setProblem(problem, *tooMany);
        // Returning here destroys impl, which discards the archive.
        return nullptr;
    }
    std::vector<Entry> entries;
    QSet<QString> folded;
    // libzip turns entry times into local time the way mktime does.
    std::tm fixed{};
    fixed.tm_year = 80;
    fixed.tm_mday = 1;
    fixed.tm_isdst = -1;
    // An entry stamped with the fixed DOS date reports this mtime, so comparing against it tells
    // whether an entry carries any other time.
    const std::time_t fixedTime = std::mktime(&fixed);
    int commentLength = 0;
    // A package comment alone is enough to count as zip metadata.
    bool zipMetadata = zip_get_archive_comment(impl->archive, &commentLength, 0) && commentLength > 0;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        // An entry without a name cannot be indexed, so the package is refused.
        if (zip_stat_index(impl->archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
            setProblem(problem,
                       QStringLiteral("a part cannot be read (") + archiveError(impl->archive) + QLatin1Char(')'));
            return nullptr;
        }
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
            setProblem(problem, QStringLiteral("the document is encrypted"));
            return nullptr;
        }
        const QString name = QString::fromUtf8(stat.name);
        // Part names compare without case; two parts of one name would let a
        // reader and this cleaner see different documents.
        if (folded.contains(name.toLower())) {
            setProblem(problem, QStringLiteral("the document holds two parts of the same name"));
            return nullptr;
        }
        folded.insert(name.toLower());
        // Directories still take part in the name-collision check but stay out of entries and
        // indexes.
        if (name.endsWith(QLatin1Char('/')))
            continue;
        const auto size = static_cast<qint64>(stat.size);
        const auto compressed = static_cast<qint64>(stat.comp_size);
        // An unsigned size above the qint64 range turns negative in the cast and is refused here.
        if (size < 0 || compressed < 0) {
            setProblem(problem, QStringLiteral("a part declares an impossible size"));
            return nullptr;
        }
        // The unpacked-to-compressed ratio is checked per entry; total then adds up the declared
        // sizes across all file entries.
        if (const auto ratio = ResourceLimits::checkPackageEntryRatio(size, compressed)) {
            setProblem(problem, *ratio);
            return nullptr;
        }
        total += size;
        if (const auto tooLarge = ResourceLimits::checkPackageUnpackedBytes(total)) {
            setProblem(problem, *tooLarge);
            return nullptr;
        }
        zip_uint32_t entryCommentLength = 0;
        // Any time other than the fixed one, an extra field in the central or local header, or an
        // entry comment marks the package as carrying what write drops.
        if (((stat.valid & ZIP_STAT_MTIME) && stat.mtime != fixedTime)
            || zip_file_extra_fields_count(impl->archive, index, ZIP_FL_CENTRAL) > 0
            || zip_file_extra_fields_count(impl->archive, index, ZIP_FL_LOCAL) > 0
            || (zip_file_get_comment(impl->archive, index, &entryCommentLength, 0) && entryCommentLength > 0))
            zipMetadata = true;
        // Keys are the exact names, so contains, read and write match with case.
        impl->indexes.insert(name, index);
        entries.push_back({name, size, compressed});
    }
    // new is used because the constructor is private and out of make_unique's reach.
    std::unique_ptr<OfficePackage> package(new OfficePackage(std::move(impl)));
    package->m_entries = std::move(entries);
    package->m_zipMetadata = zipMetadata;
    return package;
}

// Matches the exact name; directory entries are never found.
bool OfficePackage::contains(const QString& name) const
{
    return m_impl->indexes.contains(name);
}

// The declared size comes from a linear scan of m_entries; if a name appeared twice the last would
// win, but open refuses such duplicates.
std::optional<QByteArray> OfficePackage::read(const QString& name, QString* problem) const
{
    const auto it = m_impl->indexes.constFind(name);
    if (it == m_impl->indexes.cend()) {
        setProblem(problem, QStringLiteral("the part %1 is missing").arg(name));
        return std::nullopt;
    }
    qint64 declared = 0;
    for (const Entry& entry : m_entries) {
        if (entry.name == name)
            declared = entry.size;
    }
    zip_file_t* file = zip_fopen_index(m_impl->archive, *it, 0);
    if (!file) {
        setProblem(problem, QStringLiteral("the part %1 cannot be read (%2)").arg(name, archiveError(m_impl->archive)));
        return std::nullopt;
    }
    // The directory's size was checked against the limits; more data than
    // it declares is a damaged or hostile package.
    QByteArray bytes(declared + 1, Qt::Uninitialized);
    qint64 filled = 0;
    bool failed = false;
    // The buffer is declared + 1 bytes: a part that fills the extra byte holds more data than
    // declared and fails the comparison below.
    while (filled < bytes.size()) {
        const zip_int64_t n = zip_fread(file, bytes.data() + filled, static_cast<zip_uint64_t>(bytes.size() - filled));
        if (n < 0) {
            failed = true;
            break;
        }
        // A read of zero bytes means the entry's data has ended.
        if (n == 0)
            break;
        filled += n;
    }
    // The error text is taken before zip_fclose releases the file.
    const QString reason = failed ? zipError(zip_file_get_error(file)) : QString();
    zip_fclose(file);
    // e.g. with 100 declared, a short read of 90 bytes and a long read of 101 both fail.
    if (failed || filled != declared) {
        setProblem(problem,
                   QStringLiteral("the part %1 is damaged%2")
                       .arg(name, reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')')));
        return std::nullopt;
    }
    bytes.truncate(filled);
    return bytes;
}

// Builds the new archive in an empty, growable memory source.
std::optional<QByteArray> OfficePackage::write(const std::vector<Output>& outputs, QString* problem) const
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) {
        setProblem(problem, zipError(&error));
        zip_error_fini(&error);
        return std::nullopt;
    }
    // The extra reference keeps the buffer alive through zip_close, so the written archive can be
    // read back afterwards.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        setProblem(problem, zipError(&error));
        zip_error_fini(&error);
        zip_source_free(buffer);
        return std::nullopt;
    }
    zip_error_fini(&error);

    // The new bytes must live until the archive is closed.
    std::vector<QByteArray> held;
    held.reserve(outputs.size());
    // Discarding the archive releases the sources already added; zip_source_free then drops the
    // reference taken by zip_source_keep.
    auto fail = [&](const QString& text) -> std::optional<QByteArray> {
        setProblem(problem, text);
        zip_discard(archive);
        zip_source_free(buffer);
        return std::nullopt;
    };
    for (const Output& output : outputs) {
        zip_source_t* source = nullptr;
        if (output.bytes) {
            // held keeps a copy of each new part, and zip_source_buffer reads from that copy
            // without freeing it.
            held.push_back(*output.bytes);
            source = zip_source_buffer(archive, held.back().constData(), static_cast<zip_uint64_t>(held.back().size()),
                                       0);
        } else {
            const auto it = m_impl->indexes.constFind(output.name);
            if (it == m_impl->indexes.cend())
                return fail(QStringLiteral("the part %1 is missing").arg(output.name));
            // Copies the entry from the opened package as its compressed data (ZIP_FL_COMPRESSED),
            // whole (start 0, length -1).
            source = zip_source_zip(archive, m_impl->archive, *it, ZIP_FL_COMPRESSED, 0, -1);
        }
        if (!source)
            return fail(archiveError(archive));
        const QByteArray name = output.name.toUtf8();
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // A source that zip_file_add did not take still has to be freed here.
            zip_source_free(source);
            return fail(archiveError(archive));
        }
        const auto added = static_cast<zip_uint64_t>(index);
        // Every entry gets the same fixed date and time; no comment or extra field is set.
        if (zip_file_set_dostime(archive, added, fixedDosTime, fixedDosDate, 0) != 0)
            return fail(archiveError(archive));
        // The compression method is set only for new bytes; copied entries keep their own.
        if (output.bytes
            && zip_set_file_compression(archive, added, output.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0)
            return fail(archiveError(archive));
    }
    // Closing writes the whole archive into buffer and reads the sources only now, so held and the
    // opened package must still exist at this point.
    if (zip_close(archive) != 0)
        return fail(archiveError(archive));

    QByteArray result;
    // Reads the finished buffer back: seek to the end for its length, rewind, then read
    // everything.
    if (zip_source_open(buffer) == 0) {
        if (zip_source_seek(buffer, 0, SEEK_END) == 0) {
            const zip_int64_t size = zip_source_tell(buffer);
            if (size >= 0 && zip_source_seek(buffer, 0, SEEK_SET) == 0) {
                result.resize(size);
                if (zip_source_read(buffer, result.data(), static_cast<zip_uint64_t>(size)) != size)
                    result.clear();
            }
        }
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    // An empty result also stands for any failed step of the read-back.
    if (result.isEmpty()) {
        setProblem(problem, QStringLiteral("the new package cannot be read back"));
        return std::nullopt;
    }
    return result;
}
