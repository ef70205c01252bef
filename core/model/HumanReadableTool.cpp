/*
 * Turns raw metadata tag names and values into text for display, using JSON tag tables loaded once
 * from a folder. The constructor reads every file in the folder into a table keyed by the
 * upper-cased part of its name before the first dot. tagEntry looks a tag up first in the table
 * for a node's namespace, then in the EXIF table. displayName and displayValue, handed out
 * together by texts(), use those entries to rename Apple maker-note tags, map coded values to
 * their notes, format GPS coordinates and split camel-case names into words. The shared instance
 * is built on first use from defaultTagsFolder() and is only read afterwards.
 */
#include "model/HumanReadableTool.h"

#include "diagnostics/Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace {

// One logger for this file, made on first use; only skipped tag tables are logged.
const Logger& logger()
{
    static const Logger instance(QStringLiteral("HumanReadableTool"));
    return instance;
}

QString tagNameKey()
{
    return QStringLiteral("Tag Name");
}

// A table when the document is an array of arrays of objects; any other
// shape rejects the whole file.
std::optional<HumanReadableTool::TagTable> parseTable(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    HumanReadableTool::TagTable table;
    const QJsonArray tables = document.array();
    for (const QJsonValue& rows : tables) {
        if (!rows.isArray())
            return std::nullopt;
        const QJsonArray rowList = rows.toArray();
        for (const QJsonValue& row : rowList) {
            if (!row.isObject())
                return std::nullopt;
            const QJsonObject entry = row.toObject();
            const QJsonValue name = entry.value(tagNameKey());
            if (!name.isString() || name.toString().isEmpty())
                continue;
            table.insert(name.toString(), entry);
        }
    }
    return table;
}

// Whole user-perceived characters, so that a letter with combining marks
// counts once; views into `text`.
std::vector<QStringView> graphemes(const QString& text)
{
    std::vector<QStringView> out;
    // One slot per UTF-16 unit is always enough, since no grapheme is shorter than one unit.
    out.reserve(static_cast<size_t>(text.size()));
    // ASCII without CR LF, nearly every tag name: one character each.
    bool plain = true;
    for (qsizetype i = 0; i < text.size() && plain; ++i) {
        const char16_t c = text[i].unicode();
        // CR followed by LF is a single grapheme, so such text must take the boundary-finder path.
        plain = c < 0x80 && !(c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n');
    }
    if (plain) {
        for (qsizetype i = 0; i < text.size(); ++i)
            out.push_back(QStringView(text).mid(i, 1));
        return out;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // Each boundary ends the grapheme that began at the previous one; the guard skips a
    // zero-length span if a boundary repeats the start.
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        if (next > start)
            out.push_back(QStringView(text).mid(start, next - start));
        start = next;
    }
    return out;
}

char32_t firstCodePoint(QStringView character)
{
    if (character.isEmpty())
        return 0;
    // A surrogate pair is combined so that characters outside the basic plane are classed by their
    // real code point; an empty view gives 0, which counts as neither lower, upper nor numeric.
    if (character.size() > 1 && character[0].isHighSurrogate() && character[1].isLowSurrogate())
        return QChar::surrogateToUcs4(character[0], character[1]);
    return character[0].unicode();
}

bool isLower(QStringView character)
{
    return QChar::isLower(firstCodePoint(character));
}

bool isUpper(QStringView character)
{
    return QChar::isUpper(firstCodePoint(character));
}

bool isNumeric(QStringView character)
{
    return QChar::isNumber(firstCodePoint(character));
}

// An optional sign and ASCII digits only, within 64 bits.
std::optional<qint64> parseInt64(const QString& text)
{
    QByteArray bytes = text.toLatin1();
    if (text.isEmpty() || bytes.size() != text.size())
        return std::nullopt;
    qsizetype digitsFrom = (bytes[0] == '+' || bytes[0] == '-') ? 1 : 0;
    // A lone sign has no digits and is rejected.
    if (digitsFrom == bytes.size())
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < bytes.size(); ++i) {
        if (bytes[i] < '0' || bytes[i] > '9')
            return std::nullopt;
    }
    // std::from_chars accepts a leading minus but not a plus, so the plus is dropped before
    // conversion.
    if (bytes[0] == '+')
        bytes.remove(0, 1);
    qint64 value = 0;
    const char* end = bytes.constData() + bytes.size();
    const auto result = std::from_chars(bytes.constData(), end, value, 10);
    // A value outside the qint64 range makes from_chars report an error, which gives none.
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

// A whole text in decimal or exponent notation (also inf, nan, hexadecimal),
// read with the C locale; white space anywhere makes it unreadable.
std::optional<double> parseDouble(const QString& text)
{
    // strtod would skip leading white space on its own, so it is refused here; trailing white
    // space is caught by the end check.
    if (text.isEmpty() || text[0].isSpace())
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    // strtod stops at an embedded NUL, so such text cannot be read whole.
    if (bytes.contains('\0'))
        return std::nullopt;
    // The C locale is made once and reused, so a point is the decimal separator whatever the
    // user's locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char* end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale);
    // Anything left unread after the number, as in "1.5x", makes the text unreadable.
    if (end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

} // namespace

HumanReadableTool::HumanReadableTool(const QString& tagsFolder)
{
    // An empty or missing folder leaves the tool with no tables, so every lookup falls back to the
    // raw name or value.
    if (tagsFolder.isEmpty())
        return;
    const QDir folder(tagsFolder);
    if (!folder.exists())
        return;
    // Hidden and system files count too, and entries come in name order.
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                 QDir::Name);
    for (const QString& entry : entries) {
        QFile file(folder.filePath(entry));
        if (!file.open(QIODevice::ReadOnly)) {
            logger().debug(QStringLiteral("Skipped unreadable tag table ") + entry);
            continue;
        }
        // An unreadable or malformed file is skipped on its own, so one bad table does not stop
        // the others from loading.
        std::optional<TagTable> table = parseTable(file.readAll());
        if (!table) {
            logger().debug(QStringLiteral("Skipped malformed tag table ") + entry);
            continue;
        }
        // The key is the name before the first dot, upper-cased: "exif.json" and "Exif.tags.json"
        // both give "EXIF".
        m_tags.insert(entry.section(QLatin1Char('.'), 0, 0).toUpper(), std::move(*table));
    }
}

const HumanReadableTool& HumanReadableTool::shared()
{
    // Built on first use, so later changes to the folder or the environment variable are not seen.
    static const HumanReadableTool instance(defaultTagsFolder());
    return instance;
}

QString HumanReadableTool::defaultTagsFolder()
{
    // A non-empty environment variable wins over the folder derived from the executable.
    const QByteArray overridden = qgetenv("NIXORA_TAGS_DIR");
    if (!overridden.isEmpty())
        return QFile::decodeName(overridden);
    // applicationDirPath() needs an application object; tests have none.
    QString executableFolder;
    if (QCoreApplication::instance())
        executableFolder = QCoreApplication::applicationDirPath();
    else
        executableFolder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    if (executableFolder.isEmpty())
        return QString();
    // The tables sit in a share folder one level above the executable's folder; the path is
    // normalised.
    return QDir::cleanPath(executableFolder + QStringLiteral("/../share/nixora/Tags"));
}

std::optional<HumanReadableTool::TagEntry> HumanReadableTool::tagEntry(const QString& tagName,
                                                                       const QString& nameSpace) const
{
    // The node's own namespace table is searched first, upper-cased to match the keys built by the
    // constructor; the EXIF table is the fallback for any namespace.
    for (const QString& tableName : {nameSpace.toUpper(), QStringLiteral("EXIF")}) {
        const auto table = m_tags.constFind(tableName);
        if (table == m_tags.cend())
            continue;
        const auto entry = table->constFind(tagName);
        if (entry != table->cend())
            return *entry;
    }
    return std::nullopt;
}

QString HumanReadableTool::displayName(const MetaProperty& node) const
{
    QString name = node.name();
    const MetaProperty* parent = node.parent();
    // Only children of the Apple maker-note dictionary are renamed from their numeric key; every
    // other node keeps its own name.
    if (parent && parent->name() == QLatin1String("{MakerApple}")) {
        // A key that is not a string is treated as 0.
        const QString keyText = node.key().typeId() == QMetaType::QString ? node.key().toString() : QStringLiteral("0");
        if (const std::optional<qint64> number = parseInt64(keyText)) {
            // The key is written as at least four upper-case hex digits, so key "10" gives
            // "0x000A", which is then looked up as a tag name.
            const QString hex = QString::asprintf("0x%04llX", static_cast<unsigned long long>(*number));
            std::optional<QString> tagName;
            if (const std::optional<TagEntry> entry = tagEntry(hex, node.nameSpace())) {
                // Within the entry, the first nested object whose TagID equals the hex key
                // supplies the name; an object with that TagID but no usable name ends the search
                // with no name.
                for (const QJsonValue& value : *entry) {
                    if (!value.isObject())
                        continue;
                    const QJsonObject object = value.toObject();
                    const QJsonValue id = object.value(QStringLiteral("TagID"));
                    if (!id.isString() || id.toString() != hex)
                        continue;
                    const QJsonValue found = object.value(tagNameKey());
                    if (found.isString() && !found.toString().isEmpty())
                        tagName = found.toString();
                    break;
                }
            }
            // Without a name the result is, for example, "Apple 0x000A" as is, not passed through
            // readableName.
            if (!tagName)
                return QStringLiteral("Apple ") + hex;
            name = *tagName;
        }
    }
    return readableName(name);
}

QString HumanReadableTool::displayValue(const MetaProperty& node) const
{
    const QString description = node.valueDescription();
    if (node.name() == QLatin1String("GPSLatitude") || node.name() == QLatin1String("GPSLongitude")) {
        // The last grapheme is taken as the reference when it is not numeric, so "37,46.5N" splits
        // into "37,46.5" and "N".
        const std::vector<QStringView> characters = graphemes(description);
        if (!characters.empty() && !isNumeric(characters.back())) {
            const QStringView reference = characters.back();
            return formatGPS(description.left(description.size() - reference.size()), reference.toString());
        }
        // With no letter at the end the reference is empty and the formatted text ends in a space.
        return formatGPS(description, QString());
    }
    // Dictionaries and arrays show their description unchanged rather than being looked up as
    // coded values.
    if (node.type() == MetaPropertyType::Dict || node.type() == MetaPropertyType::Array)
        return description;
    return valueName(node.name(), description, node.nameSpace());
}

MetaProperty::Texts HumanReadableTool::texts() const
{
    // Both lambdas capture this, so the returned texts must not outlive the tool; the shared
    // instance lives until the process ends.
    return {[this](const MetaProperty& node) { return displayName(node); },
            [this](const MetaProperty& node) { return displayValue(node); }};
}

QString HumanReadableTool::valueName(const QString& tagName, const QString& value, const QString& nameSpace) const
{
    const std::optional<TagEntry> entry = tagEntry(tagName, nameSpace);
    if (!entry)
        return value;
    // The value is mapped only when the entry has a "Values /Notes" array made entirely of
    // strings; a single non-string line keeps the raw value for every line.
    const QJsonValue notes = entry->value(QStringLiteral("Values /Notes"));
    if (!notes.isArray())
        return value;
    const QJsonArray lines = notes.toArray();
    for (const QJsonValue& line : lines) {
        if (!line.isString())
            return value;
    }
    for (const QJsonValue& line : lines) {
        const QString text = line.toString();
        // Splitting at every separator gives exactly two parts only when
        // there is exactly one separator.
        qsizetype separator = -1;
        int count = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            // The three separators are counted together, so "0 = Don't" has two and is skipped.
            if (c == QLatin1Char('=') || c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                separator = i;
                ++count;
            }
        }
        if (count != 1)
            continue;
        // Both sides are trimmed, so with value "1" the line "1 = Horizontal" gives "Horizontal";
        // the first matching line wins.
        if (text.left(separator).trimmed() == value)
            return text.mid(separator + 1).trimmed();
    }
    return value;
}

QString HumanReadableTool::formatGPS(const QString& coordinate, const QString& reference)
{
    const QStringList parts = coordinate.split(QLatin1Char(','));
    const QString unchanged = coordinate + QLatin1Char(' ') + reference;
    // Only text with exactly one comma, degrees then minutes, is reformatted; anything else is
    // shown as given with the reference appended.
    if (parts.size() != 2)
        return unchanged;
    // Unreadable minutes count as zero, so "37,abc" gives 0 minutes and 0.00 seconds.
    const double minutes = parseDouble(parts[1]).value_or(0.0);
    // Beyond 64-bit whole minutes there is nothing sensible to truncate.
    if (!std::isfinite(minutes) || minutes < -9223372036854775808.0 || minutes >= 9223372036854775808.0)
        return unchanged;
    // Truncation is toward zero: 46.5 minutes gives 46 whole and a fraction of 0.5, which becomes
    // 30.00 seconds, so "37,46.5" with "N" reads 37° 46' 30.00" N.
    const auto whole = static_cast<qint64>(std::trunc(minutes));
    const double seconds = (minutes - static_cast<double>(whole)) * 60.0;
    // QString::asprintf always writes a point, whatever the locale.
    return parts[0] + QStringLiteral("° ") + QString::number(whole) + QStringLiteral("' ")
        + QString::asprintf("%.2f", seconds) + QStringLiteral("\" ") + reference;
}

QString HumanReadableTool::readableName(const QString& name)
{
    const std::vector<QStringView> characters = graphemes(name);
    const size_t n = characters.size();
    // Names of fewer than three graphemes are returned as they are, braces included.
    if (n < 3)
        return name;
    QString answer;
    answer.reserve(name.size() + name.size() / 2);
    // A leading "{" and a trailing "}" are dropped, so "{MakerApple}" becomes "Maker Apple".
    if (characters.front() != QLatin1String("{"))
        answer += characters.front();
    for (size_t i = 1; i < n - 1; ++i) {
        const QStringView p = characters[i - 1];
        const QStringView c = characters[i];
        const QStringView x = characters[i + 1];
        // A space goes before the current grapheme at a lower-to-upper step followed by a letter,
        // before the last capital of an acronym that is followed by lower case, and at each change
        // between digits and non-digits: "GPSLatitude" becomes "GPS Latitude".
        const bool blank = (isLower(p) && isUpper(c) && (isLower(x) || isUpper(x)))
            || (isUpper(p) && isUpper(c) && isLower(x)) || (isNumeric(p) != isNumeric(c));
        if (blank)
            answer += QLatin1Char(' ');
        answer += c;
    }
    // The last grapheme is never preceded by a space, so "ISO2" stays "ISO2".
    if (characters.back() != QLatin1String("}"))
        answer += characters.back();
    return answer;
}
