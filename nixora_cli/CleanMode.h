#pragma once

#include "model/CleaningInfo.h"

#include <QDateTime>
#include <QString>

// nixora-cli without -p: cleans each input in place, optionally after
// copying it beside itself, and prints the digests before and after.
class CleanMode
{
public:
    CleanMode(bool backup, CleaningInfo info, QDateTime runDate);

    // Prints "<path>:" and the outcome of cleaning the file at `path`.
    void cleanFile(const QString& path) const;

    // The first of P.backup, P.1.backup, P.2.backup, ... where nothing exists.
    static QString backupPathFor(const QString& path);
    // Copies the file to backupPathFor(path); failures are silent.
    static void makeBackup(const QString& path);

private:
    static void printDigests(const QString& title, const QList<QString>& digests);

    bool m_backup;
    CleaningInfo m_info;
    QDateTime m_runDate;
};
