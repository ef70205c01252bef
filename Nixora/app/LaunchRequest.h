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

    // Arguments after the program name, all of them (Qt's options too). "--"
    // ends the options; other options are skipped.
    static LaunchRequest parse(const QStringList& arguments, const QString& workingFolder);

    // The arguments (after the program name) that Qt's own parser may see:
    // the display and style options it documents, with their values, and
    // only before "--". File names never reach it, and options that load code
    // or style sheets (-plugin, -platformpluginpath, -stylesheet) are never
    // passed on.
    static QStringList qtArguments(const QStringList& arguments);

    QByteArray toMessage() const;
    // None for anything but a well-formed message.
    static std::optional<LaunchRequest> fromMessage(const QByteArray& message);
};
