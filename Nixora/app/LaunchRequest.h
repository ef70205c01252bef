#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

// What a start of `nixora` asks for: the files named on its command line
// (made absolute against the caller's working folder) and whether the
// file manager's "Clean metadata with Nixora" action started it; or one of
// the commands that run without a window and end the program (LaunchCommand).
struct LaunchRequest
{
    static inline const QString contextMenuOption = QStringLiteral("--context-menu");

    enum class Command
    {
        None,
        Version, // --version
        InstallUser, // --install-user
        UninstallUser, // --uninstall-user
        Update, // --update
    };

    QStringList files;
    bool fromContextMenu = false;
    // Never sent to a running instance: a command runs in the process that was asked.
    Command command = Command::None;

    // Arguments after the program name. "--" ends the options.
    static LaunchRequest parse(const QStringList& arguments, const QString& workingFolder);

    QByteArray toMessage() const;
    // None for anything but a well-formed message.
    static std::optional<LaunchRequest> fromMessage(const QByteArray& message);
};
