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
