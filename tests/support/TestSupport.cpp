/*
 * Helpers that tests share: they locate and copy fixture files, run a program and collect its exit
 * code and output, read and write whole files, and build single PNG chunks. They also list files a
 * clean left behind, capture what code prints to standard output, and make metadata tags through
 * ImageMetadataTagList.
 */
#include "TestSupport.h"

#include "platform/private/ImageMetadataTagList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace testsupport {

QString dataPath(const QString& relative)
{
    return QStringLiteral(NIXORA_TEST_DATA_DIR) + QLatin1Char('/') + relative;
}

QString copyData(const QString& relative, const QString& folder, const QString& newName)
{
    const QString target = folder + QLatin1Char('/') + (newName.isEmpty() ? QFileInfo(relative).fileName() : newName);
    // QFile::copy does not overwrite an existing file, so the old target is removed first.
    QFile::remove(target);
    QFile::copy(dataPath(relative), target);
    // The copy gets rw-r--r--, so a test may modify it even if the fixture itself is read-only.
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return target;
}

ProcessResult run(const QString& program, const QStringList& arguments, const QString& workingDir, int timeoutMs)
{
    QProcess process;
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.start(program, arguments);
    ProcessResult result;
    // If the program fails to start, the result keeps exit code -1 and empty output.
    if (!process.waitForStarted(timeoutMs))
        return result;
    process.waitForFinished(timeoutMs);
    // A crash is reported as exit code -1, not as the crashed process's code.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

ProcessResult runCli(const QStringList& arguments, const QString& workingDir)
{
    return run(QStringLiteral(NIXORA_CLI_PATH), arguments, workingDir);
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    // CRC-32 with the reflected polynomial 0xedb88320, taken over type and data but not the
    // length, as PNG requires; `0u - (crc & 1u)` is all ones only when the low bit is set.
    quint32 crc = 0xffffffffu;
    for (const char c : type + data) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    QByteArray chunk;
    // Length and CRC are written big-endian into eight bytes, e.g. 13 data bytes give 00 00 00 0D;
    // left(4) is the length and mid(4) the CRC.
    for (const quint32 word : {quint32(data.size()), crc}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.append(char((word >> shift) & 0xff));
    }
    return chunk.left(4) + type + data + chunk.mid(4);
}

QStringList strayFiles(const QString& folder, const QStringList& expected)
{
    QStringList stray;
    // Hidden and System make dotfiles and sockets count; directories are not listed.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!expected.contains(name))
            stray.append(name);
    }
    return stray;
}

CleaningInfo clearEverything()
{
    CleaningInfo info;
    info.clearAllProperties = info.clearGPSInfo = info.clearXMPInfo = info.clearCustomProperties = true;
    return info;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

QString captureStdout(const std::function<void()>& action)
{
    QTemporaryFile file;
    if (!file.open())
        return {};
    // Flushing first keeps earlier buffered output out of the file; the second flush pushes the
    // action's output in before fd 1 is restored.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(file.handle(), STDOUT_FILENO);
    action();
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    // The write through fd 1 moved the shared file offset, so reading must start from the
    // beginning.
    file.seek(0);
    return QString::fromUtf8(file.readAll());
}

ImageMetadataTagRef makeTag(const QString& prefix, const QString& name, ImageMetadataTag::Type type,
                            const QString& text)
{
    return ImageMetadataTagList::makeTag(prefix, name, type, text);
}

} // namespace testsupport
