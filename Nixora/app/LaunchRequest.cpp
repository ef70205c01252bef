/*
 * Turns a command line into a LaunchRequest, and moves requests between processes as compact JSON.
 * parse walks the arguments once: it skips Qt's options and their values, notes the context-menu
 * flag and the first command option, and turns each remaining argument into a cleaned absolute
 * path. qtArguments picks from the same list only the Qt options that are handed on to Qt.
 * toMessage writes only the files and the flag, and fromMessage rebuilds a request only from an
 * object with both keys of the right type.
 */
#include "app/LaunchRequest.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

// Qt accepts its options with one dash or two.
QString qtOptionName(const QString& argument)
{
    // "--platform" becomes "-platform", so both spellings match the one-dash names below; a
    // one-dash argument is returned unchanged.
    return argument.startsWith(QLatin1String("--")) ? argument.mid(1) : argument;
}

bool isQtOptionWithValue(const QString& argument)
{
    static const QStringList names = {
        QStringLiteral("-platform"),     QStringLiteral("-platformtheme"), QStringLiteral("-style"),
        QStringLiteral("-display"),      QStringLiteral("-session"),       QStringLiteral("-qwindowgeometry"),
        QStringLiteral("-qwindowtitle"),
    };
    return names.contains(qtOptionName(argument));
}

bool isQtFlag(const QString& argument)
{
    return qtOptionName(argument) == QLatin1String("-reverse");
}

} // namespace

QStringList LaunchRequest::qtArguments(const QStringList& arguments)
{
    QStringList result;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Nothing after "--" is treated as a Qt option, even when it looks like one.
        if (argument == QLatin1String("--"))
            break;
        if (isQtFlag(argument)) {
            result.append(argument);
        } else if (isQtOptionWithValue(argument) && i + 1 < arguments.size()) {
            // Reached only when a value follows, so a trailing "-style" with nothing after it is
            // dropped rather than passed on without its value.
            result.append(argument);
            result.append(arguments[++i]);
        }
    }
    return result;
}

LaunchRequest LaunchRequest::parse(const QStringList& arguments, const QString& workingFolder)
{
    LaunchRequest request;
    const QDir base(workingFolder);
    // Cleared by the first "--"; from then on every argument, "-x" included, is taken as a file.
    bool options = true;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (options && argument == QLatin1String("--")) {
            options = false;
            continue;
        }
        if (options && argument == contextMenuOption) {
            request.fromContextMenu = true;
            continue;
        }
        // The value of a Qt option is no file, whatever it looks like.
        if (options && isQtOptionWithValue(argument)) {
            // When the option is the last argument, i moves past the end and the loop simply
            // stops.
            ++i;
            continue;
        }
        // Only the first command counts: once one is set, later command options fall to the dash
        // rule below and are ignored, so "--version --update" gives Version.
        if (options && request.command == Command::None) {
            static const QList<std::pair<QString, Command>> commands{
                {QStringLiteral("--version"), Command::Version},
                {QStringLiteral("--install-user"), Command::InstallUser},
                {QStringLiteral("--uninstall-user"), Command::UninstallUser},
                {QStringLiteral("--update"), Command::Update},
            };
            const auto found = std::find_if(commands.cbegin(), commands.cend(),
                                            [&argument](const auto& entry) { return entry.first == argument; });
            if (found != commands.cend()) {
                request.command = found->second;
                continue;
            }
        }
        // Every other option, unknown ones and Qt's "-reverse" included, is dropped.
        if (options && argument.startsWith(QLatin1Char('-')))
            continue;
        QString path = argument;
        // A file URL becomes a local path; an empty result is dropped below.
        if (path.startsWith(QLatin1String("file://")))
            path = QUrl(path).toLocalFile();
        // absoluteFilePath leaves absolute paths as they are and joins relative ones to the
        // working folder, and cleanPath folds "." and ".."; "../a.jpg" in "/home/u/x" gives
        // "/home/u/a.jpg".
        if (!path.isEmpty())
            request.files.append(QDir::cleanPath(base.absoluteFilePath(path)));
    }
    return request;
}

QByteArray LaunchRequest::toMessage() const
{
    QJsonObject object;
    object.insert(QStringLiteral("files"), QJsonArray::fromStringList(files));
    object.insert(QStringLiteral("contextMenu"), fromContextMenu);
    // For example {"files":["/a.jpg"],"contextMenu":false}; the command is never written.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<LaunchRequest> LaunchRequest::fromMessage(const QByteArray& message)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    // Malformed JSON, or a top-level array instead of an object, gives none.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue files = object.value(QStringLiteral("files"));
    const QJsonValue contextMenu = object.value(QStringLiteral("contextMenu"));
    // A missing key reads as undefined and fails these type checks, so both keys are required.
    if (!files.isArray() || !contextMenu.isBool())
        return std::nullopt;
    LaunchRequest request;
    request.fromContextMenu = contextMenu.toBool();
    for (const QJsonValue& file : files.toArray()) {
        // Only absolute paths: the sender's working folder means nothing here.
        if (!file.isString() || !QDir::isAbsolutePath(file.toString()))
            return std::nullopt;
        request.files.append(file.toString());
    }
    return request;
}
