#pragma once

#include <QString>
#include <QStringList>

// Which files a set of paths named by the user brings in: folders expanded,
// only the types the core cleans kept. The one answer for every front end
// (a drop, the open panels, the application's command line, the file
// manager's action). Links the user named are followed; links found inside
// folders are not, so a walk always ends and never leaves the named tree.
// GUI-free and stateless; any thread.
class FileIntake
{
public:
    enum class Folders
    {
        // A named folder brings nothing.
        Skip,
        // A named folder brings its own entries, files and folders alike.
        Entries,
        // A named folder brings every file below it, breadth first.
        Walk,
    };

    struct Limits
    {
        qsizetype maxFiles = 100000;
        // Levels below a named folder that are walked.
        int maxDepth = 64;
    };

    struct Result
    {
        // Everything the paths brought in, in order: named items as named,
        // then what folders hold, breadth first.
        QStringList found;
        // Those of `found` that the core cleans.
        QStringList accepted;
        // Folders that could not be listed.
        QStringList unreadable;
        // A limit cut the walk short.
        bool limited = false;
    };

    static Result take(const QStringList& paths, Folders folders);
    static Result take(const QStringList& paths, Folders folders, const Limits& limits);
    // Files dropped on the main window or handed to it from outside: folders
    // are walked when the setting allowDragDrop is on, and skipped otherwise.
    static Result takeForMainWindow(const QStringList& paths);

    // Whether the core cleans a file of this name (not a folder).
    static bool isCleanable(const QString& path);
};
