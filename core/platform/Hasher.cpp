#include "model/Hasher.h"

// Placeholder until the digest module lands.
std::optional<QString> Hasher::hashOfFile(const QString&, Kind)
{
    return std::nullopt;
}

std::optional<QList<QString>> Hasher::hashesOfFile(const QString&, const QList<Kind>&)
{
    return std::nullopt;
}

namespace {
std::atomic<qint64> g_chunkSize{4096};
}

qint64 Hasher::chunkSize()
{
    return g_chunkSize.load();
}

void Hasher::setChunkSize(qint64 size)
{
    g_chunkSize.store(size);
}
