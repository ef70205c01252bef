#include "model/Hasher.h"

#include <QFile>

#include <nettle/md2.h>
#include <nettle/md4.h>
#include <nettle/md5.h>
#include <nettle/nettle-meta.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr qint64 kDefaultChunkSize = 4096;
// Keeps a careless setChunkSize from asking for an absurd buffer.
constexpr qint64 kMaxChunkSize = qint64(64) * 1024 * 1024;

std::atomic<qint64> g_chunkSize{kDefaultChunkSize};

const nettle_hash* algorithmFor(Hasher::Kind kind)
{
    switch (kind) {
    case Hasher::Kind::md2:
        return &nettle_md2;
    case Hasher::Kind::md4:
        return &nettle_md4;
    case Hasher::Kind::md5:
        return &nettle_md5;
    case Hasher::Kind::sha1:
        return &nettle_sha1;
    case Hasher::Kind::sha224:
        return &nettle_sha224;
    case Hasher::Kind::sha256:
        return &nettle_sha256;
    case Hasher::Kind::sha384:
        return &nettle_sha384;
    case Hasher::Kind::sha512:
        return &nettle_sha512;
    }
    return nullptr;
}

// One running digest; the context lives in a buffer of the size Nettle asks for.
class Digest
{
public:
    explicit Digest(const nettle_hash* algorithm)
        : m_algorithm(algorithm)
        , m_context(algorithm->context_size)
    {
        m_algorithm->init(m_context.data());
    }

    void update(const char* data, qint64 length)
    {
        m_algorithm->update(m_context.data(), static_cast<size_t>(length), reinterpret_cast<const uint8_t*>(data));
    }

    QString hex()
    {
        std::vector<uint8_t> bytes(m_algorithm->digest_size);
        m_algorithm->digest(m_context.data(), bytes.size(), bytes.data());
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())).toHex());
    }

private:
    const nettle_hash* m_algorithm;
    // Heap storage is aligned for any fundamental type, as Nettle's contexts need.
    std::vector<uint8_t> m_context;
};

} // namespace

std::optional<QString> Hasher::hashOfFile(const QString& path, Kind kind)
{
    const auto digests = hashesOfFile(path, {kind});
    if (!digests)
        return std::nullopt;
    return digests->front();
}

std::optional<QList<QString>> Hasher::hashesOfFile(const QString& path, const QList<Kind>& kinds)
{
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;

    std::vector<Digest> digests;
    digests.reserve(static_cast<size_t>(kinds.size()));
    for (Kind kind : kinds) {
        const nettle_hash* algorithm = algorithmFor(kind);
        if (!algorithm)
            return std::nullopt;
        digests.emplace_back(algorithm);
    }

    QByteArray buffer;
    for (;;) {
        // Read the size afresh before every read: the program may change it meanwhile.
        const qint64 chunk = chunkSize();
        if (buffer.size() < chunk)
            buffer.resize(chunk);
        const qint64 count = file.read(buffer.data(), chunk);
        if (count == 0)
            break;
        if (count < 0)
            return std::nullopt;
        for (Digest& digest : digests)
            digest.update(buffer.constData(), count);
    }

    QList<QString> result;
    result.reserve(kinds.size());
    for (Digest& digest : digests)
        result.append(digest.hex());
    return result;
}

qint64 Hasher::chunkSize()
{
    return g_chunkSize.load();
}

void Hasher::setChunkSize(qint64 size)
{
    // A non-positive size would end every digest after zero bytes and answer
    // the digest of an empty file: fall back to the default instead.
    if (size <= 0)
        size = kDefaultChunkSize;
    g_chunkSize.store(std::min(size, kMaxChunkSize));
}
