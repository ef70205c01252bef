#include "StandardOutput.h"

#include "diagnostics/OutputCapture.h"


void StandardOutput::line(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    OutputCapture::write(bytes);
}
