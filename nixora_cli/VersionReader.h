#pragma once

#include <QString>

// The version of nixora-cli: CFBundleShortVersionString of the Info.plist two
// folders above the executable (build/<preset>/Info.plist for
// build/<preset>/bin/nixora-cli, <prefix>/Info.plist once installed).
class VersionReader
{
public:
    // The version text, or "Unknown".
    static QString version();
    // The version in an XML property list, or "Unknown".
    static QString versionFromPropertyList(const QString& plistPath);
    // The property list that belongs to an executable path.
    static QString propertyListPathFor(const QString& executablePath);
    // This process's executable, or "" when it cannot be found.
    static QString executablePath();
};
