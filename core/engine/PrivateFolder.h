#pragma once

#include <QString>

#include <optional>

// Folders only the current user can reach, for staging cleaned copies and
// backups. Never a shared, predictable path another account could create or
// link first: a folder is used only when it is a real directory (not a
// symlink) owned by the effective user; its mode is tightened to 0700.
class PrivateFolder
{
public:
    enum class Location
    {
        None,
        // $XDG_CACHE_HOME/nixora/tmp
        Cache,
        // $XDG_RUNTIME_DIR/nixora
        Runtime,
    };

    // Creates `path` (mode 0700) when missing; its parent must exist. Answers
    // the path when it is safe to use, none otherwise.
    static std::optional<QString> ensure(const QString& path);

    // As ensure(), and every missing folder above `path` is created first
    // with mode 0700, as the XDG base directory rules ask of a program that
    // creates them (~/.config, ~/.local/share …). Folders above that already
    // exist are left as they are.
    static std::optional<QString> ensureWithParents(const QString& path);

    // The user's private temporary folder: nixora/tmp in the user's cache
    // folder, else nixora in $XDG_RUNTIME_DIR when that is usable (owned by
    // the user, mode 0700); none when neither is safe. `location` tells which.
    static std::optional<QString> userTemporaryDirectory(Location* location = nullptr);
};
