/*
 * Encodes each text as UTF-8 and adds a newline. Ordinary lines pass through OutputCapture, so
 * they can be held back. Error lines go straight to standard error, uncaptured, and are flushed at
 * once.
 */
#include "StandardOutput.h"

#include "OutputCapture.h"

#include <cstdio>

void StandardOutput::line(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    OutputCapture::write(bytes);
}

void StandardOutput::lines(const QStringList& texts)
{
    QByteArray bytes;
    for (const QString& text : texts)
        bytes += text.toUtf8() + '\n';
    OutputCapture::write(bytes);
}

void StandardOutput::error(const QString& text)
{
    errorLine(QStringLiteral("nixora-cli: ") + text);
}

void StandardOutput::errorLine(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}
