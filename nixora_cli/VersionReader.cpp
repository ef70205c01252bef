/*
 * Finds the running executable through /proc/self/exe and strips two path components to locate an
 * Info.plist. It then reads the CFBundleShortVersionString string from that XML property list.
 * Every failure ends in "Unknown": no link, an overlong path, a file that cannot be opened, an
 * unexpected structure or a parse error.
 */
#include "VersionReader.h"

#include <QFile>
#include <QXmlStreamReader>

#include <unistd.h>

#include <optional>

namespace {

const QString& unknown()
{
    static const QString text = QStringLiteral("Unknown");
    return text;
}

// Reads the top-level dictionary and answers the string under `key`.
std::optional<QString> stringForKey(QXmlStreamReader& xml, const QString& key)
{
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("plist"))
        return std::nullopt;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("dict"))
        return std::nullopt;
    // Only direct children of the top dict are visited: each key element is followed by its value
    // element, and skipCurrentElement jumps over whole values, nested ones included.
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("key")) {
            xml.skipCurrentElement();
            continue;
        }
        const QString name = xml.readElementText();
        if (!xml.readNextStartElement())
            return std::nullopt;
        if (name != key) {
            xml.skipCurrentElement();
            continue;
        }
        // A wanted key whose value is not a string, such as an integer, ends the search with no
        // answer instead of looking further.
        if (xml.name() != QLatin1String("string"))
            return std::nullopt;
        const QString value = xml.readElementText();
        if (xml.hasError())
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

} // namespace

QString VersionReader::versionFromPropertyList(const QString& plistPath)
{
    QFile file(plistPath);
    if (!file.open(QIODevice::ReadOnly))
        return unknown();
    QXmlStreamReader xml(&file);
    return stringForKey(xml, QStringLiteral("CFBundleShortVersionString")).value_or(unknown());
}

QString VersionReader::propertyListPathFor(const QString& executablePath)
{
    QString folder = executablePath;
    // Two cuts at the last slash: "/opt/x/bin/nixora-cli" becomes "/opt/x/bin", then "/opt/x",
    // giving "/opt/x/Info.plist". A path without a slash leaves an empty folder and gives
    // "/Info.plist".
    for (int i = 0; i < 2; ++i) {
        const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
        folder = slash < 0 ? QString() : folder.left(slash);
    }
    return folder + QStringLiteral("/Info.plist");
}

QString VersionReader::executablePath()
{
    // Longer paths count as not found.
    constexpr size_t kLimit = 1024;
    char buffer[kLimit + 1];
    // readlink writes no terminator, so only the returned length bounds the text; a result that
    // fills all kLimit + 1 bytes counts as too long.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<size_t>(length) > kLimit)
        return QString();
    return QString::fromLocal8Bit(buffer, length);
}

QString VersionReader::version()
{
    const QString executable = executablePath();
    if (executable.isEmpty())
        return unknown();
    return versionFromPropertyList(propertyListPathFor(executable));
}
