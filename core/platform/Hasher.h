#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <optional>

// File digests as lower-case hexadecimal text, streamed in chunkSize pieces.
class Hasher
{
public:
    enum class Kind
    {
        md2,
        md4,
        md5,
        sha1,
        sha224,
        sha256,
        sha384,
        sha512,
    };

    static std::optional<QString> hashOfFile(const QString& path, Kind kind);
    static std::optional<QString> md2(const QString& path) { return hashOfFile(path, Kind::md2); }
    static std::optional<QString> md4(const QString& path) { return hashOfFile(path, Kind::md4); }
    static std::optional<QString> md5(const QString& path) { return hashOfFile(path, Kind::md5); }
    static std::optional<QString> sha1(const QString& path) { return hashOfFile(path, Kind::sha1); }
    static std::optional<QString> sha224(const QString& path) { return hashOfFile(path, Kind::sha224); }
    static std::optional<QString> sha256(const QString& path) { return hashOfFile(path, Kind::sha256); }
    static std::optional<QString> sha384(const QString& path) { return hashOfFile(path, Kind::sha384); }
    static std::optional<QString> sha512(const QString& path) { return hashOfFile(path, Kind::sha512); }

    // Several digests from one pass over the file; none when it cannot be read.
    static std::optional<QList<QString>> hashesOfFile(const QString& path, const QList<Kind>& kinds);
    // Digests of bytes already in memory.
    static QList<QString> hashesOfData(const QByteArray& bytes, const QList<Kind>& kinds);

    // While one lives on a thread, digests of a file taken on that thread are
    // kept and answered again, without reading, as long as the file is
    // unchanged: same device, inode, size, modification and status-change
    // times, on a local file system, and those times lay safely before the
    // reading began (so a change in the same clock tick cannot hide). Scopes
    // nest; the digests are forgotten when the outermost ends. Every file
    // read for digests in a scope is digested with `alsoCompute` too, so
    // that a later ask for those is answered from the same pass.
    class ReuseScope
    {
    public:
        explicit ReuseScope(const QList<Kind>& alsoCompute = {});
        ~ReuseScope();
        ReuseScope(const ReuseScope&) = delete;
        ReuseScope& operator=(const ReuseScope&) = delete;
    };

    static qint64 chunkSize();
    static void setChunkSize(qint64 size);
};
