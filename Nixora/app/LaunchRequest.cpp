#include "app/LaunchRequest.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <utility>

LaunchRequest LaunchRequest::parse(const QStringList& arguments, const QString& workingFolder)
{
    LaunchRequest request;
    const QDir base(workingFolder);
    bool options = true;
    for (const QString& argument : arguments) {
        if (options && argument == QLatin1String("--")) {
            options = false;
            continue;
        }
        if (options && argument == contextMenuOption) {
            request.fromContextMenu = true;
            continue;
        }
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
        // Qt's own options (-platform, -style …) are taken out by QApplication.
        if (options && argument.startsWith(QLatin1Char('-')))
            continue;
        QString path = argument;
        if (path.startsWith(QLatin1String("file://")))
            path = QUrl(path).toLocalFile();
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
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<LaunchRequest> LaunchRequest::fromMessage(const QByteArray& message)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue files = object.value(QStringLiteral("files"));
    const QJsonValue contextMenu = object.value(QStringLiteral("contextMenu"));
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
