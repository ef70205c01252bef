#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Installs a downloaded update archive (.tar.gz whose top level is the
// install prefix: bin/, share/, Info.plist) into the user's own install:
//
//   <base>/versions/<version>/…   one folder per installed version
//   <base>/current -> versions/<version>   the link the launcher runs through
//
// The archive's detached Ed25519 signature is checked against the release key
// before anything is unpacked; tar runs with a fixed argument list (no shell),
// members with absolute paths, "..", links or device files are refused; the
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
    static std::optional<QString> install(const QString& archivePath, const QByteArray& signature,
                                          const QByteArray& publicKey, const UserInstall& target,
                                          const QString& version, QString* reason = nullptr);
    // The member names of a .tar.gz, or none when tar cannot list it or a
    // member is unsafe to unpack.
    static std::optional<QStringList> safeMembers(const QString& archivePath, QString* reason = nullptr);
};
