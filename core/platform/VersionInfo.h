#pragma once

#include <QString>

#include <optional>

// The version of the installed program, read from the information property
// list share/nixora/Info.plist two folders above the running executable
// (build/<preset>/ in a build tree, the prefix in an install tree).
class VersionInfo
{
public:
    // The running executable's path; none when it cannot be found or is
    // longer than 1024 bytes.
    static std::optional<QString> executablePath();
    // share/nixora/Info.plist two folders above `executable`.
    static QString propertyListPath(const QString& executable);
    // The string value of "CFBundleShortVersionString" in the top-level
    // dictionary of an XML property list; none when the file is missing,
    // unreadable, malformed, lacks the key or holds another type under it.
    static std::optional<QString> shortVersionString(const QString& propertyListPath);
    // shortVersionString() of the running executable's property list.
    static std::optional<QString> shortVersion();
};
