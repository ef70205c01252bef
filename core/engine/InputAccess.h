#pragma once

#include <QString>

#include <optional>

// Whether a named input can be read at all, asked before the file model is
// made: the model treats a missing file like an empty one.
class InputAccess
{
public:
    // None when `path` is a regular file that opens for reading and is not
    // beyond the size its handler cleans; otherwise a short reason ("no such
    // file", "a folder", "not a regular file", "permission denied", ...).
    static std::optional<QString> problem(const QString& path);
};
