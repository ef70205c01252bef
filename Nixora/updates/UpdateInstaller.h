#pragma once

#include "updates/UpdateManifest.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Installs a downloaded update archive (.tar.gz whose top level is the
// install prefix: bin/, share/, Info.plist) into the user's own install:
//
//   <base>/versions/<version>/…   one folder per installed version
//   <base>/current -> versions/<version>   the link the launcher runs through
//
// The archive must have the size and SHA-256 its signed manifest names before
// anything is unpacked, and the version file it carries
// (share/nixora/Info.plist) must name the manifest's version, which must be
// newer than the running one. tar runs from a fixed absolute path with a
// fixed argument list (no shell, no PATH lookup); members with absolute
// paths, "..", links or device files are refused; the
// new version is unpacked beside the running one and "current" is switched
// by renaming a new link over it, so the running version stays whole until
// the switch and a failure at any step leaves it in use. Afterwards only the
// new version and the one that was current stay.
class UpdateInstaller
{
public:
    struct UserInstall
    {
        QString base;
        QString versionsFolder;
        QString currentLink;
    };

    // The user install the executable belongs to; none for one the system's
    // package manager owns (or any other layout), which only gets told.
    static std::optional<UserInstall> userInstallFor(const QString& executablePath);

    // The folder the version was unpacked into; none with a reason.
    static std::optional<QString> install(const QString& archivePath, const UpdateManifest& manifest,
                                          const UserInstall& target, const QString& runningVersion,
                                          QString* reason = nullptr);
    // The system's tar (/usr/bin/tar or /bin/tar: a root-owned program no one
    // else can change); empty when there is none.
    static QString tarProgram();
    // The member names of a .tar.gz, or none when tar cannot list it or a
    // member is unsafe to unpack.
    static std::optional<QStringList> safeMembers(const QString& archivePath, QString* reason = nullptr);
};
