/*
 * Each thread keeps its current capture in a thread_local pointer that each new capture replaces
 * and its destructor restores. write appends to that capture, or with none prints and flushes
 * under one process-wide lock.
 */
#include "OutputCapture.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace {

thread_local OutputCapture* current = nullptr;

} // namespace

OutputCapture::OutputCapture()
    : m_outer(current)
{
    current = this;
}

OutputCapture::~OutputCapture()
{
    current = m_outer;
}

QByteArray OutputCapture::take()
{
    return std::exchange(m_bytes, QByteArray());
}

void OutputCapture::write(const QByteArray& bytes)
{
    if (current) {
        current->m_bytes += bytes;
        return;
    }
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}
