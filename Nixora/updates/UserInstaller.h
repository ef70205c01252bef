#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Installs an unpacked release archive for the current user only, in the
// layout the updater can take from one release to the next:
//
//   ~/.local/opt/nixora/versions/<version>/   a copy of the archive's prefix
//   ~/.local/opt/nixora/current -> versions/<version>
//   ~/.local/bin/nixora, nixora-cli             links to current/bin/…
//   ~/.local/share/applications, icons, file-manager actions, pointing into current
//
// The data folder is $XDG_DATA_HOME when it is set. Everything made is
// written down in the install's own record, so that uninstall() removes
// exactly that (and the folders it had to create, when they are empty
// again), never a file of the user's that only shares a name.
class UserInstaller
{
public:
    struct Layout
    {
        QString home;
        QString base; // ~/.local/opt/nixora
        QString binFolder; // ~/.local/bin
        QString dataHome; // ~/.local/share
    };

    static Layout layoutFor(const QString& home, const QString& dataHome = QString());
    // From $HOME and $XDG_DATA_HOME; none without a usable home folder.
    static std::optional<Layout> standardLayout();

    // Copies `prefix` (bin/, share/ of an unpacked release) into the layout
    // and makes the links; the installed version folder, or none and why.
    // Nothing is replaced that is not ours.
    static std::optional<QString> install(const QString& prefix, const Layout& layout, QString* reason = nullptr);
    // False with a reason when something could not be removed.
    static bool uninstall(const Layout& layout, QString* reason = nullptr);
    static bool isInstalled(const Layout& layout);

    // A desktop-entry Exec argument for `path`, quoted by the Exec rules of
    // desktop files when it holds anything but plain characters.
    static QString desktopExecArgument(const QString& path);
};
