#include "platform/Hasher.h"

#include "platform/FileIdentity.h"

#include <QFile>

#include <nettle/md2.h>
#include <nettle/md4.h>
#include <nettle/md5.h>
#include <nettle/nettle-meta.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

struct Memo
{
    int depth = 0;
    QList<Hasher::Kind> alsoCompute;
    struct Entry
    {
        FileIdentity identity;
        std::map<Hasher::Kind, QString> digests;
    };
    // Only the last few files: a scope covers the work on one file.
    std::vector<Entry> entries;
    static constexpr size_t kCapacity = 4;

    Entry* find(const FileIdentity& identity)
    {
        for (Entry& entry : entries) {
            if (entry.identity == identity)
                return &entry;
        }
        return nullptr;
    }
};

thread_local Memo t_memo;

} // namespace

Hasher::ReuseScope::ReuseScope(const QList<Kind>& alsoCompute)
{
    ++t_memo.depth;
    for (Kind kind : alsoCompute) {
        if (algorithmFor(kind) && !t_memo.alsoCompute.contains(kind))
            t_memo.alsoCompute.append(kind);
    }
}

Hasher::ReuseScope::~ReuseScope()
{
    if (--t_memo.depth == 0) {
        t_memo.entries.clear();
        t_memo.alsoCompute.clear();
    }
}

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
    for (Kind kind : kinds) {
        if (!algorithmFor(kind))
            return std::nullopt;
    }
    // Without blocking, and regular files only: a FIFO or a device would
    // hold the open or the reading for ever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st
    {
    };
    const int flags = ::fcntl(fd, F_GETFL);
    QFile file;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0
        || !file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }

    // Before the identity is taken, so that the times are compared with a
    // moment no later than the reading.
    const qint64 start = FileIdentity::now();
    std::optional<FileIdentity> identity;
    const Memo::Entry* known = nullptr;
    if (t_memo.depth > 0 && FileIdentity::timesAreLocal(file.handle())) {
        identity = FileIdentity::ofDescriptor(file.handle());
        if (identity && identity->isRegularFile() && identity->settledBefore(start))
            known = t_memo.find(*identity);
        else
            identity.reset();
    }

    QList<QString> result(kinds.size());
    std::vector<Digest> digests;
    std::vector<qsizetype> slots;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        if (known) {
            const auto it = known->digests.find(kinds[i]);
            if (it != known->digests.end()) {
                result[i] = it->second;
                continue;
            }
        }
        digests.emplace_back(algorithmFor(kinds[i]));
        slots.push_back(i);
    }
    if (digests.empty() && !kinds.isEmpty())
        return result;
    // Kinds the scope asks for beside these, kept for later asks only.
    QList<Kind> computed;
    for (size_t i = 0; i < slots.size(); ++i)
        computed.append(kinds[slots[i]]);
    if (identity) {
        for (Kind kind : t_memo.alsoCompute) {
            if (!computed.contains(kind) && !(known && known->digests.count(kind))) {
                digests.emplace_back(algorithmFor(kind));
                computed.append(kind);
            }
        }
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
    QList<QString> values;
    for (Digest& digest : digests)
        values.append(digest.hex());
    for (size_t i = 0; i < slots.size(); ++i)
        result[slots[i]] = values[qsizetype(i)];

    // Kept only when the file stayed the same while it was read.
    if (identity && FileIdentity::ofDescriptor(file.handle()) == identity) {
        Memo::Entry* entry = t_memo.find(*identity);
        if (!entry) {
            if (t_memo.entries.size() >= Memo::kCapacity)
                t_memo.entries.erase(t_memo.entries.begin());
            t_memo.entries.push_back({*identity, {}});
            entry = &t_memo.entries.back();
        }
        for (qsizetype i = 0; i < computed.size(); ++i)
            entry->digests[computed[i]] = values[i];
    }
    return result;
}

QList<QString> Hasher::hashesOfData(const QByteArray& bytes, const QList<Kind>& kinds)
{
    QList<QString> result;
    result.reserve(kinds.size());
    for (Kind kind : kinds) {
        const nettle_hash* algorithm = algorithmFor(kind);
        if (!algorithm) {
            result.append(QString());
            continue;
        }
        Digest digest(algorithm);
        digest.update(bytes.constData(), bytes.size());
        result.append(digest.hex());
    }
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
