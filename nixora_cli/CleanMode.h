#pragma once

#include "model/CleaningInfo.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// nixora-cli without -p: cleans each input in place, optionally after
// copying it beside itself, and prints the digests before and after.
class CleanMode
{
public:
    // With `json`, each input prints one JsonReport record instead of its lines.
    CleanMode(bool backup, CleaningInfo info, QDateTime runDate, bool json = false);

    // Prints "<path>:" and the outcome of cleaning the file at `path`.
    // False when the input could not be read, its backup could not be made
    // or its clean failed with an error; "No change." for a file with
    // nothing to clean is no failure.
    bool cleanFile(const QString& path) const;
    // cleanFile() for each path, several files at a time (the disk's flushes
    // and the digests of one overlap the work on others); the output is the
    // same, in the order of `paths`. A file named twice is cleaned in turn.
    // False when any cleanFile() answered false.
    bool cleanFiles(const QStringList& paths, int threads = defaultThreads()) const;
    static int defaultThreads();

    // The first of P.backup, P.1.backup, P.2.backup, ... where nothing exists.
    static QString backupPathFor(const QString& path);

    // The title and the MD5, SHA1 and SHA256 lines; a digest that could not
    // be computed leaves its label with nothing after it.
    static QStringList digestBlock(const QString& title, const std::optional<QList<QString>>& digests);

private:
    bool m_backup;
    CleaningInfo m_info;
    QDateTime m_runDate;
    bool m_json;
};
