#pragma once

#include "model/MetaFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// What became of one file of a CleaningRunner's run. A plain record.
struct CleaningOutcome
{
    // Position of the file in the run, from 0.
    qsizetype index = 0;
    QString path;
    // None when the file factory made no object (the file is then left alone).
    std::unique_ptr<MetaFile> file;
    // clearProperties answered yes: the file was rewritten.
    bool rewritten = false;
    // Taken right after the clean, before the tree is read again.
    QStringList clearedKeys;
    std::optional<QString> outputName;
    // Property counts before and after the clean, when the run counts them.
    int before = 0;
    int after = 0;
    // Digests of the content before and after a rewrite, when the run asks for them.
    std::optional<QList<QString>> digestsBefore;
    std::optional<QList<QString>> digestsAfter;
    // Where the backup copy of the original is, when one was made.
    std::optional<QString> backupPath;
    // Why a file that was to be cleaned was left as it was (no backup could be made).
    std::optional<QString> failure;
    // Free for the delegate, e.g. what the work printed.
    QByteArray output;

    // Rewritten with something removed.
    bool cleaned() const { return rewritten && !clearedKeys.isEmpty(); }
};
