#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The file types the core cleans: the one list behind what the application
// takes in (drops, the open panels, the file-manager actions) and what its
// desktop entry announces. Thread-safe.
class CleanableTypes
{
public:
    enum class Family
    {
        // Taken only when this build's image writer handles the type.
        Image,
        Document,
    };

    struct Type
    {
        QString mimeType;
        QStringList extensions; // lower case, no dot
        Family family;
    };

    // Every type of the list, whether or not this build can clean it.
    static const QList<Type>& all();
    // The extensions (lower case, no dot) of the types this build takes in.
    static const QStringList& extensions();
    // Whether a file of this name is of a type this build takes in.
    static bool accepts(const QString& path);
};
