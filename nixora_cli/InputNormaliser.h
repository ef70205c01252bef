#pragma once

#include <QString>

#include <optional>

// Turns an input as given on the command line into an absolute, standard
// path: "~" and "~user" expanded, relative paths joined to the working
// folder, empty and "." components dropped, ".." resolved, no trailing "/".
// The file system is not consulted beyond the home folders.
class InputNormaliser
{
public:
    static QString normalise(const QString& input, const QString& workingDirectory);

    static QString expandTilde(const QString& input);
    static QString standardise(const QString& absolutePath);
};
