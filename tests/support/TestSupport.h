#pragma once

#include "model/CleaningInfo.h"
#include "platform/ImageMetadataTag.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace testsupport {

// Path of a file in tests/data.
QString dataPath(const QString& relative);
// Copies a file of tests/data into `folder` and answers the copy's path.
QString copyData(const QString& relative, const QString& folder, const QString& newName = QString());

struct ProcessResult
{
    int exitCode = -1;
    QString out;
    QString err;
};
// Runs a program and waits for it (at most `timeoutMs`).
ProcessResult run(const QString& program, const QStringList& arguments, const QString& workingDir = QString(),
                  int timeoutMs = 120000);
// Runs the real nixora-cli.
ProcessResult runCli(const QStringList& arguments, const QString& workingDir = QString());

QByteArray readAll(const QString& path);
// Everything in `folder` whose name is not in `expected` (hidden files too):
// what a clean left behind.
QStringList strayFiles(const QString& folder, const QStringList& expected);
// Options that remove everything.
CleaningInfo clearEverything();
bool writeAll(const QString& path, const QByteArray& bytes);

// One PNG chunk: length, type, data and a correct CRC.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data);

// A hand-made metadata tag for trees built in tests.
ImageMetadataTagRef makeTag(const QString& prefix, const QString& name,
                            ImageMetadataTag::Type type = ImageMetadataTag::Type::String, const QString& text = {});

// Runs `action` with the process's standard output sent to a temporary file
// and answers what it wrote (C stdio and file descriptor 1 alike).
QString captureStdout(const std::function<void()>& action);

} // namespace testsupport
