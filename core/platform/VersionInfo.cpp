/*
 * Finds the installed program's version: it follows /proc/self/exe to the running executable, goes
 * two folders up, and reads share/nixora/Info.plist there as an XML property list. shortVersion()
 * chains executablePath(), propertyListPath() and shortVersionString(), and the chain stops with
 * none at the first step that answers none. The reader walks only the top-level dict of the list,
 * pairing each key element with the element after it.
 */
#include "platform/VersionInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <climits>
#include <unistd.h>

namespace {

constexpr qsizetype kMaxExecutablePath = 1024;
constexpr qint64 kMaxPropertyListSize = 1 << 20;

// Reads the value element the reader stands on; a string answers its text,
// anything else is skipped whole.
std::optional<QString> readValue(QXmlStreamReader& reader)
{
    if (reader.name() == QLatin1String("string"))
        return reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    reader.skipCurrentElement();
    return std::nullopt;
}

} // namespace

std::optional<QString> VersionInfo::executablePath()
{
    char buffer[PATH_MAX + 1];
    // readlink writes no terminating NUL, so the length it answers sizes the byte array; -1 on
    // failure and an empty result both fail the first test.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0 || length > kMaxExecutablePath)
        return std::nullopt;
    return QFile::decodeName(QByteArray(buffer, length));
}

QString VersionInfo::propertyListPath(const QString& executable)
{
    // Example: "/usr/bin/nixora" gives holder "/usr/bin", whose own absolutePath is "/usr", so the
    // answer is "/usr/share/nixora/Info.plist".
    const QString holder = QFileInfo(executable).absolutePath();
    return QFileInfo(holder).absolutePath() + QStringLiteral("/share/nixora/Info.plist");
}

std::optional<QString> VersionInfo::shortVersionString(const QString& propertyListPath)
{
    QFile file(propertyListPath);
    // The size is checked before any parsing, so a file over 1 MiB is never read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPropertyListSize)
        return std::nullopt;
    QXmlStreamReader reader(&file);
    // The root element must be plist and its first child must be dict; anything else answers none.
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("plist"))
        return std::nullopt;
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("dict"))
        return std::nullopt;

    std::optional<QString> version;
    bool found = false;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("key")) {
            reader.skipCurrentElement();
            continue;
        }
        const QString key = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        // A key with no element after it ends the walk.
        if (!reader.readNextStartElement())
            break;
        // The value is read for every key, so the reader always moves past it before the next key.
        auto value = readValue(reader);
        // The first occurrence of the key counts, as in a dictionary.
        if (key == QLatin1String("CFBundleShortVersionString") && !found) {
            found = true;
            // found is set even when the value is not a string, so a later duplicate string value
            // does not take its place.
            version = value;
        }
    }
    // A parse error anywhere, even after the key was found, answers none.
    if (reader.hasError())
        return std::nullopt;
    return version;
}

std::optional<QString> VersionInfo::shortVersion()
{
    const auto executable = executablePath();
    if (!executable)
        return std::nullopt;
    return shortVersionString(propertyListPath(*executable));
}
