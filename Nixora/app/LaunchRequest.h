#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

// What a start of `nixora` asks for: the files named on its command line
// (made absolute against the caller's working folder) and whether the
// file manager's "Clean metadata with Nixora" action started it.
struct LaunchRequest
{
    static inline const QString contextMenuOption = QStringLiteral("--context-menu");

    QStringList files;
    bool fromContextMenu = false;

    // Arguments after the program name. "--" ends the options.
    static LaunchRequest parse(const QStringList& arguments, const QString& workingFolder);

    QByteArray toMessage() const;
    // None for anything but a well-formed message.
    static std::optional<LaunchRequest> fromMessage(const QByteArray& message);
};
