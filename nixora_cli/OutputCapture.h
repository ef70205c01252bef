#pragma once

#include <QByteArray>

// Standard-output text of the calling thread, held back while one lives on
// it, so that work done on several threads can print in a fixed order.
// Scopes do not nest: the innermost one takes the text.
class OutputCapture
{
public:
    OutputCapture();
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    QByteArray take();

    // Writes `bytes` to standard output and flushes it, or keeps them in the
    // capture of the calling thread. Writes of several threads never interleave.
    static void write(const QByteArray& bytes);

private:
    QByteArray m_bytes;
    OutputCapture* m_outer = nullptr;
};
